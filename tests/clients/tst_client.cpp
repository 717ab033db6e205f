/*
 * Checks the percentage helper and the client copy routine. PercentUsed turns a total and a free
 * figure into a whole percentage of space used, and gives -1 when either figure is missing or
 * unusable. CopyClient replaces the whole target record and recomputes the derived percentages
 * instead of copying them. It does so even when source and target are the same object.
 */
#include "clients/client.h"

#include <QTest>

#include <limits>

class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void percentUsed_data();
    void percentUsed();
    void copyRecomputesDerivedFields();
    void copyOntoItselfOnlyRecomputes();
};

void TestClient::percentUsed_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("expected");

    constexpr qint64 max64 = std::numeric_limits<qint64>::max();
    QTest::newRow("half used") << qint64(100) << qint64(50) << 50;
    // One used of 8 is 12.5, which gives 12, while 37.5 on the next row gives 38, so halves go to
    // the even neighbour rather than always up.
    QTest::newRow("12.5 rounds to even 12") << qint64(8) << qint64(7) << 12;
    QTest::newRow("37.5 rounds to even 38") << qint64(8) << qint64(5) << 38;
    // A free figure above the total is not rejected: (100 - 150) / 100 gives -50.
    QTest::newRow("free above total") << qint64(100) << qint64(150) << -50;
    QTest::newRow("all used") << qint64(16384) << qint64(0) << 100;
    QTest::newRow("nothing used") << qint64(16384) << qint64(16384) << 0;
    QTest::newRow("total missing") << qint64(-1) << qint64(10) << -1;
    QTest::newRow("free missing") << qint64(10) << qint64(-1) << -1;
    QTest::newRow("both missing") << qint64(-1) << qint64(-1) << -1;
    QTest::newRow("other negatives") << qint64(-7) << qint64(3) << -1;
    // A zero total counts as unusable and yields -1, whatever the free figure.
    QTest::newRow("total 0") << qint64(0) << qint64(0) << -1;
    QTest::newRow("total 0, free given") << qint64(0) << qint64(5) << -1;
    // (1 - 1000000) / 1 is near -100 million percent, so the result is held at the smallest 16-bit
    // value instead of wrapping.
    QTest::newRow("clamped low") << qint64(1) << qint64(1000000) << int(std::numeric_limits<int16_t>::min());
    QTest::newRow("free at 64-bit maximum") << qint64(1) << max64 << int(std::numeric_limits<int16_t>::min());
    // Here (total - free) * 100 would exceed the 64-bit range, yet exactly 100 is required, and 50
    // on the next row.
    QTest::newRow("huge total, exact difference") << max64 << qint64(0) << 100;
    QTest::newRow("huge total, half free") << max64 << max64 / 2 << 50;
}

void TestClient::percentUsed()
{
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(int, expected);
    QCOMPARE(int(PercentUsed(total, free)), expected);
}

void TestClient::copyRecomputesDerivedFields()
{
    TClient from;
    from.Name = QStringLiteral("pc-01");
    from.Group = QStringLiteral("office");
    from.Alive = AliveWarning;
    from.LastSeen = 42000.5;
    from.FirstSeen = 42000.25;
    from.PaketSize = 180;
    from.ClientIp = QStringLiteral("10.0.0.7");
    from.LocalIpList = QStringLiteral("10.0.0.7;192.168.1.2");
    // Each pair has a quarter free (1024 of 4096, 512 of 2048), so both memory percentages must
    // come out as 75; the 99s are stale values the copy must overwrite.
    from.Memory = {1024, 4096, 99, 512, 2048, 99};
    from.Session.LastLogin = {42000.1, 60, true};
    from.ProcessorLst = 12;
    from.ProcessorAvr = 7;
    from.Disks[0] = {QLatin1Char('C'), 1000, 250, 99};
    // Disk D has no size, so its percentage becomes -1.
    from.Disks[1] = {QLatin1Char('D'), -1, 30, 99};
    from.Disks[2].Val = 55; // an empty entry with a stray percentage

    TClient to;
    to.Name = QStringLiteral("old");
    // This disk slot and session time exist only in the target, so they must return to their
    // defaults after the copy.
    to.Disks[5] = {QLatin1Char('Z'), 10, 5, 50};
    to.Session.CurrentTime = {1, 2, true};
    CopyClient(from, to);

    TClient expected = from;
    expected.Memory.PhysicalVal = 75;
    expected.Memory.PagingVal = 75;
    expected.Disks[0].Val = 75;
    expected.Disks[1].Val = -1;
    expected.Disks[2].Val = -1;
    QVERIFY(to == expected); // nothing of the target's old content survives
}

void TestClient::copyOntoItselfOnlyRecomputes()
{
    TClient c;
    c.Name = QStringLiteral("pc");
    c.Memory.PhysicalTotal = 8;
    c.Memory.PhysicalAvail = 7;
    c.Memory.PhysicalVal = 77;
    c.Disks[0] = {QLatin1Char('C'), 8, 5, -1};
    const TClient before = c;
    // A copy onto itself must leave the raw figures alone and only recompute: 1 used of 8 gives
    // 12, and a disk with 3 used of 8 gives 38.
    CopyClient(c, c);
    QCOMPARE(c.Name, before.Name);
    QCOMPARE(c.Memory.PhysicalTotal, 8);
    QCOMPARE(c.Memory.PhysicalAvail, 7);
    QCOMPARE(int(c.Memory.PhysicalVal), 12);
    QCOMPARE(int(c.Disks[0].Val), 38);
    QCOMPARE(c.Disks[0].Letter, QLatin1Char('C'));
}

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
