#include "clients/datetime.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t MsecsPerDay = 86400000;
constexpr int64_t DaysFrom1899To1970 = 25569;

// Julian day of 30 December 1899, day 0 of a TDateTime.
constexpr int64_t EpochJulianDay = 2415019;

// Day numbers of 1 January 0001 and 31 December 9999.
constexpr int64_t FirstDay = -693593;
constexpr int64_t LastDay = 2958465;

// Beyond this many days from the epoch a value is far outside any calendar
// date, and the arithmetic below falls back to plain doubles so no integer
// conversion can overflow.
constexpr double DayLimit = 1e9;

// The widest offset a QTimeZone accepts.
constexpr int64_t MaxOffsetSecs = 14 * 3600;

struct TClockState {
    bool Fixed = false;
    int64_t UtcMsecs = 0;
    int ZoneOffset = 0;
};

TClockState &Clock()
{
    static TClockState state;
    return state;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days of a month of the proleptic Gregorian calendar (month 1 to 12).
int DaysInMonth(int year, int month)
{
    static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// The Julian day of a Gregorian date, by arithmetic: every report carries
// three time stamps, and this is their hot path.
int64_t GregorianJulianDay(int year, int month, int day)
{
    const int64_t y = int64_t(year) - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + 2440588; // days from 1970-01-01, then JD of that day
}

// A day count and milliseconds since midnight as one TDateTime.
TDateTime FromDayAndMsecs(int64_t day, int64_t msecOfDay)
{
    return CombineDateTime(double(day), double(msecOfDay) / double(MsecsPerDay));
}

// Milliseconds from the epoch on a straight time line, where the stored form
// keeps the time of day positive below a negative day count. Only for values
// within DayLimit.
int64_t LinearMsecs(TDateTime value)
{
    const double day = std::trunc(value);
    const double frac = std::fabs(value - day);
    return int64_t(day) * MsecsPerDay + std::llround(frac * double(MsecsPerDay));
}

TDateTime FromLinearMsecs(int64_t msecs)
{
    const int64_t day = FloorDiv(msecs, MsecsPerDay);
    return FromDayAndMsecs(day, msecs - day * MsecsPerDay);
}

bool Manageable(TDateTime value)
{
    return std::isfinite(value) && std::fabs(value) < DayLimit;
}

// The locale's time format without its zone name: the hub's local time is
// the clock's, which need not be the zone the system would name.
QString WithoutZoneName(const QString &format)
{
    QString out;
    out.reserve(format.size());
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
        } else if (!quoted && c == u't') {
            while (i + 1 < format.size() && format.at(i + 1) == u't')
                ++i;
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
        } else {
            out += c;
        }
    }
    return out.trimmed();
}

} // namespace

int64_t TClock::UtcMsecs()
{
    const TClockState &c = Clock();
    return c.Fixed ? c.UtcMsecs : QDateTime::currentMSecsSinceEpoch();
}

int TClock::ZoneOffsetMinutes()
{
    const TClockState &c = Clock();
    if (c.Fixed)
        return c.ZoneOffset;
    // Asking the system for its zone costs tens of microseconds where no TZ
    // variable is set, and every time stamp read asks. Offsets change only on
    // whole minutes, so one answer serves the rest of the minute.
    thread_local int64_t cachedMinute = std::numeric_limits<int64_t>::min();
    thread_local int cachedOffset = 0;
    const int64_t utc = QDateTime::currentMSecsSinceEpoch();
    const int64_t minute = FloorDiv(utc, 60000);
    if (minute != cachedMinute) {
        cachedOffset = QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc() / 60;
        cachedMinute = minute;
    }
    return cachedOffset;
}

void TClock::SetFixed(int64_t utcMsecs, int zoneOffsetMinutes)
{
    Clock() = TClockState{true, utcMsecs, zoneOffsetMinutes};
}

void TClock::Advance(int64_t msecs)
{
    TClockState &c = Clock();
    if (!c.Fixed) {
        // Advancing the system clock means freezing it first at the present.
        c.ZoneOffset = ZoneOffsetMinutes();
        c.UtcMsecs = QDateTime::currentMSecsSinceEpoch();
        c.Fixed = true;
    }
    c.UtcMsecs += msecs;
}

void TClock::SetZoneOffset(int zoneOffsetMinutes)
{
    TClockState &c = Clock();
    if (!c.Fixed) {
        c.UtcMsecs = QDateTime::currentMSecsSinceEpoch();
        c.Fixed = true;
    }
    c.ZoneOffset = zoneOffsetMinutes;
}

