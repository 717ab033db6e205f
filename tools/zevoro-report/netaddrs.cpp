/*
 * Collects the distinct IPv4 addresses of interfaces that are up and not loopback, as dotted
 * texts, in the order Qt lists interfaces and their address entries.
 */
#include "netaddrs.h"

#include <QNetworkInterface>

QStringList LocalIPv4Addresses()
{
    QStringList list;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            // Loopback is screened at both the interface and the address level. The contains check
            // keeps an address that two interfaces share only once.
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !list.contains(a.toString()))
                list.append(a.toString());
        }
    }
    return list;
}
