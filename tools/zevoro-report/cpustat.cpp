/*
 * Turns the summed "cpu" line of /proc/stat into busy and total tick counts and computes the busy
 * percentage between two readings. It also keeps a short, timed history of readings, so both the
 * load of the latest period and the load over about the last thirty seconds can be given. The
 * sampler holds only what Add is given; the caller decides when to read.
 */
#include "cpustat.h"

#include "procfile.h"

#include <QList>
#include <algorithm>
#include <cmath>

std::optional<TCpuTimes> ParseCpuStat(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("cpu "))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        // cpu user nice system idle iowait irq softirq steal guest guest_nice;
        // guest time is already counted in user and nice.
        uint64_t v[8] = {};
        // Counts the fields after "cpu", capped at eight so guest and guest_nice are never added
        // twice. Fields missing beyond the fourth stay zero.
        const qsizetype n = std::min<qsizetype>(words.size() - 1, 8);
        if (n < 4)
            return std::nullopt;
        for (qsizetype i = 0; i < n; ++i) {
            bool ok = false;
            v[i] = words.at(i + 1).toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        TCpuTimes t;
        // Busy is user, nice, system, irq, softirq and steal; idle and iowait are added only to
        // Total. For "cpu 100 0 50 800 50 0 0 0", Busy is 150 and Total is 1000.
        t.Busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        t.Total = t.Busy + v[3] + v[4];
        return t;
    }
    return std::nullopt;
}

std::optional<TCpuTimes> ReadCpuStat(const QString &path)
{
    const std::optional<QByteArray> text = ReadProcFile(path);
    return text ? ParseCpuStat(*text) : std::nullopt;
}

std::optional<int> Utilisation(const TCpuTimes &from, const TCpuTimes &to)
{
    // Total must grow strictly, so the division below never divides by zero.
    if (to.Total <= from.Total || to.Busy < from.Busy)
        return std::nullopt;
    const double busy = double(to.Busy - from.Busy);
    const double total = double(to.Total - from.Total);
    // From 150/1000 to 400/2000, the busy share is 250 of 1000 ticks, which gives 25.
    const double percent = std::nearbyint(100.0 * busy / total);
    return int(std::clamp(percent, 0.0, 100.0));
}

void TCpuSampler::Add(int64_t monotonicMsecs, const TCpuTimes &times)
{
    FSamples.push_back({monotonicMsecs, times});
    // Always keeps at least two samples. It drops samples from the front while they are more than
    // 33 s older than the one just added.
    while (FSamples.size() > 2 && monotonicMsecs - FSamples.front().Msecs > WindowMsecs + SlackMsecs)
        FSamples.pop_front();
}

std::optional<int> TCpuSampler::Last() const
{
    if (FSamples.size() < 2)
        return std::nullopt;
    return Utilisation(FSamples[FSamples.size() - 2].Times, FSamples.back().Times);
}

std::optional<int> TCpuSampler::Average() const
{
    if (FSamples.size() < 2)
        return std::nullopt;
    const TSample &newest = FSamples.back();
    for (const TSample &s : FSamples) {
        // Samples are in the order they were added, so the first one within 33 s of the newest is
        // the oldest reading in the window.
        if (newest.Msecs - s.Msecs <= WindowMsecs + SlackMsecs && &s != &newest)
            return Utilisation(s.Times, newest.Times);
    }
    // Readings further apart than the window: the latest period stands for it.
    return Last();
}
