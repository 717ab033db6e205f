/*
 * Checks cLANcom, the UDP link. Start picks the interface and local addresses from an injected
 * address source and binds the receiving socket. The receive path decides which datagrams reach
 * the receive callback, and SendData frames data with a fresh packet id and sends it to ServerAddr
 * and SendPort. Most tests pair a started loopback link with a plain QUdpSocket or a second link,
 * and use QTRY waits or a sentinel datagram to know when the event loop has handled what was sent.
 * Start returns 0 on success, -1 for no usable address or a repeated call, and -2 for a receive
 * port that is invalid or taken.
 */
#include "link/lancom.h"
#include "linkfixture.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <QVariant>

using namespace Qt::StringLiterals;

class TestLANcom : public QObject
{
    Q_OBJECT

  private slots:
    void StartFindsLocalAddresses_data();
    void StartFindsLocalAddresses();
    void StartsOnlyOnce();
    void PortInUse();
    void BadReceivePort_data();
    void BadReceivePort();
    void WithoutReceiver();
    void ReceiveRule_data();
    void ReceiveRule();
    void DrainsEveryPendingDatagram();
    void RandomDatagrams();
    void FullFrameArrivesAtPeer();
    void OversizeDataRefused();
    void PacketIdsOnTheWire();
    void PacketIdsNeverZeroNorRepeated();
    void SendDataTo();
    void NoDestinationSendsNothing();
    void HostNameDestination();
    void DataSentReportedLater();
    void DestroyedInsideReceiveEvent();
};

void TestLANcom::StartFindsLocalAddresses_data()
{
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("interfAddr");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("interfAfter");
    QTest::addColumn<QStringList>("localIps");

    const QStringList none;
    QTest::newRow("no address") << none << QString() << -1 << QString() << none;
    QTest::newRow("only loopback") << QStringList{u"127.0.0.1"_s} << QString() << -1 << QString() << none;
    QTest::newRow("first non-loopback")
        << QStringList{u"127.0.0.1"_s, u"192.0.2.5"_s, u"192.0.2.6"_s} << QString() << 0 << u"192.0.2.5"_s
        << QStringList{u"192.0.2.5"_s, u"192.0.2.6"_s};
    QTest::newRow("loopback in the middle")
        << QStringList{u"192.0.2.5"_s, u"127.0.0.1"_s, u"192.0.2.6"_s} << QString() << 0 << u"192.0.2.5"_s
        << QStringList{u"192.0.2.5"_s, u"192.0.2.6"_s};
    // Only one loopback entry is removed. With two of them, the second survives and becomes the
    // interface.
    QTest::newRow("only the first loopback removed")
        << QStringList{u"127.0.0.1"_s, u"127.0.0.1"_s} << QString() << 0 << u"127.0.0.1"_s
        << QStringList{u"127.0.0.1"_s};
    QTest::newRow("given interface kept")
        << QStringList{u"192.0.2.5"_s} << u"0.0.0.0"_s << 0 << u"0.0.0.0"_s << QStringList{u"192.0.2.5"_s};
}

void TestLANcom::StartFindsLocalAddresses()
{
    QFETCH(QStringList, found);
    QFETCH(QString, interfAddr);
    QFETCH(int, result);
    QFETCH(QString, interfAfter);
    QFETCH(QStringList, localIps);

    cLANcom link(FixedAddresses(found));
    link.InterfAddr = interfAddr;
    link.RecvPort = u"0"_s;
    QCOMPARE(link.Start(true), result);
    QCOMPARE(link.InterfAddr, interfAfter);
    QCOMPARE(link.LocalIps(), localIps);
    QCOMPARE(link.IsStarted(), result == 0);
    // Nothing else is set up after -1.
    if (result == -1) {
        // After -1 no receiving socket is bound and sending fails, so a failed Start leaves the
        // link unusable rather than half set up.
        QCOMPARE(link.ReceivePort(), uint16_t(0));
        QVERIFY(!link.SendData(1, QByteArray("x")));
    }
}

void TestLANcom::StartsOnlyOnce()
{
    auto link = LoopbackLink(nullptr);
    QVERIFY(link);
    // A started link refuses any further Start with -1, whichever receiver flag is passed, and
    // stays started.
    QCOMPARE(link->Start(true), -1);
    QCOMPARE(link->Start(false), -1);
    QVERIFY(link->IsStarted());
}

