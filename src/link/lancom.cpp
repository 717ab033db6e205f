#include "link/lancom.h"

#include <QHostInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QVariant>

#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace
{

// Room for the largest UDP datagram, so the kernel never truncates one for us.
constexpr qint64 RecvScratchSize = 65536;
// Receive buffer asked of the kernel, so that bursts wait there instead of being lost.
constexpr int RecvSocketBuffer = 8 * 1024 * 1024;
// Under a flood the handler yields now and then so timers and the window keep
// running; the socket notifies again at once while datagrams are pending.
constexpr int MaxReadsPerNotification = 100000;
// Datagrams waiting for the forward host's name to be looked up.
constexpr size_t MaxAwaitingLookup = 10000;
// A failed name lookup is tried again after this long.
constexpr qint64 LookupRetryMs = 30000;

bool ParsePort(const QString &text, uint16_t *port)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value > 65535)
        return false;
    *port = uint16_t(value);
    return true;
}

void EnlargeReceiveBuffer(QUdpSocket *socket)
{
#ifdef SO_RCVBUFFORCE
    // Beyond net.core.rmem_max, where the process may (CAP_NET_ADMIN).
    const int size = RecvSocketBuffer;
    if (::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0)
        return;
#endif
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(RecvSocketBuffer));
}

} // namespace

cLANcom::cLANcom(QObject *parent) : cLANcom(InterfaceIPv4Addresses, parent) {}

cLANcom::cLANcom(TLocalAddressSource AddressSource, QObject *parent)
    : QObject(parent), FAddressSource(std::move(AddressSource))
{
}

cLANcom::~cLANcom()
{
    // Receiver first, then sender; no handler runs once teardown begins.
    if (FLookupId >= 0)
        QHostInfo::abortHostLookup(FLookupId);
    for (QUdpSocket *socket : {FWSocketRecv, FWSocketSend}) {
        if (!socket)
            continue;
        socket->disconnect(this);
        if (socket == FWSocketRecv && FReading) {
            // Destroyed from inside the receive event: the socket is still in
            // its own notification, so it goes when the event loop regains control.
            socket->setParent(nullptr);
            socket->deleteLater();
            continue;
        }
        socket->close();
        delete socket;
    }
    FWSocketRecv = FWSocketSend = nullptr;
}

int cLANcom::Start(bool IncludeReceiver)
{
    if (!FindLocalAddresses())
        return -1;
    int result = SetUpSender() ? 0 : -3;
    if (IncludeReceiver && !SetUpReceiver())
        result = -2;
    FStarted = result == 0;
    return result;
}

bool cLANcom::FindLocalAddresses()
{
    if (FLocalIps)
        return false; // started before
    FLocalIps.emplace();
    QStringList found = FAddressSource ? FAddressSource() : QStringList();
    if (found.isEmpty())
        return false;
    found.removeOne(QStringLiteral("127.0.0.1"));
    if (found.isEmpty())
        return false;
    *FLocalIps = found;
    if (InterfAddr.isEmpty())
        InterfAddr = FLocalIps->first();
    return true;
}

bool cLANcom::SetUpSender()
{
    if (FWSocketSend)
        return false;
    FWSocketSend = new QUdpSocket(this);
    if (InterfAddr.isEmpty() || !FLocalIps || FLocalIps->isEmpty())
        return false;
    // Bound on the first send: a bad "Interface" setting must not stop the
    // hub from receiving, it only makes forwarded sends fail.
    FSendBound = false;
    return true;
}

bool cLANcom::SetUpReceiver()
{
    if (FWSocketRecv)
        return false;
    FWSocketRecv = new QUdpSocket(this);
    if (InterfAddr.isEmpty() || !FLocalIps || FLocalIps->isEmpty())
        return false;
    uint16_t port = 0;
    if (!ParsePort(RecvPort, &port))
        return false;
    // Default binding: no address sharing, so a port held by another program fails here.
    if (!FWSocketRecv->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DefaultForPlatform))
        return false;
    EnlargeReceiveBuffer(FWSocketRecv);
    FRecvBuf.reset(new char[RecvScratchSize]);
    connect(FWSocketRecv, &QUdpSocket::readyRead, this, &cLANcom::ReadPending);
    return true;
}

uint16_t cLANcom::ReceivePort() const
{
    return FWSocketRecv ? FWSocketRecv->localPort() : 0;
}

void cLANcom::ReadPending()
{
    QUdpSocket *const socket = FWSocketRecv;
    const QPointer<cLANcom> alive(this);
    const bool outer = !FReading;
    FReading = true;
    ReadDatagrams(socket, alive);
    if (alive && outer)
        FReading = false;
}

void cLANcom::ReadDatagrams(QUdpSocket *socket, const QPointer<cLANcom> &alive)
{
    for (int reads = 0; reads < MaxReadsPerNotification && socket->hasPendingDatagrams(); ++reads) {
        const qint64 length = socket->readDatagram(FRecvBuf.get(), RecvScratchSize, &FFrom, nullptr);
        if (length < 0)
            break;
        TReceivedDatagram datagram;
        if (!ReadReceivedDatagram(FRecvBuf.get(), length, &datagram))
            continue;
        FLastRcvdPid = datagram.PacketId;
        if (!FOnDataReceived)
            continue;
        // Reports come from few senders: reuse the text of the last one.
        bool isIPv4 = false;
        const quint32 from = FFrom.toIPv4Address(&isIPv4);
        if (!isIPv4) {
            FLastFromIp = FFrom.toString();
            FLastFromIPv4 = 0;
        } else if (from != FLastFromIPv4 || FLastFromIp.isEmpty()) {
            FLastFromIp = FFrom.toString();
            FLastFromIPv4 = from;
        }
        FOnDataReceived(datagram.Fun, QByteArray(datagram.Data, datagram.DataLength), FLastFromIp);
        // The handler may have destroyed the link.
        if (!alive || FWSocketRecv != socket)
            return;
    }
}

