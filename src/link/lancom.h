#pragma once

#include "link/datagram.h"
#include "link/localaddresses.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QHostInfo;
class QSocketNotifier;
class QUdpSocket;
class TUdpReceiver;

// Receive event: function code, the datagram's data (the callee's own copy)
// and the sender's IPv4 address as dotted-decimal text.
using TDataReceived = std::function<void(uint16_t Fun, const QByteArray &Data, const QString &FromIp)>;
// Send completion: the sending socket and 0 for success, else 1 + the
// QAbstractSocket::SocketError of the failure (65535 when it is unknown).
using TDataSent = std::function<void(QUdpSocket *Sender, uint16_t ErrCode)>;

// The hub's datagram link: receives datagrams on RecvPort from any sender and
// sends datagrams from InterfAddr to ServerAddr:SendPort. Everything runs on
// the thread that created it; every socket error is swallowed.
class cLANcom : public QObject
{
    Q_OBJECT

  public:
    explicit cLANcom(QObject *parent = nullptr);
    explicit cLANcom(TLocalAddressSource AddressSource, QObject *parent = nullptr);
    ~cLANcom() override;

    // 0 started; -1 no usable local IPv4 address or started before;
    // -2 the receiver could not be set up (wins over -3); -3 the sender could not.
    int Start(bool IncludeReceiver);
    // Frames Data with a fresh packet id and sends it to ServerAddr:SendPort.
    // False without a sending socket, for more than MaxDatagramData bytes of data
    // (nothing is sent), or when the datagram could not be handed to the socket.
    bool SendData(uint16_t Fun, const QByteArray &Data);
    // As SendData, after making DestIP the destination of this and later sends.
    bool SendDataTo(const QString &DestIP, uint16_t Fun, const QByteArray &Data);

    bool IsStarted() const { return FStarted; }
    // The port the receiver is bound to (useful when RecvPort is "0"); 0 without one.
    uint16_t ReceivePort() const;
    QStringList LocalIps() const { return FLocalIps.value_or(QStringList()); }
    uint16_t LastSentPid() const { return FLastSentPid; }
    uint16_t LastRcvdPid() const { return FLastRcvdPid; }

    const TDataReceived &OnDataReceived() const { return FOnDataReceived; }
    void SetOnDataReceived(TDataReceived Handler) { FOnDataReceived = std::move(Handler); }
    const TDataSent &OnDataSent() const { return FOnDataSent; }
    void SetOnDataSent(TDataSent Handler) { FOnDataSent = std::move(Handler); }

    QString InterfAddr; // local address datagrams are sent from; the first local address when empty
    QString ServerAddr; // destination address or host name of sent datagrams
    QString SendPort;   // destination UDP port, decimal
    QString RecvPort;   // UDP port datagrams are received on, decimal

  private:
    enum class TResolve { None, Pending, Done, Failed };

    bool FindLocalAddresses();
    bool SetUpSender();
    bool SetUpReceiver();
    void ReadPending();
    void ReadDatagrams(const QPointer<cLANcom> &alive);
    void DropReceiver();
    uint16_t DrawPacketId();
    bool BindSender();
    bool ResolveDestination();
    void StartLookup();
    void LookupDone(const QHostInfo &Info);
    bool Transmit(const char *Datagram, int Length);
    void ReportSent(uint16_t ErrCode);

    TLocalAddressSource FAddressSource;
    std::optional<QStringList> FLocalIps;
    // The receiving socket (WSocketRecv): our own, read in batches.
    std::unique_ptr<TUdpReceiver> FWSocketRecv;
    QSocketNotifier *FRecvNotifier = nullptr;
    QUdpSocket *FWSocketSend = nullptr;
    bool FStarted = false;
    bool FSendBound = false;
    bool FReading = false;
    uint16_t FLastSentPid = 0;
    uint16_t FLastRcvdPid = 0;
    TDataReceived FOnDataReceived;
    TDataSent FOnDataSent;

    // Reports come from few senders: the text of the last one is reused.
    quint32 FLastFromIPv4 = 0;
    QString FLastFromIp;

    // Destination, resolved once per text; datagrams wait while a name is looked up.
    QString FResolvedText;
    TResolve FResolve = TResolve::None;
    QHostAddress FDestAddr;
    uint16_t FDestPort = 0;
    int FLookupId = -1;
    QElapsedTimer FLookupFailedAt;
    std::deque<QByteArray> FAwaitingLookup;
};
