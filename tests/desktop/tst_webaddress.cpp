/*
 * Tests WebAddressUrl, which returns a valid QUrl only for http or https addresses with a host and
 * for non-empty mailto addresses, and an invalid QUrl otherwise. Accepts expects a valid result
 * exactly when the expected url is non-empty, and then compares its fully encoded form.
 */
#include "desktop/webaddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TWebAddressTest : public QObject
{
    Q_OBJECT

  private slots:
    void Accepts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("http") << u"http://www.example.test/download"_s
                              << u"http://www.example.test/download"_s;
        // The "+", "/" and "=" in the query are kept as they are in the fully encoded form.
        QTest::newRow("https with query") << u"https://example.test/contact?p=Ab+c/9=&q=x"_s
                                          << u"https://example.test/contact?p=Ab+c/9=&q=x"_s;
        // The scheme is lower-cased in the result.
        QTest::newRow("scheme in capitals") << u"HTTPS://example.test/"_s << u"https://example.test/"_s;
        QTest::newRow("mailto") << u"mailto:hub@example.test"_s << u"mailto:hub@example.test"_s;

        QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("ftp") << u"ftp://example.test/"_s << QString();
        QTest::newRow("no scheme") << u"www.example.test"_s << QString();
        QTest::newRow("local path") << u"/usr/bin/xterm"_s << QString();
        QTest::newRow("option-like") << u"--help"_s << QString();
        QTest::newRow("http without host") << u"http:///x"_s << QString();
        // Without "//" there is no host part, so the address is refused.
        QTest::newRow("http without slashes") << u"http:example.test"_s << QString();
        QTest::newRow("empty mailto") << u"mailto:"_s << QString();
        // A blank or line break anywhere refuses the address instead of being trimmed or encoded.
        QTest::newRow("leading blank") << u" http://example.test/"_s << QString();
        QTest::newRow("inner blank") << u"http://example.test/a b"_s << QString();
        QTest::newRow("line break") << u"http://example.test/\n"_s << QString();
        // %zz is not a valid percent escape.
        QTest::newRow("bad escape") << u"http://example.test/%zz"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void Accepts()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        const QUrl result = WebAddressUrl(address);
        // Refusal shows as an invalid QUrl.
        QCOMPARE(result.isValid(), !url.isEmpty());
        if (result.isValid())
            QCOMPARE(result.toString(QUrl::FullyEncoded), url);
    }
};

QTEST_GUILESS_MAIN(TWebAddressTest)
#include "tst_webaddress.moc"