void TestLANcom::PortInUse()
{
    QUdpSocket holder;
    // The holder owns the port, so binding the link's receiver there fails. Start returns -2 and
    // the link does not count as started.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DefaultForPlatform));
    cLANcom link(FixedAddresses({u"192.0.2.5"_s}));
    link.RecvPort = QString::number(holder.localPort());
    QCOMPARE(link.Start(true), -2);
    QVERIFY(!link.IsStarted());
}

void TestLANcom::BadReceivePort_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("empty") << QString();
    QTest::newRow("text") << u"abc"_s;
    QTest::newRow("too large") << u"65536"_s;
    // None of these parses to a port. "0" itself is valid and yields a free port, which
    // LoopbackLink relies on.
    QTest::newRow("negative") << u"-1"_s;
}

void TestLANcom::BadReceivePort()
{
    QFETCH(QString, port);
    cLANcom link(FixedAddresses({u"192.0.2.5"_s}));
    link.RecvPort = port;
    QCOMPARE(link.Start(true), -2);
}

void TestLANcom::WithoutReceiver()
{
    cLANcom link(FixedAddresses({u"192.0.2.5"_s}));
    link.RecvPort = u"abc"_s; // not used without a receiver
    // Without a receiver RecvPort is never parsed, so the bad text still lets Start return 0 and
    // no port is bound.
    QCOMPARE(link.Start(false), 0);
    QCOMPARE(link.ReceivePort(), uint16_t(0));
}

// The length field is passed apart from the data, so rows can claim more or fewer bytes than
// actually follow the header.
static QByteArray Frame(uint16_t pid, uint16_t fun, uint16_t length, const QByteArray &data)
{
    QByteArray out("ZQP!", 4);
    for (uint16_t v : {pid, fun, length}) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    return out + data;
}

void TestLANcom::ReceiveRule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("10 bytes, empty data") << Frame(3, 7, 0, {}) << true << QByteArray();
    QTest::newRow("9 bytes") << Frame(3, 7, 0, {}).left(9) << false << QByteArray();
    QTest::newRow("0 bytes") << QByteArray() << false << QByteArray();
    // Only the magic differs from a good frame. It is not checked, so the data is still delivered.
    QTest::newRow("wrong magic") << QByteArray("ABCD") + Frame(3, 7, 2, "xy").mid(4) << true
                                 << QByteArray("xy");
    QTest::newRow("beyond data length") << Frame(3, 7, 2, "xyz") << true << QByteArray("xy");
    // The field claims 900 bytes but only 3 follow, so the datagram is refused rather than read
    // short.
    QTest::newRow("lying length") << Frame(3, 7, 900, "xyz") << false << QByteArray();
    QTest::newRow("1024 bytes") << Frame(3, 7, 1014, QByteArray(1014, 'a')) << true << QByteArray(1014, 'a');
    QTest::newRow("1025 bytes") << Frame(3, 7, 1014, QByteArray(1015, 'a')) << false << QByteArray();
    // 1025 bytes in all is over the limit, so this is refused even though its length field of 4
    // fits.
    QTest::newRow("1025 bytes, short length")
        << Frame(3, 7, 4, QByteArray(1015, 'a')) << false << QByteArray();
    QTest::newRow("65507 bytes") << Frame(3, 7, 4, QByteArray(65497, 'a')) << false << QByteArray();
}

void TestLANcom::ReceiveRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, delivered);
    QFETCH(QByteArray, data);

    QList<TArrival> arrivals;
    auto link = LoopbackLink(&arrivals);
    QVERIFY(link);
    QUdpSocket sender;
    SendRaw(sender, bytes, link->ReceivePort());
    // A sentinel behind it: once that is in, the datagram before it was handled.
    SendRaw(sender, Frame(4, 0xEEEE, 0, {}), link->ReceivePort());
    // Loopback datagrams from one socket are handled in order. Once the sentinel's function code
    // 0xEEEE is the last arrival, the datagram under test has already been delivered or refused.
    QTRY_VERIFY(!arrivals.isEmpty() && arrivals.last().Fun == 0xEEEE);

    QCOMPARE(arrivals.size(), delivered ? 2 : 1);
    if (delivered) {
        QCOMPARE(arrivals[0].Fun, uint16_t(7));
        QCOMPARE(arrivals[0].Data, data);
        QCOMPARE(arrivals[0].FromIp, u"127.0.0.1"_s);
    }
    // LastRcvdPid follows the last accepted datagram. The sentinel with id 4 comes last in every
    // row, so the result is the same whether the tested datagram was refused or not.
    QCOMPARE(link->LastRcvdPid(), uint16_t(4));
}

