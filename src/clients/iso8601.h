#pragma once

#include "clients/datetime.h"

#include <QByteArrayView>

// Offset of the hub's local time from UTC, minutes east, now.
int16_t LocalZoneOffset();

// Reads an ISO 8601 time stamp as client services write it. Total: any text
// gives a result; a time stamp is present only when a valid time part was read.
TDateTimeZ ParseIso8601(const QString &text);
// The same for a text of 8-bit characters (Latin-1), as reports carry them;
// an absent time stamp takes now and zoneOffset (NowLocal(), LocalZoneOffset()).
// Allocates nothing for texts up to 64 characters.
TDateTimeZ ParseIso8601(QByteArrayView latin1, TDateTime now, int16_t zoneOffset);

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
