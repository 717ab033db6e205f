#include "cpustat.h"
#include "fixture.h"

#include <QTest>

class TestCpuStat : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTotalLine_data();
    void readsTheTotalLine();
    void utilisationBetweenReadings();
    void samplerKeepsThirtySeconds();
    void samplerWithSparseReadings();
};

void TestCpuStat::readsTheTotalLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qulonglong>("busy");
    QTest::addColumn<qulonglong>("total");
    // busy: user nice system irq softirq steal; total adds idle and iowait;
    // guest is inside user already.
    QTest::newRow("ten fields") << Fixture("stat-first.txt") << true << 7429ULL << 57758ULL;
    QTest::newRow("guest time not counted twice") << Fixture("stat-second.txt") << true << 8429ULL << 59058ULL;
    QTest::newRow("four fields") << Fixture("stat-old-kernel.txt") << true << 150ULL << 1000ULL;
    QTest::newRow("damaged number") << Fixture("stat-damaged.txt") << false << 0ULL << 0ULL;
    QTest::newRow("three fields") << QByteArray("cpu 1 2 3\n") << false << 0ULL << 0ULL;
    QTest::newRow("per-processor lines only") << QByteArray("cpu0 1 2 3 4\n") << false << 0ULL << 0ULL;
    QTest::newRow("empty") << QByteArray() << false << 0ULL << 0ULL;
}

void TestCpuStat::readsTheTotalLine()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    QFETCH(qulonglong, busy);
    QFETCH(qulonglong, total);
    const std::optional<TCpuTimes> t = ParseCpuStat(text);
    QCOMPARE(t.has_value(), read);
    if (t) {
        QCOMPARE(t->Busy, busy);
        QCOMPARE(t->Total, total);
    }
}

void TestCpuStat::utilisationBetweenReadings()
{
    const TCpuTimes a = *ParseCpuStat(Fixture("stat-first.txt"));
    const TCpuTimes b = *ParseCpuStat(Fixture("stat-second.txt"));
    QCOMPARE(Utilisation(a, b), std::optional<int>(77)); // 1000 of 1300 ticks busy
    QCOMPARE(Utilisation(a, a), std::nullopt);           // no time passed
    QCOMPARE(Utilisation(b, a), std::nullopt);           // counters went back
    QCOMPARE(Utilisation({0, 0}, {0, 10}), std::optional<int>(0));
    QCOMPARE(Utilisation({0, 0}, {10, 10}), std::optional<int>(100));
}

void TestCpuStat::samplerKeepsThirtySeconds()
{
    TCpuSampler s;
    QCOMPARE(s.Last(), std::nullopt);
    s.Add(0, {0, 0});
    QCOMPARE(s.Average(), std::nullopt);
    // 10 s busy, then 10 s idle, 10 s idle, 10 s busy: every 10 s a reading.
    s.Add(10000, {1000, 1000});
    QCOMPARE(s.Last(), 100);
    QCOMPARE(s.Average(), 100);
    s.Add(20000, {1000, 2000});
    s.Add(30500, {1000, 3000}); // half a second late: still spans the window
    QCOMPARE(s.Last(), 0);
    QCOMPARE(s.Average(), 33);
    s.Add(40000, {2000, 4000});
    QCOMPARE(s.Last(), 100);
    QCOMPARE(s.Average(), 33); // 10 s idle, 10 s idle, 10 s busy
    // Readings older than the window are let go.
    QVERIFY(s.Count() <= 4);
}

void TestCpuStat::samplerWithSparseReadings()
{
    // Reports every 60 s: the last period stands for the average.
    TCpuSampler s;
    s.Add(0, {0, 0});
    s.Add(60000, {300, 1000});
    s.Add(120000, {1300, 2000});
    QCOMPARE(s.Last(), 100);
    QCOMPARE(s.Average(), 100);
}

QTEST_GUILESS_MAIN(TestCpuStat)
#include "tst_cpustat.moc"
