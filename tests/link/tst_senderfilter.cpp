/*
 * Checks TSenderFilter, which takes a comma-separated list of IPv4 addresses and prefixes and
 * decides whether a sender is accepted. The sender can be given as text or as a parsed 32-bit
 * value. An empty or blank list accepts every sender. A list with a bad entry keeps its good
 * entries and refuses everything else, and SetRules returns false and names the first bad entry.
 */
#include "link/senderfilter.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSenderFilter : public QObject
{
    Q_OBJECT

private slots:
    void Rules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("accepted");

        // With no entries at all the filter is open, even to a sender no rule names.
        QTest::newRow("empty list accepts all") << QString() << u"203.0.113.9"_s << true;
        QTest::newRow("blank entries only") << u" , ,"_s << u"203.0.113.9"_s << true;
        QTest::newRow("exact address") << u"192.0.2.7"_s << u"192.0.2.7"_s << true;
        QTest::newRow("exact address, neighbour") << u"192.0.2.7"_s << u"192.0.2.8"_s << false;
        QTest::newRow("/24 inside") << u"198.51.100.0/24"_s << u"198.51.100.255"_s << true;
        QTest::newRow("/24 outside") << u"198.51.100.0/24"_s << u"198.51.101.0"_s << false;
        QTest::newRow("host bits in the range are ignored") << u"198.51.100.77/24"_s << u"198.51.100.1"_s << true;
        QTest::newRow("/32") << u"10.0.0.1/32"_s << u"10.0.0.1"_s << true;
        QTest::newRow("/0 accepts all") << u"10.0.0.0/0"_s << u"203.0.113.9"_s << true;
        QTest::newRow("second entry, blanks around") << u" 192.0.2.7 , 127.0.0.0/8 "_s << u"127.0.0.1"_s << true;
        // A sender is matched only as a dotted address. A name is refused, not looked up.
        QTest::newRow("sender not an address") << u"127.0.0.0/8"_s << u"localhost"_s << false;
        QTest::newRow("empty sender") << u"127.0.0.0/8"_s << QString() << false;
        // A list with a mistake keeps its good entries and never opens up.
        QTest::newRow("bad entry, good one applies") << u"127.0.0.1, 300.1.1.1"_s << u"127.0.0.1"_s << true;
        QTest::newRow("bad entry, others refused") << u"127.0.0.1, 300.1.1.1"_s << u"192.0.2.1"_s << false;
        // Prefix 244 is over 32, so no entry remains. Unlike an empty list, this filter refuses
        // every sender.
        QTest::newRow("only a bad entry refuses all") << u"192.168.1.0/244"_s << u"192.168.1.5"_s << false;
    }

    void Rules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, sender);
        QFETCH(bool, accepted);
        TSenderFilter filter;
        filter.SetRules(rules);
        QCOMPARE(filter.Accepts(sender), accepted);
        uint32_t address = 0;
        // When the sender parses, the numeric overload must give the same answer as the text one.
        if (ParseIPv4(sender, &address))
            QCOMPARE(filter.Accepts(address), accepted);
    }

    void BadEntries_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("bad");
        QTest::newRow("field over 255") << u"1.2.3.256"_s << u"1.2.3.256"_s;
        QTest::newRow("three fields") << u"1.2.3"_s << u"1.2.3"_s;
        QTest::newRow("five fields") << u"1.2.3.4.5"_s << u"1.2.3.4.5"_s;
        QTest::newRow("prefix over 32") << u"1.2.3.4/33"_s << u"1.2.3.4/33"_s;
        QTest::newRow("empty prefix") << u"1.2.3.4/"_s << u"1.2.3.4/"_s;
        // The prefix must be plain digits. A leading sign is refused even though it would read as
        // a number.
        QTest::newRow("signed prefix") << u"1.2.3.4/+8"_s << u"1.2.3.4/+8"_s;
        QTest::newRow("host name") << u"hub.example"_s << u"hub.example"_s;
        QTest::newRow("IPv6") << u"::1"_s << u"::1"_s;
        // Entries are trimmed, so " x" is reported as "x". Only the first bad entry is named, even
        // though "y" is bad too.
        QTest::newRow("first bad one named") << u"10.0.0.1, x, y"_s << u"x"_s;
    }

    void BadEntries()
    {
        QFETCH(QString, rules);
        QFETCH(QString, bad);
        TSenderFilter filter;
        QString found;
        QVERIFY(!filter.SetRules(rules, &found));
        QCOMPARE(found, bad);
        // A failed SetRules leaves the filter closed, never open to every sender.
        QVERIFY(!filter.AcceptsAll());
        // Mended, the list applies as written.
        QVERIFY(filter.SetRules(QString()));
        QVERIFY(filter.AcceptsAll());
    }
};

QTEST_GUILESS_MAIN(TestSenderFilter)
#include "tst_senderfilter.moc"
