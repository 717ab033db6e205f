#pragma once

#include "clients/datetime.h"

// Offset of the hub's local time from UTC, minutes east, now.
int16_t LocalZoneOffset();

// Reads an ISO 8601 time stamp as client services write it. Total: any text
// gives a result; a time stamp is present only when a valid time part was read.
TDateTimeZ ParseIso8601(const QString &text);

// "2015-01-05T10:20:30Z", "...+05:45", "...-01:30"; empty for an absent time
// stamp or one that cannot be split into calendar fields.
QString FormatIso8601(const TDateTimeZ &t);

// "GMT", "GMT+1", "GMT-5:30".
QString ZoneText(int offsetMinutes);

// The clock reading in the user's short date and short time, optionally with
// the zone text; empty when absent.
QString DisplayText(const TDateTimeZ &t, bool withZone);

// The time stamp in the hub's local time (current offset); now when absent.
TDateTime ToLocalTime(const TDateTimeZ &t);
