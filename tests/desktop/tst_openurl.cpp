/*
 * Tests OpenUrl by pointing the http, https, mailto, file and javascript schemes at TUrlCatcher
 * through QDesktopServices handlers, so nothing is really opened. Web and mail addresses must
 * reach the catcher unchanged. Everything else must be refused with nothing delivered. init
 * empties the catcher before each test.
 */
#include "desktop/openurl.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

// Receives what OpenUrl hands to the desktop, so no browser is started.
class TUrlCatcher : public QObject
{
    Q_OBJECT

  public:
    QList<QUrl> Urls;

  public slots:
    // setUrlHandler names this slot as the string "Open", so renaming the slot breaks the hookup.
    void Open(const QUrl &url) { Urls.append(url); }
};

class TOpenUrlTest : public QObject
{
    Q_OBJECT

    TUrlCatcher FCatcher;

  private slots:
    void initTestCase()
    {
        for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s, u"javascript"_s})
            QDesktopServices::setUrlHandler(scheme, &FCatcher, "Open");
    }
    void cleanupTestCase()
    {
        // Removes every handler before FCatcher is destroyed along with the test object.
        for (const QString &scheme : {u"http"_s, u"https"_s, u"mailto"_s, u"file"_s, u"javascript"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { FCatcher.Urls.clear(); }

    void OpensWebAddresses()
    {
        QVERIFY(OpenUrl(u"https://example.test/page?x=1"_s));
        QVERIFY(OpenUrl(u"mailto:hub@example.test"_s));
        QCOMPARE(FCatcher.Urls,
                 (QList<QUrl>{QUrl(u"https://example.test/page?x=1"_s), QUrl(u"mailto:hub@example.test"_s)}));
    }

    void RefusesEverythingElse()
    {
        // The file and javascript schemes have handlers installed too, so an empty catcher shows
        // that OpenUrl itself refused them.
        QVERIFY(!OpenUrl(u"file:///etc/passwd"_s));
        QVERIFY(!OpenUrl(u"javascript:alert(1)"_s));
        QVERIFY(!OpenUrl(u"/usr/bin/xterm"_s));
        QVERIFY(!OpenUrl(QString()));
        QVERIFY(FCatcher.Urls.isEmpty()); // nothing reached the desktop
    }
};

QTEST_MAIN(TOpenUrlTest)
#include "tst_openurl.moc"
