#pragma once

#include "clients/datetime.h"

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

// Memory figures of a client, in megabytes as the client reports them; -1 when
// not reported. The two percentages are derived (see CopyClient).
struct TMemory {
    int64_t PhysicalAvail = -1;
    int64_t PhysicalTotal = -1;
    int16_t PhysicalVal = -1; // used physical memory in percent
    int64_t PagingAvail = -1;
    int64_t PagingTotal = -1;
    int16_t PagingVal = -1; // used paging file in percent

    friend bool operator==(const TMemory &, const TMemory &) = default;
};

// The client's session time stamps, each with the zone of the client's clock.
struct TSession {
    TDateTimeZ LastLogout;
    TDateTimeZ LastLogin;
    TDateTimeZ CurrentTime;

    friend bool operator==(const TSession &, const TSession &) = default;
};

// One disk of a client, in megabytes. Letter 0 marks an empty entry.
struct TDisk {
    QChar Letter;
    int64_t Size = -1;
    int64_t Free = -1;
    int16_t Val = -1; // used space in percent, derived

    friend bool operator==(const TDisk &, const TDisk &) = default;
};

inline constexpr int MaxDisks = 10;

// Liveness of a client (the Alive byte).
enum : uint8_t {
    AliveTimedOut = 0,
    AliveOnline = 1,
    AliveSettled = 2,
    AliveWarning = 3,
};

// One monitored computer, identified by Name and Group (compared exactly).
struct TClient {
    QString Name;
    QString Group;
    uint8_t Alive = AliveTimedOut;
    TDateTime LastSeen = 0;
    TDateTime FirstSeen = 0;
    int32_t PaketSize = -1; // data bytes of the last report
    QString ClientIp;       // sender of the last report, dotted IPv4
    QString LocalIpList;    // the report's address list as sent
    TMemory Memory;
    TSession Session;
    int32_t ProcessorLst = -1;
    int32_t ProcessorAvr = -1;
    std::array<TDisk, MaxDisks> Disks;

    friend bool operator==(const TClient &, const TClient &) = default;
};

// Used share of total in percent: (total - free) / total * 100, rounded half
// to even. -1 when either figure is missing (below 0) or total is 0; a result
// outside 16 bits is clamped to -32768 or 32767. Never fails.
int16_t PercentUsed(int64_t total, int64_t free);

// Copies every reported field of from into to and derives PhysicalVal,
// PagingVal and every disk's Val from the copied figures; whatever from holds
// in the derived fields is ignored. from and to may be the same record.
void CopyClient(const TClient &from, TClient &to);

// Recomputes the derived percentages of a record in place.
void DerivePercentages(TClient &client);
