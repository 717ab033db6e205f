#pragma once

#include "reportfigures.h"

#include <QByteArray>

struct TMemoryFigures {
    std::optional<TAmount> Physical;  // free = MemAvailable (or MemFree + Buffers + Cached), total = MemTotal
    std::optional<TAmount> Paging;    // SwapFree, SwapTotal
};

// Reads the text of /proc/meminfo; kB become whole MB (rounded down). A pair
// with either value missing or unreadable is left empty.
TMemoryFigures ParseMeminfo(const QByteArray &text);

TMemoryFigures ReadMeminfo(const QString &path = QStringLiteral("/proc/meminfo"));
