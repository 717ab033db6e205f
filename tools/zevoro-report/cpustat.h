#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>

// Processor time of all processors together, in clock ticks since boot.
struct TCpuTimes {
    uint64_t Busy = 0;   // user, nice, system, irq, softirq, steal
    uint64_t Total = 0;  // Busy + idle + iowait
};

// Reads the "cpu" line of /proc/stat; empty when it is missing or has fewer
// than the four classic fields (user nice system idle).
std::optional<TCpuTimes> ParseCpuStat(const QByteArray &text);
std::optional<TCpuTimes> ReadCpuStat(const QString &path = QStringLiteral("/proc/stat"));

// Utilisation in percent between two readings, rounded; empty when no
// processor time passed between them (or the counters went backwards).
std::optional<int> Utilisation(const TCpuTimes &from, const TCpuTimes &to);

// Keeps the readings of the last 30 seconds. Last() is the utilisation
// since the reading before the newest; Average() the utilisation since the
// oldest reading that is at most 33 seconds old, so a reading taken every
// 10 s (with some delay) still spans the full 30 seconds.
class TCpuSampler
{
public:
    static constexpr int64_t WindowMsecs = 30000;
    static constexpr int64_t SlackMsecs = 3000;

    void Add(int64_t monotonicMsecs, const TCpuTimes &times);
    std::optional<int> Last() const;
    std::optional<int> Average() const;
    size_t Count() const { return FSamples.size(); }

private:
    struct TSample {
        int64_t Msecs;
        TCpuTimes Times;
    };
    std::deque<TSample> FSamples;
};
