#include "clients/client.h"

#include <cmath>
#include <limits>

int16_t PercentUsed(int64_t total, int64_t free)
{
    if (total <= 0 || free < 0)
        return -1; // not reported, or a total of 0 that cannot be divided by
    // Both are 0 or more, so the difference is exact in 64 bits.
    const double percent = double(total - free) / double(total) * 100.0;
    // The default rounding mode sends a half to the even neighbour.
    const double rounded = std::nearbyint(percent);
    if (rounded < std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return int16_t(rounded);
}

void DerivePercentages(TClient &client)
{
    client.Memory.PhysicalVal = PercentUsed(client.Memory.PhysicalTotal, client.Memory.PhysicalAvail);
    client.Memory.PagingVal = PercentUsed(client.Memory.PagingTotal, client.Memory.PagingAvail);
    for (TDisk &disk : client.Disks)
        disk.Val = PercentUsed(disk.Size, disk.Free);
}

void CopyClient(const TClient &from, TClient &to)
{
    if (&from != &to)
        to = from; // every field; the derived ones are recomputed below
    DerivePercentages(to);
}
