/*
 * Checks the status rules: Level rates a value against medium and high thresholds, the memory,
 * processor and disk ratings apply it only when their check is on, and ClientStatus combines them
 * for one client. Disk cases are built by WithDisks, which writes percentages straight into Val
 * instead of deriving them from sizes, so each case controls exactly what the disk scan sees.
 */
#include "monitor/status.h"

#include <QTest>

namespace {

TClient WithDisks(std::initializer_list<std::pair<char, int>> disks)
{
    TClient c;
    int i = 0;
    // Slots fill from index 0 in list order; a zero letter leaves a null QChar, the empty entry at
    // which the disk scan stops.
    for (auto [letter, val] : disks) {
        c.Disks[size_t(i)].Letter = letter ? QChar(QLatin1Char(letter)) : QChar();
        c.Disks[size_t(i)].Val = int16_t(val);
        ++i;
    }
    return c;
}

TThresholds AllOn()
{
    TThresholds t;
    t.DiskCheck = t.MemoryCheck = t.ProcessorCheck = true;
    return t;
}

} // namespace

Q_DECLARE_METATYPE(TClient)

class TestStatus : public QObject
{
    Q_OBJECT

private slots:
    void level_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("medium");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("expected");
        QTest::newRow("below medium") << 69 << 70 << 90 << int(StatusNormal);
        QTest::newRow("at medium") << 70 << 70 << 90 << int(StatusMedium);
        QTest::newRow("below high") << 89 << 70 << 90 << int(StatusMedium);
        QTest::newRow("at high") << 90 << 70 << 90 << int(StatusHigh);
        // The high threshold is tested first: with medium 90 and high 70, 80 reaches high and
        // rates StatusHigh, never medium.
        QTest::newRow("medium above high, between") << 80 << 90 << 70 << int(StatusHigh);
        QTest::newRow("medium above high, below both") << 60 << 90 << 70 << int(StatusNormal);
        // With both thresholds at 0, every value meets high, 0 included.
        QTest::newRow("zero thresholds") << 0 << 0 << 0 << int(StatusHigh);
    }
    void level()
    {
        QFETCH(int, value);
        QFETCH(int, medium);
        QFETCH(int, high);
        QFETCH(int, expected);
        QCOMPARE(Level(value, medium, high), expected);
    }

    void memoryAndProcessor()
    {
        TThresholds t = AllOn();
        TClient c;
        // A null client is not monitored, and a client without figures has no data.
        QCOMPARE(MemoryStatus(nullptr, t), int(StatusNotMonitored));
        QCOMPARE(MemoryStatus(&c, t), int(StatusNoData));
        c.Memory.PhysicalVal = 95;
        QCOMPARE(MemoryStatus(&c, t), int(StatusHigh));
        c.ProcessorLst = 99; // the last sample is never evaluated
        QCOMPARE(ProcessorStatus(&c, t), int(StatusNoData));
        c.ProcessorAvr = 85;
        QCOMPARE(ProcessorStatus(&c, t), int(StatusMedium));
        t.MemoryCheck = false;
        QCOMPARE(MemoryStatus(&c, t), int(StatusNotMonitored));
    }

    void disks_data()
    {
        QTest::addColumn<TClient>("client");
        QTest::addColumn<int>("expected");
        QTest::newRow("no disks") << WithDisks({}) << int(StatusNoData);
        QTest::newRow("C 50, D 95") << WithDisks({{'C', 50}, {'D', 95}}) << int(StatusHigh);
        QTest::newRow("C 75") << WithDisks({{'C', 75}}) << int(StatusMedium);
        // When the first disk has no percentage, the result is no data even though D holds 95.
        QTest::newRow("first without percentage") << WithDisks({{'C', -1}, {'D', 95}}) << int(StatusNoData);
        // The scan stops at D, so E's 99 is never rated and C's 10 gives StatusNormal.
        QTest::newRow("missing percentage hides later disks") << WithDisks({{'C', 10}, {'D', -1}, {'E', 99}})
                                                               << int(StatusNormal);
        QTest::newRow("empty entry stops") << WithDisks({{'C', 10}, {0, 99}, {'E', 99}}) << int(StatusNormal);
    }
    void disks()
    {
        QFETCH(TClient, client);
        QFETCH(int, expected);
        QCOMPARE(DiskStatus(&client, AllOn()), expected);
    }

    void clientStatus()
    {
        TThresholds t = AllOn();
        TClient c = WithDisks({});
        c.Memory.PhysicalVal = 95;
        c.ProcessorAvr = 10;
        // No disk figures with disk monitoring on: the question mark outranks high memory.
        QCOMPARE(ClientStatus(&c, t), int(StatusNoData));
        t.DiskCheck = false;
        // With disk checks off, the high memory rating outranks the normal processor rating.
        QCOMPARE(ClientStatus(&c, t), int(StatusHigh));
        t.MemoryCheck = false;
        QCOMPARE(ClientStatus(&c, t), int(StatusNormal));
        t.ProcessorCheck = false;
        // Only when every check is off is the client not monitored, whatever its figures.
        QCOMPARE(ClientStatus(&c, t), int(StatusNotMonitored));
        QCOMPARE(ClientStatus(nullptr, AllOn()), int(StatusNotMonitored));
    }

    void diskLine()
    {
        TThresholds t = AllOn();
        TDisk d;
        d.Letter = QLatin1Char('C');
        d.Val = 71;
        // 71 against the disk thresholds of 70/90 gives StatusMedium.
        QCOMPARE(DiskLineStatus(d, t), int(StatusMedium));
        d.Val = 10;
        QCOMPARE(DiskLineStatus(d, t), int(StatusNormal));
        t.DiskCheck = false;
        QCOMPARE(DiskLineStatus(d, t), int(StatusNotMonitored));
    }
};


QTEST_GUILESS_MAIN(TestStatus)
#include "tst_status.moc"
