/*
 * Tests that ParseMeminfo turns meminfo text into optional free/total pairs in whole megabytes for
 * physical memory and paging, and that ReadMeminfo does the same from a path. readsAmounts_data
 * supplies rows of text with the expected figures. readsAmounts parses each row and compares a
 * pair only when its expected total is not -1. missingFileGivesNothing covers a path that does not
 * exist and a fixture read from disk.
 */
#include "fixture.h"
#include "meminfo.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMeminfo : public QObject
{
    Q_OBJECT

private slots:
    void readsAmounts_data();
    void readsAmounts();
    void missingFileGivesNothing();
};

void TestMeminfo::readsAmounts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qlonglong>("physFree");  // -1: left out
    QTest::addColumn<qlonglong>("physTotal");
    QTest::addColumn<qlonglong>("swapFree");
    QTest::addColumn<qlonglong>("swapTotal");

    // kB to whole MB, rounded down: 1048575 kB is 1023 MB, not 1024.
    QTest::newRow("current kernel, available memory")
        << Fixture("meminfo-current.txt") << 23216LL << 24105LL << 1023LL << 2047LL;
    // Swap figures of zero still give a Paging pair, because presence is judged only against -1.
    QTest::newRow("kernel without MemAvailable: free + buffers + cache, no swap")
        << Fixture("meminfo-old-kernel.txt") << 550LL << 1005LL << 0LL << 0LL;
    QTest::newRow("unreadable values leave their pair out")
        << Fixture("meminfo-damaged.txt") << -1LL << -1LL << -1LL << -1LL;
    QTest::newRow("empty") << QByteArray() << -1LL << -1LL << -1LL << -1LL;
    // A total with no matching free line leaves that pair out, so each pair needs both of its
    // lines.
    QTest::newRow("total without free")
        << QByteArray("MemTotal: 2048 kB\nSwapFree: 1024 kB\n") << -1LL << -1LL << -1LL << -1LL;
    QTest::newRow("unit other than kB is not read")
        << QByteArray("MemTotal: 2048 MB\nMemAvailable: 1024 kB\n") << -1LL << -1LL << -1LL << -1LL;
    // The last line is read even without a newline: 4096 kB gives 4 MB and 2048 kB gives 2 MB.
    QTest::newRow("no trailing newline, tabs")
        << QByteArray("MemTotal:\t4096 kB\nMemAvailable:\t2048 kB") << 2LL << 4LL << -1LL << -1LL;
}

void TestMeminfo::readsAmounts()
{
    QFETCH(QByteArray, text);
    QFETCH(qlonglong, physFree);
    QFETCH(qlonglong, physTotal);
    QFETCH(qlonglong, swapFree);
    QFETCH(qlonglong, swapTotal);
    const TMemoryFigures m = ParseMeminfo(text);
    // Presence depends on the expected total alone: a row with physTotal -1 requires no Physical
    // pair, whatever physFree holds.
    QCOMPARE(m.Physical.has_value(), physTotal >= 0);
    if (m.Physical)
        QCOMPARE(*m.Physical, (TAmount{physFree, physTotal}));
    QCOMPARE(m.Paging.has_value(), swapTotal >= 0);
    if (m.Paging)
        QCOMPARE(*m.Paging, (TAmount{swapFree, swapTotal}));
}

void TestMeminfo::missingFileGivesNothing()
{
    // A path that cannot be opened gives neither pair rather than an error.
    const TMemoryFigures m = ReadMeminfo(FixturePath("no-such-file"));
    QVERIFY(!m.Physical && !m.Paging);
    // A real file read whole (sizes of files under /proc read as 0).
    const TMemoryFigures f = ReadMeminfo(FixturePath("meminfo-current.txt"));
    QVERIFY(f.Physical && f.Paging);
}

QTEST_GUILESS_MAIN(TestMeminfo)
#include "tst_meminfo.moc"
