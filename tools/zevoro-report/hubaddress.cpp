/*
 * Turns the hub's host text and port into an IPv4 socket address, either by parsing a dotted
 * address or through getaddrinfo. It also formats such an address back as host:port for messages.
 * The address is zeroed and given its family and port before the host is looked at, so both are
 * set even on failure.
 */
#include "hubaddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

bool ResolveHub(const QString &host, uint16_t port, sockaddr_in *address, QString *error)
{
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    const QByteArray name = host.toUtf8();
    bool numeric = !host.isEmpty();
    for (const QChar c : host)
        numeric = numeric && (c.isDigit() || c == u'.');
    if (numeric) {
        if (inet_pton(AF_INET, name.constData(), &address->sin_addr) == 1)
            return true;
        *error = u"bad IPv4 address '%1'"_s.arg(host);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        // These codes, or a success with no result, are reported as an unknown host; any other
        // failure carries the resolver's own message.
        if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY || rc == EAI_FAIL || !found)
            *error = u"unknown host '%1'"_s.arg(host);
        else
            *error = u"cannot look up host '%1': %2"_s.arg(host, QString::fromLocal8Bit(gai_strerror(rc)));
        if (found)
            freeaddrinfo(found);
        return false;
    }
    // Only the first IPv4 result is used.
    address->sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

QString AddressText(const sockaddr_in &address)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    // The port is turned back to host byte order for display.
    return u"%1:%2"_s.arg(QLatin1StringView(text)).arg(ntohs(address.sin_port));
}