uint16_t cLANcom::DrawPacketId()
{
    uint16_t id;
    do
        id = uint16_t(QRandomGenerator::global()->bounded(65536u));
    while (id == 0 || id == FLastSentPid);
    return id;
}

bool cLANcom::SendData(uint16_t Fun, const QByteArray &Data)
{
    if (!FWSocketSend)
        return false;
    // The datagram must fit the 1024-byte frame; a longer one is refused whole.
    if (Data.size() > MaxDatagramData)
        return false;
    FLastSentPid = DrawPacketId();
    char frame[MaxDatagramSize];
    const int length = WriteDatagram(frame, FLastSentPid, Fun, Data.constData(), int(Data.size()));
    if (!ResolveDestination())
        return false;
    if (FResolve == TResolve::Pending) {
        if (FAwaitingLookup.size() >= MaxAwaitingLookup)
            FAwaitingLookup.pop_front();
        FAwaitingLookup.emplace_back(frame, length);
        return true;
    }
    return Transmit(frame, length);
}

bool cLANcom::SendDataTo(const QString &DestIP, uint16_t Fun, const QByteArray &Data)
{
    if (!FWSocketSend)
        return false;
    ServerAddr = DestIP;
    return SendData(Fun, Data);
}

// True when the destination is known or being looked up; false when there is none.
bool cLANcom::ResolveDestination()
{
    if (!ParsePort(SendPort, &FDestPort) || FDestPort == 0)
        return false;
    if (ServerAddr != FResolvedText || FResolve == TResolve::None) {
        if (FLookupId >= 0)
            QHostInfo::abortHostLookup(FLookupId);
        FLookupId = -1;
        FAwaitingLookup.clear(); // they were meant for the earlier destination
        FResolvedText = ServerAddr;
        const QString text = ServerAddr.trimmed();
        FDestAddr.clear();
        if (text.isEmpty()) {
            FResolve = TResolve::Failed;
            FLookupFailedAt.invalidate(); // an empty destination is never looked up
        } else if (FDestAddr.setAddress(text)) {
            FResolve = TResolve::Done;
        } else {
            StartLookup();
        }
    } else if (FResolve == TResolve::Failed && FLookupFailedAt.isValid() &&
               FLookupFailedAt.hasExpired(LookupRetryMs)) {
        StartLookup();
    }
    return FResolve == TResolve::Done || FResolve == TResolve::Pending;
}

void cLANcom::StartLookup()
{
    FResolve = TResolve::Pending;
    FLookupId = QHostInfo::lookupHost(FResolvedText.trimmed(), this, &cLANcom::LookupDone);
}

void cLANcom::LookupDone(const QHostInfo &Info)
{
    if (Info.lookupId() != FLookupId)
        return;
    FLookupId = -1;
    FDestAddr.clear();
    const auto addresses = Info.addresses();
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            FDestAddr = address;
            break;
        }
    }
    std::deque<QByteArray> waiting;
    waiting.swap(FAwaitingLookup);
    if (FDestAddr.isNull()) {
        FResolve = TResolve::Failed;
        FLookupFailedAt.start();
        return; // the waiting datagrams had nowhere to go
    }
    FResolve = TResolve::Done;
    const QPointer<cLANcom> alive(this);
    for (const QByteArray &datagram : waiting) {
        Transmit(datagram.constData(), int(datagram.size()));
        if (!alive || FResolve != TResolve::Done)
            return;
    }
}

bool cLANcom::BindSender()
{
    if (FSendBound)
        return true;
    // One socket bound to the interface address for all sends: same source
    // address as a fresh socket per datagram, without the set-up per datagram.
    QHostAddress local;
    if (!local.setAddress(InterfAddr.trimmed()) || local.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    FSendBound = FWSocketSend->bind(local, 0, QAbstractSocket::DefaultForPlatform);
    return FSendBound;
}

bool cLANcom::Transmit(const char *Datagram, int Length)
{
    if (!FWSocketSend || !BindSender())
        return false;
    const qint64 sent = FWSocketSend->writeDatagram(Datagram, Length, FDestAddr, FDestPort);
    const bool ok = sent == Length;
    const int error = int(FWSocketSend->error());
    ReportSent(ok ? 0 : error >= 0 ? uint16_t(1 + error) : uint16_t(0xFFFF));
    return ok;
}

void cLANcom::ReportSent(uint16_t ErrCode)
{
    if (!FOnDataSent)
        return;
    // Completion is reported from the event loop, after SendData has returned.
    QMetaObject::invokeMethod(
        this,
        [this, ErrCode] {
            if (FOnDataSent && FWSocketSend)
                FOnDataSent(FWSocketSend, ErrCode);
        },
        Qt::QueuedConnection);
}
