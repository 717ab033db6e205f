#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>

class cLANcom;

// One received datagram waiting to be passed on to the forwarding hub.
struct TForwBlock {
    uint16_t Fun = 0;
    QByteArray Data;
};

// Passes received datagrams on to another hub through the link: each one
// exactly once, in arrival order, framed anew by the link. Sends happen from
// the event loop, never inside the receive handler that hands a datagram over.
class TForwarder : public QObject
{
    Q_OBJECT

  public:
    // Pending datagrams beyond this drop the oldest (counted by Dropped()).
    static constexpr int MaxPending = 10000;
    // Sends per event-loop turn, so a long queue does not hold up everything else.
    static constexpr int SendsPerTurn = 64;

    explicit TForwarder(QObject *parent = nullptr);

    // The link to send through; nothing is sent unless it exists and is started.
    void SetLink(cLANcom *Link) { FLink = Link; }
    // Records the datagram and schedules its send.
    void HandOver(uint16_t Fun, const QByteArray &Data);
    // Forgets every pending datagram ("Activate" clicked).
    void Reset();

    int Pending() const { return int(FQueue.size()); }
    quint64 Dropped() const { return FDropped; }

  private:
    void Post();
    void SendPending();

    QPointer<cLANcom> FLink;
    std::deque<TForwBlock> FQueue;
    quint64 FDropped = 0;
    bool FPosted = false;
};
