/*
 * Checks TForwarder, which takes what a link received through HandOver, queues it, and sends it
 * later from the event loop through another cLANcom as a freshly framed datagram. Most tests pair
 * two loopback links: one is the final destination that records arrivals, and one does the
 * forwarding. They check order, single delivery, the bounded queue that drops its oldest entries,
 * Reset, and that nothing goes out when the link is destroyed, not started or null.
 */
#include "link/forwarder.h"
#include "link/lancom.h"
#include "linkfixture.h"

#include <QTest>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

class TestForwarder : public QObject
{
    Q_OBJECT

  private slots:
    void BurstReachesDestinationOnceInOrder();
    void FramedAnewAndDeferred();
    void TwoHandOversBeforeTheSend();
    void ResetEmptiesTheQueue();
    void NothingSentWhenStopped_data();
    void NothingSentWhenStopped();
    void BoundedDropsOldest();
};

namespace
{

struct TRawDatagram {
    uint16_t PacketId = 0;
    uint16_t Fun = 0;
    QByteArray Data;
};

// Reads what has arrived at a plain socket.
QList<TRawDatagram> ReadAll(QUdpSocket &socket)
{
    QList<TRawDatagram> out;
    while (socket.hasPendingDatagrams()) {
        char buf[2048];
        const qint64 n = socket.readDatagram(buf, sizeof buf);
        // Anything shorter than the 10-byte header carries no fields and is skipped. The length
        // field is not read: all bytes after the header count as data.
        if (n < 10)
            continue;
        const auto u16 = [&](int at) { return uint16_t(uint8_t(buf[at]) | (uint8_t(buf[at + 1]) << 8)); };
        out.append(TRawDatagram{u16(4), u16(6), QByteArray(buf + 10, int(n) - 10)});
    }
    return out;
}

QByteArray Frame(uint16_t pid, uint16_t fun, const QByteArray &data)
{
    QByteArray out("ZQP!", 4);
    // The length field here is always the true data size, so every frame this builds is well
    // formed for the receiving link.
    for (uint16_t v : {pid, fun, uint16_t(data.size())}) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    return out + data;
}

} // namespace

void TestForwarder::BurstReachesDestinationOnceInOrder()
{
    QList<TArrival> arrivals;
    auto destination = LoopbackLink(&arrivals);
    QVERIFY(destination);
    auto link = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(link);
    TForwarder forwarder;
    forwarder.SetLink(link.get());
    int handedOver = 0;
    // The forwarding link was made without a receive handler. This one turns each accepted
    // datagram into a hand-over, so the forwarder sees exactly what the link delivered.
    link->SetOnDataReceived([&](uint16_t Fun, const QByteArray &Data, const QString &) {
        forwarder.HandOver(Fun, Data);
        ++handedOver;
    });

    // The whole burst is in the kernel before the forwarding link reads any of it.
    constexpr int Count = 1000;
    QUdpSocket sender;
    // Every incoming frame carries packet id 7, yet all 1000 must come through. A repeated id is
    // therefore not a reason for the link to drop a datagram.
    for (int i = 0; i < Count; ++i)
        sender.writeDatagram(Frame(7, uint16_t(i), "report " + QByteArray::number(i)),
                             QHostAddress::LocalHost, link->ReceivePort());
    QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), Count, 10000);
    QTest::qWait(100); // anything sent twice would turn up now
    QCOMPARE(handedOver, Count);
    QCOMPARE(arrivals.size(), Count);
    for (int i = 0; i < Count; ++i) {
        QCOMPARE(arrivals[i].Fun, uint16_t(i));
        QCOMPARE(arrivals[i].Data, "report " + QByteArray::number(i));
        QCOMPARE(arrivals[i].FromIp, u"127.0.0.1"_s);
    }
    // Once the burst is fully forwarded, the bound never had to drop an entry and the queue is
    // empty again.
    QCOMPARE(forwarder.Dropped(), quint64(0));
    QCOMPARE(forwarder.Pending(), 0);
}

void TestForwarder::FramedAnewAndDeferred()
{
    QUdpSocket destination;
    QVERIFY(destination.bind(QHostAddress::LocalHost, 0));
    auto link = LoopbackLink(nullptr, destination.localPort());
    QVERIFY(link);
    TForwarder forwarder;
    forwarder.SetLink(link.get());

    QByteArray data("\x00\x01\xFFtab\there", 12);
    forwarder.HandOver(0xBEEF, data);
    // HandOver only queues the entry. The wait below proves that no send happened inside the call.
    QCOMPARE(forwarder.Pending(), 1);
    // Loopback delivery is immediate: had it been sent now, it would be waiting.
    QVERIFY(!destination.waitForReadyRead(50));
    QVERIFY(ReadAll(destination).isEmpty());

    QTRY_COMPARE(forwarder.Pending(), 0);
    QTRY_VERIFY(destination.hasPendingDatagrams());
    const QList<TRawDatagram> got = ReadAll(destination);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].Fun, uint16_t(0xBEEF));
    QCOMPARE(got[0].Data, data);
    // The destination sees the id the forwarding link drew for this send, which is nonzero. The
    // data and function code are kept, but the frame is built again.
    QCOMPARE(got[0].PacketId, link->LastSentPid());
    QVERIFY(got[0].PacketId != 0);
}

