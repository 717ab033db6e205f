/*
 * Turns a client's memory, processor and disk percentages into ball indexes against the
 * thresholds, with the client's overall status as the largest of the three; -1 means not monitored
 * and 3 no data.
 */
#include "monitor/status.h"

#include <algorithm>

int Level(int value, int medium, int high)
{
    if (value >= high)
        return StatusHigh;
    if (value >= medium)
        return StatusMedium;
    return StatusNormal;
}

namespace {

int PercentStatus(const TClient *client, bool check, int value, int medium, int high)
{
    if (!client || !check)
        return StatusNotMonitored;
    if (value < 0)
        return StatusNoData;
    return Level(value, medium, high);
}

} // namespace

int MemoryStatus(const TClient *client, const TThresholds &t)
{
    return PercentStatus(client, t.MemoryCheck, client ? client->Memory.PhysicalVal : -1, t.MemoryMTrack,
                         t.MemoryHTrack);
}

int ProcessorStatus(const TClient *client, const TThresholds &t)
{
    return PercentStatus(client, t.ProcessorCheck, client ? client->ProcessorAvr : -1, t.ProcessorMTrack,
                         t.ProcessorHTrack);
}

int DiskStatus(const TClient *client, const TThresholds &t)
{
    if (!client || !t.DiskCheck)
        return StatusNotMonitored;
    int worst = StatusNoData; // no disk walked
    bool walked = false;
    for (const TDisk &disk : client->Disks) {
        if (disk.Letter.isNull() || disk.Val < 0)
            break;
        const int level = Level(disk.Val, t.DiskMTrack, t.DiskHTrack);
        // The first disk replaces the no-data start instead of being compared with it, since no
        // data (3) would beat every level; e.g. disks at 50 and 95 with thresholds 70 and 90 give
        // max(normal, high) = high.
        worst = walked ? std::max(worst, level) : level;
        walked = true;
    }
    return worst;
}

int ClientStatus(const TClient *client, const TThresholds &t)
{
    if (!client)
        return StatusNotMonitored;
    if (!t.DiskCheck && !t.MemoryCheck && !t.ProcessorCheck)
        return StatusNotMonitored;
    // -1 from an unmonitored resource loses to any other result.
    return std::max({DiskStatus(client, t), MemoryStatus(client, t), ProcessorStatus(client, t)});
}

int DiskLineStatus(const TDisk &disk, const TThresholds &t)
{
    if (!t.DiskCheck)
        return StatusNotMonitored;
    return Level(disk.Val, t.DiskMTrack, t.DiskHTrack);
}
