#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// One clock reading: the instant and the zone offset of the clock that read it.
struct TReportTime {
    int64_t UtcSecs = 0;     // seconds since 1970-01-01T00:00:00Z
    int ZoneMinutes = 0;     // offset from UTC, minutes east (UTC+1 is 60)
    friend bool operator==(const TReportTime &, const TReportTime &) = default;
};

// A free amount and the total it belongs to, in megabytes.
struct TAmount {
    int64_t FreeMB = 0;
    int64_t TotalMB = 0;
    friend bool operator==(const TAmount &, const TAmount &) = default;
};

// Processor utilisation in percent.
struct TProcessorLoad {
    int Last = 0;     // over the latest sample period
    int Average = 0;  // over the last 30 seconds
    friend bool operator==(const TProcessorLoad &, const TProcessorLoad &) = default;
};

struct TReportDisk {
    char Letter = 0;         // one 8-bit character, printable, not a comma
    int64_t FreeMB = 0;
    int64_t SizeMB = 0;
    QString MountPoint;      // where it came from; shown by --print, never sent
};

// Everything a client reports about its machine. A figure that could not be
// read stays empty and is left out of the report, so the hub shows it missing.
struct TReportFigures {
    std::optional<QString> ComputerName;
    std::optional<QString> Group;
    std::optional<TReportTime> LastLogin;
    std::optional<TReportTime> LastLogout;
    std::optional<TReportTime> CurrentTime;
    std::optional<TAmount> Physical;
    std::optional<TAmount> Paging;
    std::optional<TProcessorLoad> Processor;
    QList<TReportDisk> Disks;        // at most ten are sent
    QStringList Addresses;           // dotted IPv4 texts; none: no address entry
};
