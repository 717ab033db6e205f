#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The senders the hub accepts datagrams from: IPv4 addresses and CIDR ranges.
// The protocol carries no authentication, so this is the administrator's way
// to keep other hosts from creating or overwriting clients. Empty accepts all.
class TSenderFilter
{
public:
    // Reads a comma-separated list such as "192.0.2.7, 198.51.100.0/24".
    // False when an entry is not an address or range; *badEntry then holds
    // the first such. The good entries apply all the same, and a list with a
    // bad entry never accepts everyone: a mistyped list must not open the hub.
    bool SetRules(const QString &list, QString *badEntry = nullptr);
    bool AcceptsAll() const { return FRanges.empty() && !FClosed; }
    bool Accepts(uint32_t ipv4) const;
    bool Accepts(const QString &dottedIpv4) const;

private:
    struct TRange {
        uint32_t Net;
        uint32_t Mask;
    };
    std::vector<TRange> FRanges;
    bool FClosed = false; // a list was given but none of it was usable
};

// Reads a dotted-decimal IPv4 address strictly (four fields 0-255, digits only).
bool ParseIPv4(QStringView text, uint32_t *address);
