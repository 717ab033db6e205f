#include "link/forwarder.h"

#include "link/lancom.h"

TForwarder::TForwarder(QObject *parent) : QObject(parent) {}

void TForwarder::HandOver(uint16_t Fun, const QByteArray &Data)
{
    if (FQueue.size() >= size_t(MaxPending)) {
        FQueue.pop_front();
        ++FDropped;
    }
    FQueue.push_back(TForwBlock{Fun, Data});
    Post();
}

void TForwarder::Reset()
{
    FQueue.clear();
}

void TForwarder::Post()
{
    if (FPosted)
        return;
    FPosted = true;
    QMetaObject::invokeMethod(this, &TForwarder::SendPending, Qt::QueuedConnection);
}

void TForwarder::SendPending()
{
    FPosted = false;
    // The system stopped meanwhile: what waited is not sent, now or after a restart.
    if (!FLink || !FLink->IsStarted()) {
        FQueue.clear();
        return;
    }
    for (int sent = 0; sent < SendsPerTurn && !FQueue.empty(); ++sent) {
        const TForwBlock block = std::move(FQueue.front());
        FQueue.pop_front();
        FLink->SendData(block.Fun, block.Data); // a failed send is not reported
    }
    if (!FQueue.empty())
        Post();
}