void TestLANcom::DrainsEveryPendingDatagram()
{
    QList<TArrival> arrivals;
    auto link = LoopbackLink(&arrivals);
    QVERIFY(link);
    QUdpSocket sender;
    // All of them wait in the kernel before the link gets one notification.
    for (int i = 0; i < 500; ++i)
        SendRaw(sender, Frame(uint16_t(i + 1), uint16_t(i), 4, QByteArray::number(1000 + i)),
                link->ReceivePort());
    // All 500 arriving in order shows that one ready-read notification is drained until nothing is
    // pending, not just read once.
    QTRY_COMPARE(arrivals.size(), 500);
    for (int i = 0; i < 500; ++i) {
        QCOMPARE(arrivals[i].Fun, uint16_t(i));
        QCOMPARE(arrivals[i].Data, QByteArray::number(1000 + i));
    }
}

void TestLANcom::RandomDatagrams()
{
    QList<TArrival> arrivals;
    auto link = LoopbackLink(&arrivals);
    QVERIFY(link);
    QUdpSocket sender;
    // A fixed seed makes every run send the same datagrams, so a failure can be repeated.
    QRandomGenerator random(20240611);
    QList<QByteArray> expected;
    for (int i = 0; i < 300; ++i) {
        // Lengths around the limits more often than anywhere else.
        const int pick = int(random.bounded(4));
        // Pick 0 spans every size up to 65507 bytes. Pick 1 gives 0 to 11 bytes, around the
        // 10-byte header. Picks 2 and 3 give 1000 to 1039 bytes, around the 1024-byte limit.
        const int length = pick == 0   ? int(random.bounded(65508))
                           : pick == 1 ? int(random.bounded(12))
                                       : 1000 + int(random.bounded(40));
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        if (random.bounded(2) && length >= 10) {
            // bounded(length - 9) yields 0 to length - 10, a length field that always fits the
            // bytes behind the header. Without this, random bytes would nearly always claim too
            // much.
            const int claimed = int(random.bounded(length - 9));
            bytes[8] = char(claimed & 0xFF);
            bytes[9] = char(claimed >> 8);
        }
        // The expected list applies the receive rule independently of the link. For a 500-byte
        // datagram whose field says 20, bytes 10 to 29 are expected. A 1030-byte datagram is never
        // expected, whatever its field says.
        if (length >= 10 && length <= 1024) {
            const int claimed = uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8);
            if (claimed <= length - 10)
                expected.append(bytes.mid(10, claimed));
        }
        SendRaw(sender, bytes, link->ReceivePort());
        // Pausing every 50 sends lets the loop read, so the kernel does not drop datagrams that
        // the expected list counts.
        if (i % 50 == 49)
            QTest::qWait(5); // let the kernel buffer drain now and then
    }
    SendRaw(sender, Frame(1, 0xEEEE, 0, {}), link->ReceivePort());
    QTRY_VERIFY(!arrivals.isEmpty() && arrivals.last().Fun == 0xEEEE && arrivals.last().Data.isEmpty());
    // The sentinel is removed so that only the random datagrams are compared, in sending order.
    arrivals.removeLast();
    QCOMPARE(arrivals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(arrivals[i].Data, expected[i]);
}

void TestLANcom::FullFrameArrivesAtPeer()
{
    QList<TArrival> arrivals;
    auto peer = LoopbackLink(&arrivals);
    QVERIFY(peer);
    auto link = LoopbackLink(nullptr, peer->ReceivePort());
    QVERIFY(link);
    QByteArray data;
    for (int i = 0; i < MaxDatagramData; ++i)
        data += char(i);
    QVERIFY(link->SendData(0x0102, data));
    QTRY_COMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals[0].Fun, uint16_t(0x0102));
    QCOMPARE(arrivals[0].Data, data);
    QCOMPARE(arrivals[0].FromIp, u"127.0.0.1"_s);
    // The peer records the same packet id the sender drew, so the id travels unchanged in the
    // frame.
    QCOMPARE(peer->LastRcvdPid(), link->LastSentPid());
}

