#pragma once

class TIniFile;

// The thresholds of the resource monitor: for memory, processor and disks a
// monitoring switch and a medium and a high percentage (0 to 100).
struct TThresholds {
    bool DiskCheck = false;
    int DiskMTrack = 70;
    int DiskHTrack = 90;
    bool MemoryCheck = false;
    int MemoryMTrack = 70;
    int MemoryHTrack = 90;
    bool ProcessorCheck = false;
    int ProcessorMTrack = 80;
    int ProcessorHTrack = 90;

    friend bool operator==(const TThresholds &, const TThresholds &) = default;
};

// Reads monitor.ini; missing or unreadable values take the defaults above and
// percentages outside 0 to 100 take the nearest end.
TThresholds LoadMonitorSettings(TIniFile &ini);
// Writes all nine keys; throws TIniWriteError when refused (the keys already
// written stay).
void SaveMonitorSettings(TIniFile &ini, const TThresholds &t);
