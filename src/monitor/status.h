#pragma once

#include "clients/client.h"
#include "storage/monitorsettings.h"

// Resource status of a client, also the index of its coloured ball.
enum : int {
    StatusNotMonitored = -1,
    StatusNormal = 0,
    StatusMedium = 1,
    StatusHigh = 2,
    StatusNoData = 3,
};

// Level of one percentage against a medium and a high threshold: high is
// tested first, so with medium above high a value between them is normal.
int Level(int value, int medium, int high);

// Each gives -1 for a missing record or an unticked monitoring box.
int MemoryStatus(const TClient *client, const TThresholds &t);
int ProcessorStatus(const TClient *client, const TThresholds &t);
// Walks the disks from the first and stops at the first empty entry or the
// first without a percentage; no disk walked gives no data.
int DiskStatus(const TClient *client, const TThresholds &t);
// The largest of the three (no data outranks high); -1 when nothing is monitored.
int ClientStatus(const TClient *client, const TThresholds &t);
// The ball of one disk line of the details view: its level, or -1 when disks
// are not monitored. Never no data.
int DiskLineStatus(const TDisk &disk, const TThresholds &t);