void TestLANcom::OversizeDataRefused()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    auto link = LoopbackLink(nullptr, receiver.localPort());
    QVERIFY(link);
    QVERIFY(!link->SendData(1, QByteArray(MaxDatagramData + 1, 'z')));
    // The refused send drew no packet id, so LastSentPid is still 0.
    QCOMPARE(link->LastSentPid(), uint16_t(0));
    QVERIFY(link->SendData(2, QByteArray("after")));
    QTRY_VERIFY(receiver.hasPendingDatagrams());
    QByteArray got(2048, Qt::Uninitialized);
    got.resize(receiver.readDatagram(got.data(), got.size()));
    QCOMPARE(got.mid(10), QByteArray("after"));
    // Byte 6 is the low byte of the function code. A value of 2 means the first datagram to arrive
    // is the second send.
    QCOMPARE(uint8_t(got[6]), uint8_t(2)); // the refused one never went out
    QVERIFY(!receiver.hasPendingDatagrams());
}

void TestLANcom::PacketIdsOnTheWire()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    // A 4 MiB receive buffer keeps 300 back-to-back datagrams from being dropped before the test
    // reads them.
    receiver.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(4 << 20));
    auto link = LoopbackLink(nullptr, receiver.localPort());
    QVERIFY(link);
    QList<uint16_t> sent;
    for (int i = 0; i < 300; ++i) {
        QVERIFY(link->SendData(5, QByteArray::number(i)));
        sent.append(link->LastSentPid());
    }
    QList<uint16_t> seen;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 while (receiver.hasPendingDatagrams()) {
                                     char buf[2048];
                                     const qint64 n = receiver.readDatagram(buf, sizeof buf);
                                     if (n >= 10)
                                         seen.append(uint16_t(uint8_t(buf[4]) | (uint8_t(buf[5]) << 8)));
                                 }
                                 return seen.size() >= sent.size();
                             }()),
                             5000);
    // The ids read from bytes 4 and 5 of each frame match, in order, what LastSentPid reported
    // after each send.
    QCOMPARE(seen, sent);
}

void TestLANcom::PacketIdsNeverZeroNorRepeated()
{
    // No destination: nothing goes out, but every send draws an id. With
    // 300,000 draws a missing check would show up almost surely.
    cLANcom link(FixedAddresses({u"192.0.2.5"_s}));
    // With no ServerAddr, SendData sends nothing, yet it still draws a new id on every call.
    QCOMPARE(link.Start(false), 0);
    uint16_t previous = link.LastSentPid();
    QCOMPARE(previous, uint16_t(0));
    QSet<uint16_t> distinct;
    for (int i = 0; i < 300000; ++i) {
        link.SendData(1, QByteArray());
        const uint16_t id = link.LastSentPid();
        QVERIFY(id != 0);
        QVERIFY(id != previous);
        previous = id;
        distinct.insert(id);
    }
    // 300,000 draws over the 65,535 nonzero ids must reach more than 60,000 of them, so the ids
    // are not confined to a small part of the range.
    QVERIFY(distinct.size() > 60000); // spread over the whole range
}

void TestLANcom::SendDataTo()
{
    QList<TArrival> arrivals;
    auto peer = LoopbackLink(&arrivals);
    QVERIFY(peer);

    cLANcom idle(FixedAddresses({u"192.0.2.5"_s}));
    // An unstarted link refuses the send and does not store the address.
    QVERIFY(!idle.SendDataTo(u"127.0.0.1"_s, 1, QByteArray("x")));
    QVERIFY(idle.ServerAddr.isEmpty());

    auto link = LoopbackLink(nullptr);
    QVERIFY(link);
    link->SendPort = QString::number(peer->ReceivePort());
    // LoopbackLink without destPort leaves ServerAddr empty, so SendData has nowhere to send.
    QVERIFY(!link->SendData(1, QByteArray("nowhere")));
    QVERIFY(link->SendDataTo(u"127.0.0.1"_s, 2, QByteArray("one")));
    QCOMPARE(link->ServerAddr, u"127.0.0.1"_s);
    // SendDataTo stored its address in ServerAddr, and later plain sends go there too.
    QVERIFY(link->SendData(3, QByteArray("two"))); // the destination stays
    QTRY_COMPARE(arrivals.size(), 2);
    QCOMPARE(arrivals[0].Data, QByteArray("one"));
    QCOMPARE(arrivals[1].Fun, uint16_t(3));
}

