#pragma once

#include <QStringList>
#include <functional>

// Where the link learns the host's own IPv4 addresses, as dotted-decimal texts.
// Injectable so that the link's start can be tried against any host.
using TLocalAddressSource = std::function<QStringList()>;

// The IPv4 addresses of the host's interfaces, in interface order (loopback
// included). Not from resolving the host name: Debian maps that to 127.0.1.1.
QStringList InterfaceIPv4Addresses();
