#include "link/lancom.h"

#include "link/udpreceiver.h"

#include <QHostInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QUdpSocket>

namespace
{

// Under a flood the handler yields now and then so timers and the window keep
// running; the socket notifies again at once while datagrams are pending.
constexpr int MaxReadsPerNotification = 8192;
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
    DropReceiver();
    if (FWSocketSend) {
        FWSocketSend->disconnect(this);
        FWSocketSend->close();
        delete FWSocketSend;
        FWSocketSend = nullptr;
    }
}

// Closes the receiving socket at once. Its notifier may be the one whose
// notification is running (the link destroyed from inside the receive
// event): it is switched off now and released when the event loop regains control.
void cLANcom::DropReceiver()
{
    if (FRecvNotifier) {
        FRecvNotifier->setEnabled(false);
        FRecvNotifier->disconnect(this);
        if (FReading) {
            FRecvNotifier->setParent(nullptr);
            FRecvNotifier->deleteLater();
        } else {
            delete FRecvNotifier;
        }
        FRecvNotifier = nullptr;
    }
    FWSocketRecv.reset();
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
    FWSocketRecv = std::make_unique<TUdpReceiver>();
    if (InterfAddr.isEmpty() || !FLocalIps || FLocalIps->isEmpty())
        return false;
    uint16_t port = 0;
    if (!ParsePort(RecvPort, &port))
        return false;
    // No address sharing, so a port held by another program fails here.
    if (!FWSocketRecv->Bind(port))
        return false;
    FRecvNotifier = new QSocketNotifier(qintptr(FWSocketRecv->Descriptor()), QSocketNotifier::Read, this);
    connect(FRecvNotifier, &QSocketNotifier::activated, this, &cLANcom::ReadPending);
    return true;
}

uint16_t cLANcom::ReceivePort() const
{
    return FWSocketRecv ? FWSocketRecv->LocalPort() : 0;
}

void cLANcom::ReadPending()
{
    const QPointer<cLANcom> alive(this);
    const bool outer = !FReading;
    FReading = true;
    ReadDatagrams(alive);
    if (alive && outer)
        FReading = false;
}

// Reads what waits in batches and hands each datagram whole to the receive
// event before the next. The notifier reports again while anything is left.
void cLANcom::ReadDatagrams(const QPointer<cLANcom> &alive)
{
    TUdpReceiver *const receiver = FWSocketRecv.get();
    for (int reads = 0; reads < MaxReadsPerNotification;) {
        const int count = receiver->ReadBatch();
        if (count <= 0)
            return;
        reads += count;
        for (int i = 0; i < count; ++i) {
            TReceivedDatagram datagram;
            if (!ReadReceivedDatagram(receiver->Bytes(i), receiver->Length(i), &datagram))
                continue;
            FLastRcvdPid = datagram.PacketId;
            if (!FOnDataReceived)
                continue;
            const quint32 from = receiver->FromIPv4(i);
            if (from != FLastFromIPv4 || FLastFromIp.isEmpty()) {
                FLastFromIPv4 = from;
                // 0.0.0.0 is no sender: its text stays empty, and the hub drops it.
                FLastFromIp = from == 0 ? QString() : QHostAddress(from).toString();
            }
            FOnDataReceived(datagram.Fun, QByteArray(datagram.Data, datagram.DataLength), FLastFromIp);
            // The handler may have destroyed the link.
            if (!alive || FWSocketRecv.get() != receiver)
                return;
        }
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