void TestLANcom::NoDestinationSendsNothing()
{
    QList<TArrival> arrivals;
    auto peer = LoopbackLink(&arrivals);
    QVERIFY(peer);
    auto link = LoopbackLink(nullptr, peer->ReceivePort());
    QVERIFY(link);
    link->ServerAddr.clear();
    // Empty address, port 0 and a non-numeric port each make SendData return false. Only "d", sent
    // with a valid port, arrives.
    QVERIFY(!link->SendData(1, QByteArray("a")));
    link->ServerAddr = u"127.0.0.1"_s;
    link->SendPort = u"0"_s;
    QVERIFY(!link->SendData(1, QByteArray("b")));
    link->SendPort = u"port"_s;
    QVERIFY(!link->SendData(1, QByteArray("c")));
    link->SendPort = QString::number(peer->ReceivePort());
    QVERIFY(link->SendData(9, QByteArray("d")));
    QTRY_COMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals[0].Data, QByteArray("d"));
}

void TestLANcom::HostNameDestination()
{
    QList<TArrival> arrivals;
    auto peer = LoopbackLink(&arrivals);
    QVERIFY(peer);
    auto link = LoopbackLink(nullptr, peer->ReceivePort());
    QVERIFY(link);
    // A host name is resolved later. Sends made before then still return true and are held, and
    // they go out in order once the name is known.
    link->ServerAddr = u"localhost"_s;
    // Sent before the name is known: they wait for it, in order.
    for (int i = 0; i < 20; ++i)
        QVERIFY(link->SendData(uint16_t(i), QByteArray::number(i)));
    QTRY_COMPARE(arrivals.size(), 20);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(arrivals[i].Data, QByteArray::number(i));
    // Once resolved, a send goes out like any other and arrives as the 21st.
    QVERIFY(link->SendData(99, QByteArray("later")));
    QTRY_COMPARE(arrivals.size(), 21);
    QCOMPARE(arrivals.last().Fun, uint16_t(99));
}

void TestLANcom::DataSentReportedLater()
{
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    auto link = LoopbackLink(nullptr, receiver.localPort());
    QVERIFY(link);
    QList<uint16_t> codes;
    QUdpSocket *reportedBy = nullptr;
    link->SetOnDataSent([&](QUdpSocket *Sender, uint16_t ErrCode) {
        codes.append(ErrCode);
        reportedBy = Sender;
    });
    QVERIFY(link->SendData(1, QByteArray("x")));
    QVERIFY(codes.isEmpty()); // not from inside SendData
    // The report comes later from the event loop, once, with code 0 for this successful send.
    QTRY_COMPARE(codes, QList<uint16_t>{0});
    QVERIFY(reportedBy != nullptr);
    QCOMPARE(reportedBy->localAddress(), QHostAddress(QHostAddress::LocalHost));
}

void TestLANcom::DestroyedInsideReceiveEvent()
{
    std::unique_ptr<cLANcom> link = LoopbackLink(nullptr);
    QVERIFY(link);
    const uint16_t port = link->ReceivePort();
    int calls = 0;
    link->SetOnDataReceived([&](uint16_t, const QByteArray &, const QString &) {
        ++calls;
        link.reset(); // the owner stops the system from inside the event
    });
    QUdpSocket sender;
    // Five datagrams wait together, so after the first callback destroys the link, four are still
    // pending on its socket.
    for (int i = 0; i < 5; ++i)
        SendRaw(sender, Frame(1, 1, 0, {}), port);
    QTRY_VERIFY(!link);
    QTest::qWait(50);
    // No pending datagram reached a callback after the link was destroyed.
    QCOMPARE(calls, 1);
    // The receiving socket is gone once the event loop has run: the port is free.
    QUdpSocket probe;
    // Binding the same port succeeds only because the link's receiving socket has been closed.
    QVERIFY(probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DefaultForPlatform));
}

QTEST_GUILESS_MAIN(TestLANcom)
#include "tst_lancom.moc"
