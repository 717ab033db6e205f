#pragma once

#include "cpustat.h"
#include "reportfigures.h"

// The figures of this machine now. The processor figures come from the
// sampler, which the caller feeds; everything else is read here. A figure
// that cannot be read is left empty.
TReportFigures CollectFigures(const std::optional<QString> &group, const TCpuSampler &cpu);

// The clock reading of an instant with the local zone's offset at that instant.
TReportTime LocalReportTime(int64_t utcSecs);
