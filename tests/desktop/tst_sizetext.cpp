/*
 * Tests SizeText, which formats a megabyte count. Values below 1000 are shown as whole MB, and
 * larger values as GB with one decimal (mb / 1024). It uses the default locale's decimal separator
 * and never groups digits. init and cleanup reset the default locale to C, so the German case
 * cannot affect other tests.
 */
#include "desktop/sizetext.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

class TSizeTextTest : public QObject
{
    Q_OBJECT

  private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void Formats_data()
    {
        QTest::addColumn<qint64>("mb");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0MB"_s;
        QTest::newRow("512") << qint64(512) << u"512MB"_s;
        QTest::newRow("999 last MB value") << qint64(999) << u"999MB"_s;
        // 1000 / 1024 ≈ 0.977 rounds to 1.0, so the switch to GB happens at 1000, not at 1024.
        QTest::newRow("1000 first GB value") << qint64(1000) << u"1.0GB"_s;
        QTest::newRow("1536") << qint64(1536) << u"1.5GB"_s;
        QTest::newRow("16 GB") << qint64(16384) << u"16.0GB"_s;
        // 2000 / 1024 = 1.953..., which rounds to 2.0 at one decimal.
        QTest::newRow("rounded up") << qint64(2000) << u"2.0GB"_s; // 1.953...
        // Negative counts are below 1000, so they stay as plain MB.
        QTest::newRow("missing figure") << qint64(-1) << u"-1MB"_s;
        QTest::newRow("large negative") << qint64(-5000) << u"-5000MB"_s;
        // 2048·1024·1024 MB / 1024 = 2097152 GB, written without thousands separators.
        QTest::newRow("no group separator") << qint64(2048LL * 1024 * 1024) << u"2097152.0GB"_s;
    }
    void Formats()
    {
        QFETCH(qint64, mb);
        QFETCH(QString, text);
        QCOMPARE(SizeText(mb), text);
    }

    void UsesTheUsersDecimalSeparator()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(SizeText(1536), u"1,5GB"_s);
        QCOMPARE(SizeText(2048LL * 1024 * 1024), u"2097152,0GB"_s); // no "." grouping either
        QCOMPARE(SizeText(999), u"999MB"_s);
    }
};

QTEST_GUILESS_MAIN(TSizeTextTest)
#include "tst_sizetext.moc"
