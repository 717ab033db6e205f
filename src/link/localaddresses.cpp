/*
 * Lists every IPv4 address on the host's interfaces that are up, as dotted-decimal text in the
 * order Qt reports them.
 */
#include "link/localaddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

QStringList InterfaceIPv4Addresses()
{
    QStringList out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        // Down interfaces are skipped, so their configured addresses never appear.
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol)
                out.append(ip.toString());
        }
    }
    return out;
}
