#pragma once

#include "link/lancom.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUdpSocket>
#include <memory>

// What a link's receive event delivered.
struct TArrival {
    uint16_t Fun = 0;
    QByteArray Data;
    QString FromIp;
};

// Address sources that do not depend on the machine's network.
inline TLocalAddressSource FixedAddresses(const QStringList &list)
{
    return [list] { return list; };
}

// A started link on 127.0.0.1: receives on a free port, sends from 127.0.0.1
// to destPort (none when 0), and records every arrival into *arrivals.
inline std::unique_ptr<cLANcom> LoopbackLink(QList<TArrival> *arrivals, uint16_t destPort = 0)
{
    auto link =
        std::make_unique<cLANcom>(FixedAddresses({QStringLiteral("127.0.0.1"), QStringLiteral("192.0.2.1")}));
    link->InterfAddr = QStringLiteral("127.0.0.1");
    link->RecvPort = QStringLiteral("0");
    if (destPort != 0) {
        link->ServerAddr = QStringLiteral("127.0.0.1");
        link->SendPort = QString::number(destPort);
    }
    if (arrivals)
        link->SetOnDataReceived([arrivals](uint16_t Fun, const QByteArray &Data, const QString &FromIp) {
            arrivals->append(TArrival{Fun, Data, FromIp});
        });
    if (link->Start(true) != 0)
        return nullptr;
    return link;
}

// Sends raw bytes from a plain socket to 127.0.0.1:port.
inline void SendRaw(QUdpSocket &socket, const QByteArray &bytes, uint16_t port)
{
    socket.writeDatagram(bytes, QHostAddress::LocalHost, port);
}
