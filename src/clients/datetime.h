#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

// Days since 30 December 1899 as a 64-bit float; the fraction is the time of
// day (0.5 is noon). Dates before the epoch keep the time of day as a positive
// fraction below the negative day count (-1.25 is 29 December 1899, 06:00).
using TDateTime = double;

// A clock reading with the zone of the clock that made it.
struct TDateTimeZ {
    TDateTime DateTime = 0;
    int16_t TimeZone = 0; // minutes east of UTC
    bool Exists = false;

    friend bool operator==(const TDateTimeZ &, const TDateTimeZ &) = default;
};

// Calendar fields of a TDateTime.
struct TCalendarFields {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// The hub's clock. Everything that asks for "now" or the local zone goes
// through here, so tests can set and advance time without sleeping.
class TClock
{
public:
    // Milliseconds since 1970-01-01T00:00:00Z.
    static int64_t UtcMsecs();
    // Current offset of local time from UTC, minutes east (daylight saving included).
    static int ZoneOffsetMinutes();

    // Tests: freeze the clock at a UTC instant with a fixed zone offset.
    static void SetFixed(int64_t utcMsecs, int zoneOffsetMinutes);
    // These two freeze a running system clock at the present first.
    static void Advance(int64_t msecs);
    static void SetZoneOffset(int zoneOffsetMinutes);
    // Back to the system clock and zone.
    static void Reset();
};

// Current local date and time (through TClock).
TDateTime NowLocal();

// Builds a TDateTime from calendar fields; false when they are not a valid
// date (years 1 to 9999) and time of day.
bool TryEncodeDateTime(const TCalendarFields &fields, TDateTime *result);

// Splits a TDateTime into calendar fields, rounding to the millisecond first
// so that a whole-second time never comes back one second early. False for
// values outside years 1 to 9999, NaN and infinities.
bool TryDecodeDateTime(TDateTime value, TCalendarFields *fields);

// Whole days and time of day; the inverse of the splitting above.
TDateTime DateOf(TDateTime value);
TDateTime CombineDateTime(TDateTime date, TDateTime timeOfDay);

// Conversions between a TDateTime in local time and Qt's date-time types.
// An invalid date gives 0; an invalid time counts as midnight.
TDateTime DateTimeFromQt(const QDate &date, const QTime &time);
// local-time QDateTime; invalid when it cannot be split. It carries the
// fields unchanged, with the hub's current zone offset (TClock).
QDateTime DateTimeToQt(TDateTime value);

// Adds a number of milliseconds to a TDateTime.
TDateTime AddMsecs(TDateTime value, int64_t msecs);
// Milliseconds from a to b (b - a), rounded to the nearest millisecond.
int64_t MsecsBetween(TDateTime a, TDateTime b);

// The date-time text of a TDateTime on screen: the locale's short date, a
// blank, the locale's long time; the time is left out at exactly midnight.
QString DateTimeText(TDateTime value);

// A time of day in the default locale's form, without the zone name some
// locales put into their long form (the hub's clock need not be in the
// system's zone).
QString LocaleTimeText(const QTime &time, QLocale::FormatType format);
