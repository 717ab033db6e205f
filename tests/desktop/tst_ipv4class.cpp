#include "desktop/ipv4class.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TIpv4ClassTest : public QObject
{
    Q_OBJECT

  private slots:
    void Classifies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category");

        QTest::newRow("loopback") << u"127.0.0.1"_s << 1;
        QTest::newRow("other loopback is ordinary") << u"127.0.0.2"_s << 6;
        QTest::newRow("10 low") << u"10.0.0.0"_s << 2;
        QTest::newRow("10 high") << u"10.255.255.255"_s << 2;
        // Blanks and tabs next to dots are skipped.
        QTest::newRow("blanks around fields") << u" 10 . 1 .\t2 . 3 "_s << 2;
        QTest::newRow("172.16 low") << u"172.16.0.0"_s << 3;
        QTest::newRow("172.31 high") << u"172.31.255.255"_s << 3;
        QTest::newRow("172.15 outside") << u"172.15.255.255"_s << 6;
        QTest::newRow("172.32 outside") << u"172.32.0.1"_s << 6;
        QTest::newRow("192.168") << u"192.168.1.10"_s << 4;
        QTest::newRow("192.169 outside") << u"192.169.0.1"_s << 6;
        QTest::newRow("link-local") << u"169.254.3.4"_s << 5;
        QTest::newRow("169.253 outside") << u"169.253.3.4"_s << 6;
        QTest::newRow("public") << u"8.8.8.8"_s << 6;
        QTest::newRow("all zero") << u"0.0.0.0"_s << 6;

        // Only the low eight bits of each field count.
        QTest::newRow("266 is 10") << u"266.0.0.1"_s << 2;
        // 383 & 255 = 127, so the first field reads as 127 and the address is loopback.
        QTest::newRow("383 is 127") << u"383.0.0.1"_s << 1;
        QTest::newRow("negative field") << u"-246.1.1.1"_s << 2; // -246 & 255 = 10
        QTest::newRow("plus sign") << u"+10.1.1.1"_s << 2;

        // A further "." ends the fourth field; what follows is not looked at.
        QTest::newRow("fifth field ignored") << u"10.1.2.3.x"_s << 2;
        QTest::newRow("trailing dot") << u"192.168.0.1."_s << 4;

        QTest::newRow("three fields") << u"10.1.2"_s << 0;
        // Four fields are needed, and each must hold digits.
        QTest::newRow("empty fourth field") << u"10.1.2."_s << 0;
        QTest::newRow("empty middle field") << u"10..2.3"_s << 0;
        QTest::newRow("empty text") << QString() << 0;
        QTest::newRow("blank field") << u"10. .2.3"_s << 0;
        QTest::newRow("letters") << u"10.a.2.3"_s << 0;
        QTest::newRow("hex") << u"0x0A.1.2.3"_s << 0;
        // A blank inside a number is refused, unlike blanks around it.
        QTest::newRow("inner blank") << u"1 0.1.2.3"_s << 0;
        QTest::newRow("sign alone") << u"-.1.2.3"_s << 0;
        // A field must fit a signed 32-bit integer before masking: 4294967306 would mask to 10 but
        // is refused.
        QTest::newRow("beyond 32 bits") << u"4294967306.1.2.3"_s << 0;
        // 2147483647 & 255 = 255, which is outside every private range, so the result is 6.
        QTest::newRow("largest 32-bit") << u"2147483647.1.2.3"_s << 6;   // low byte 255
        QTest::newRow("smallest 32-bit") << u"-2147483648.0.0.1"_s << 6; // low byte 0
        // 2147483648 is one past the signed 32-bit maximum, so it is refused even though its low
        // byte is 0.
        QTest::newRow("just beyond") << u"2147483648.1.2.3"_s << 0;
        QTest::newRow("long digit run") << u"1000000000000000000000000.1.2.3"_s << 0;
        QTest::newRow("ipv6") << u"::1"_s << 0;
    }
    void Classifies()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        QCOMPARE(ClassifyIPv4(text), category);
    }
};

QTEST_GUILESS_MAIN(TIpv4ClassTest)
#include "tst_ipv4class.moc"