void TClock::Reset()
{
    Clock() = TClockState{};
}

TDateTime NowLocal()
{
    const int64_t local = TClock::UtcMsecs() + int64_t(TClock::ZoneOffsetMinutes()) * 60000;
    const int64_t day = FloorDiv(local, MsecsPerDay);
    return FromDayAndMsecs(day + DaysFrom1899To1970, local - day * MsecsPerDay);
}

bool TryEncodeDateTime(const TCalendarFields &f, TDateTime *result)
{
    if (f.Year < 1 || f.Year > 9999 || f.Month < 1 || f.Month > 12 || f.Day < 1)
        return false;
    if (f.Hour < 0 || f.Hour > 23 || f.Minute < 0 || f.Minute > 59 || f.Second < 0
        || f.Second > 59 || f.Millisecond < 0 || f.Millisecond > 999)
        return false;
    if (f.Day > DaysInMonth(f.Year, f.Month))
        return false;
    const int64_t day = GregorianJulianDay(f.Year, f.Month, f.Day) - EpochJulianDay;
    const int64_t msec = ((int64_t(f.Hour) * 60 + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond;
    if (result)
        *result = FromDayAndMsecs(day, msec);
    return true;
}

bool TryDecodeDateTime(TDateTime value, TCalendarFields *fields)
{
    if (!std::isfinite(value) || value < double(FirstDay - 1) || value > double(LastDay + 1))
        return false;
    int64_t day = int64_t(std::trunc(value));
    int64_t msec = std::llround(std::fabs(value - std::trunc(value)) * double(MsecsPerDay));
    if (msec >= MsecsPerDay) { // rounded up to the next midnight
        msec -= MsecsPerDay;
        ++day;
    }
    if (day < FirstDay || day > LastDay)
        return false;
    const QDate date = QDate::fromJulianDay(day + EpochJulianDay);
    if (fields) {
        fields->Year = date.year();
        fields->Month = date.month();
        fields->Day = date.day();
        fields->Hour = int(msec / 3600000);
        fields->Minute = int(msec / 60000 % 60);
        fields->Second = int(msec / 1000 % 60);
        fields->Millisecond = int(msec % 1000);
    }
    return true;
}

QString LocaleTimeText(const QTime &time, QLocale::FormatType format)
{
    const QLocale locale;
    return locale.toString(time, WithoutZoneName(locale.timeFormat(format)));
}

TDateTime DateOf(TDateTime value)
{
    return std::trunc(value);
}

TDateTime CombineDateTime(TDateTime date, TDateTime timeOfDay)
{
    return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

TDateTime DateTimeFromQt(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return 0;
    const int64_t msec = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return FromDayAndMsecs(date.toJulianDay() - EpochJulianDay, msec);
}

QDateTime DateTimeToQt(TDateTime value)
{
    TCalendarFields f;
    if (!TryDecodeDateTime(value, &f))
        return {};
    // The hub's zone offset keeps the wall-clock fields exactly as stored; a
    // system zone could move a time that falls into a daylight-saving gap.
    const int64_t offset = std::clamp<int64_t>(int64_t(TClock::ZoneOffsetMinutes()) * 60, -MaxOffsetSecs, MaxOffsetSecs);
    return QDateTime(QDate(f.Year, f.Month, f.Day), QTime(f.Hour, f.Minute, f.Second, f.Millisecond),
                     QTimeZone(int(offset)));
}

TDateTime AddMsecs(TDateTime value, int64_t msecs)
{
    if (!Manageable(value))
        return value + double(msecs) / double(MsecsPerDay);
    int64_t sum = 0;
    if (__builtin_add_overflow(LinearMsecs(value), msecs, &sum))
        return value + double(msecs) / double(MsecsPerDay);
    return FromLinearMsecs(sum);
}

int64_t MsecsBetween(TDateTime a, TDateTime b)
{
    if (Manageable(a) && Manageable(b))
        return LinearMsecs(b) - LinearMsecs(a);
    const double d = (b - a) * double(MsecsPerDay);
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return std::llround(d);
}

QString DateTimeText(TDateTime value)
{
    TCalendarFields f;
    if (!TryDecodeDateTime(value, &f))
        return {};
    const QLocale locale;
    QString text = locale.toString(QDate(f.Year, f.Month, f.Day), QLocale::ShortFormat);
    if (f.Hour != 0 || f.Minute != 0 || f.Second != 0 || f.Millisecond != 0) {
        text += u' ';
        text += LocaleTimeText(QTime(f.Hour, f.Minute, f.Second), QLocale::LongFormat);
    }
    return text;
}
