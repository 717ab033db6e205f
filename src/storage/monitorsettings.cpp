/*
 * Maps the three resource sections of the monitor settings onto TThresholds through a table of
 * pointers to members, so loading and saving walk the same sections and keys. Each section holds
 * Monitor, Medium and High.
 */
#include "storage/monitorsettings.h"

#include "storage/inifile.h"

#include <algorithm>

namespace {

// One section name and the three members its keys fill.
struct TResourceKeys {
    const char16_t *Section;
    bool TThresholds::*Check;
    int TThresholds::*Medium;
    int TThresholds::*High;
};

// Read and written in this order.
const TResourceKeys Resources[] = {
    {u"Disk", &TThresholds::DiskCheck, &TThresholds::DiskMTrack, &TThresholds::DiskHTrack},
    {u"Memory", &TThresholds::MemoryCheck, &TThresholds::MemoryMTrack, &TThresholds::MemoryHTrack},
    {u"Processor", &TThresholds::ProcessorCheck, &TThresholds::ProcessorMTrack, &TThresholds::ProcessorHTrack},
};

} // namespace

TThresholds LoadMonitorSettings(TIniFile &ini)
{
    TThresholds t;
    for (const TResourceKeys &r : Resources) {
        const QString section = QString::fromUtf16(r.Section);
        t.*r.Check = ini.ReadBool(section, QStringLiteral("Monitor"), false);
        // The struct's own default is the fallback, and the result is clamped, e.g. High=150 gives
        // 100 and Medium=-5 gives 0.
        t.*r.Medium = std::clamp(ini.ReadInteger(section, QStringLiteral("Medium"), t.*r.Medium), 0, 100);
        t.*r.High = std::clamp(ini.ReadInteger(section, QStringLiteral("High"), t.*r.High), 0, 100);
    }
    return t;
}

void SaveMonitorSettings(TIniFile &ini, const TThresholds &t)
{
    for (const TResourceKeys &r : Resources) {
        const QString section = QString::fromUtf16(r.Section);
        // Each write follows the file's flush rule, so with auto-flush on the file is rewritten
        // nine times.
        ini.WriteBool(section, QStringLiteral("Monitor"), t.*r.Check);
        ini.WriteInteger(section, QStringLiteral("Medium"), t.*r.Medium);
        ini.WriteInteger(section, QStringLiteral("High"), t.*r.High);
    }
}
