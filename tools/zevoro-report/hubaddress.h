#pragma once

#include <QString>
#include <cstdint>
#include <netinet/in.h>

// Finds the hub's IPv4 address. A text of digits and dots must be a dotted
// address and is never looked up; anything else is a host name resolved
// through the system's resolver (IPv4 only). On failure error holds a
// message for the user ("unknown host 'x'").
bool ResolveHub(const QString &host, uint16_t port, sockaddr_in *address, QString *error);

// "192.0.2.7:6000"
QString AddressText(const sockaddr_in &address);
