#pragma once

#include <QString>
#include <cstdint>

// An amount in megabytes as the details view shows it: below 1000 (negative
// values too) "512MB"; from 1000 on gigabytes with one decimal and the user's
// decimal separator, "1.5GB".
QString SizeText(int64_t mb);