void TestForwarder::TwoHandOversBeforeTheSend()
{
    QList<TArrival> arrivals;
    auto destination = LoopbackLink(&arrivals);
    QVERIFY(destination);
    auto link = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(link);
    TForwarder forwarder;
    forwarder.SetLink(link.get());
    forwarder.HandOver(1, QByteArray("first"));
    forwarder.HandOver(2, QByteArray("second"));
    QTRY_COMPARE(arrivals.size(), 2);
    // The extra wait would catch a third arrival if either entry had been sent twice.
    QTest::qWait(50);
    QCOMPARE(arrivals.size(), 2);
    QCOMPARE(arrivals[0].Data, QByteArray("first"));
    QCOMPARE(arrivals[1].Data, QByteArray("second"));
}

void TestForwarder::ResetEmptiesTheQueue()
{
    QList<TArrival> arrivals;
    auto destination = LoopbackLink(&arrivals);
    QVERIFY(destination);
    auto link = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(link);
    TForwarder forwarder;
    forwarder.SetLink(link.get());
    forwarder.HandOver(1, QByteArray("a"));
    forwarder.HandOver(2, QByteArray("b"));
    // Reset drops both queued entries before the event loop can send them, so only the later "c"
    // arrives.
    forwarder.Reset();
    QCOMPARE(forwarder.Pending(), 0);
    forwarder.HandOver(3, QByteArray("c"));
    QTRY_COMPARE(arrivals.size(), 1);
    QTest::qWait(50);
    QCOMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals[0].Data, QByteArray("c"));
}

void TestForwarder::NothingSentWhenStopped_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("link destroyed") << 0;
    QTest::newRow("link not started") << 1;
    QTest::newRow("no link") << 2;
}

void TestForwarder::NothingSentWhenStopped()
{
    QFETCH(int, how);
    QList<TArrival> arrivals;
    auto destination = LoopbackLink(&arrivals);
    QVERIFY(destination);
    auto link = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(link);
    cLANcom unstarted;
    unstarted.ServerAddr = u"127.0.0.1"_s;
    unstarted.SendPort = QString::number(destination->ReceivePort());

    TForwarder forwarder;
    // how 0 gives the started link and destroys it before the event loop runs, how 1 gives a link
    // with a destination that was never started, and how 2 gives no link.
    forwarder.SetLink(how == 1 ? &unstarted : how == 0 ? link.get() : nullptr);
    forwarder.HandOver(1, QByteArray("x"));
    if (how == 0)
        link.reset(); // the system stops before the send runs
    // The entry leaves the queue even though it cannot be sent, and the wait shows that it did not
    // arrive.
    QTRY_COMPARE(forwarder.Pending(), 0);
    QTest::qWait(50);
    QVERIFY(arrivals.isEmpty());

    // What waited is not sent after a restart either.
    auto restarted = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(restarted);
    // Only the hand-over made after the new link is set arrives. The earlier entry is gone for
    // good, not kept for a later link.
    forwarder.SetLink(restarted.get());
    forwarder.HandOver(2, QByteArray("y"));
    QTRY_COMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals[0].Data, QByteArray("y"));
}

void TestForwarder::BoundedDropsOldest()
{
    QList<TArrival> arrivals;
    auto destination = LoopbackLink(&arrivals);
    QVERIFY(destination);
    auto link = LoopbackLink(nullptr, destination->ReceivePort());
    QVERIFY(link);
    TForwarder forwarder;
    forwarder.SetLink(link.get());
    constexpr int Extra = 7;
    // All hand-overs happen before the event loop runs, so the queue overflows. With 7 extra,
    // entries "0" to "6" are dropped, Dropped counts 7, and "7" is the first to arrive.
    for (int i = 0; i < TForwarder::MaxPending + Extra; ++i)
        forwarder.HandOver(uint16_t(i), QByteArray::number(i));
    QCOMPARE(forwarder.Pending(), TForwarder::MaxPending);
    QCOMPARE(forwarder.Dropped(), quint64(Extra));
    QTRY_COMPARE_WITH_TIMEOUT(arrivals.size(), TForwarder::MaxPending, 20000);
    QCOMPARE(arrivals.first().Data, QByteArray::number(Extra));
    // The newest hand-over, MaxPending + 6, arrives last, so the kept entries go out in their
    // original order.
    QCOMPARE(arrivals.last().Data, QByteArray::number(TForwarder::MaxPending + Extra - 1));
}

QTEST_GUILESS_MAIN(TestForwarder)
#include "tst_forwarder.moc"
