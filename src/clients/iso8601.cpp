/*
 * Reads ISO 8601 time stamps into TDateTimeZ values, writes them back, and renders them for
 * display or converts them to the hub's local time. Both ParseIso8601 overloads turn ASCII
 * capitals into small letters and pass the text to ParseLowered. ParseLowered starts from a result
 * seeded with "now" and the local offset, so any text that fails part-way returns a stamp marked
 * absent. FormatIso8601 writes fixed-width digits into a stack buffer. DisplayText combines locale
 * text with ZoneText.
 */
#include "clients/iso8601.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// Reads a non-empty run of ASCII digits. Blanks, signs and any other
// character make it no number. The value saturates at a bound above every
// valid field, so a long run of digits cannot overflow.
bool ReadNumber(QStringView text, int *value)
{
    // A value above Cap stays at Cap. Since n is at most 1000000 before each step, n * 10 + 9 fits
    // an int, and "99999999" reads as 1000000, which no calendar field accepts.
    constexpr int Cap = 1000000;
    if (text.isEmpty())
        return false;
    int n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        n = std::min(Cap, n * 10 + (c.unicode() - u'0'));
    }
    *value = n;
    return true;
}

// "yyyy-mm-dd": three numbers separated by "-".
bool ReadDate(QStringView text, TCalendarFields *f)
{
    const qsizetype first = text.indexOf(u'-');
    if (first < 0)
        return false;
    const qsizetype second = text.indexOf(u'-', first + 1);
    if (second < 0)
        return false;
    // The year runs up to the first "-", so a leading sign leaves it empty and it fails. A third
    // "-" falls into the day part, which then fails.
    return ReadNumber(text.first(first), &f->Year)
        && ReadNumber(text.sliced(first + 1, second - first - 1), &f->Month)
        && ReadNumber(text.sliced(second + 1), &f->Day);
}

// "hh[:mm[:ss[.fff]]]", the digits after the point a whole number of milliseconds.
bool ReadTime(QStringView text, TCalendarFields *f)
{
    QStringView rest = text;
    auto take = [&rest](QChar separator) {
        const qsizetype at = rest.indexOf(separator);
        const QStringView head = at < 0 ? rest : rest.first(at);
        rest = at < 0 ? QStringView() : rest.sliced(at + 1);
        return std::pair{head, at >= 0};
    };
    f->Hour = f->Minute = f->Second = f->Millisecond = 0;

    auto [hours, more] = take(u':');
    if (!ReadNumber(hours, &f->Hour))
        return false;
    if (!more)
        return true;
    auto [minutes, more2] = take(u':');
    if (!ReadNumber(minutes, &f->Minute))
        return false;
    if (!more2)
        return true;
    auto [seconds, more3] = take(u'.');
    if (!ReadNumber(seconds, &f->Second))
        return false;
    // The digits after the point are a count, not a fraction: "30.5" gives 5 milliseconds, not
    // 500.
    return !more3 || ReadNumber(rest, &f->Millisecond);
}

} // namespace

int16_t LocalZoneOffset()
{
    return int16_t(std::clamp<int>(TClock::ZoneOffsetMinutes(), std::numeric_limits<int16_t>::min(),
                                   std::numeric_limits<int16_t>::max()));
}

namespace {

// Reads a text already in small letters into result, which holds the value of
// an absent time stamp on entry.
TDateTimeZ ParseLowered(QStringView lower, TDateTimeZ result);

} // namespace

TDateTimeZ ParseIso8601(const QString &text)
{
    TDateTimeZ result{NowLocal(), LocalZoneOffset(), false};
    if (text.isEmpty())
        return result;

    QString lower = text;
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return ParseLowered(lower, result);
}

TDateTimeZ ParseIso8601(QByteArrayView latin1, TDateTime now, int16_t zoneOffset)
{
    const TDateTimeZ absent{now, zoneOffset, false};
    if (latin1.isEmpty())
        return absent;
    // Time stamps are short: read them from the stack, without allocating.
    char16_t buffer[64];
    // Texts longer than the buffer take the allocating path. In both paths a byte of 0x80 or above
    // keeps its value, which is its Latin-1 meaning.
    if (latin1.size() > qsizetype(std::size(buffer))) {
        QString lower = QString::fromLatin1(latin1);
        for (QChar &c : lower) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return ParseLowered(lower, absent);
    }
    for (qsizetype i = 0; i < latin1.size(); ++i) {
        const auto c = static_cast<unsigned char>(latin1[i]);
        buffer[i] = char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return ParseLowered(QStringView(buffer, latin1.size()), absent);
}

namespace {

TDateTimeZ ParseLowered(QStringView lower, TDateTimeZ result)
{
    // The first 't' splits the date from the time. A date-only text sets DateTime to that day at
    // midnight but leaves Exists false. With an empty date part, the present date is kept.
    const qsizetype t = lower.indexOf(u't');
    const QStringView datePart = t < 0 ? lower : lower.first(t);
    const QStringView rest = t < 0 ? QStringView() : lower.sliced(t + 1);

    if (!datePart.isEmpty()) {
        TCalendarFields date;
        if (!ReadDate(datePart, &date) || !TryEncodeDateTime(date, &result.DateTime))
            return result;
    }
    if (rest.isEmpty())
        return result;

    // The zone starts at the first 'z', else the first '+', else the first '-'. A valid time part
    // contains none of these, so the one found marks the suffix.
    qsizetype zoneAt = rest.indexOf(u'z');
    if (zoneAt < 0)
        zoneAt = rest.indexOf(u'+');
    if (zoneAt < 0)
        zoneAt = rest.indexOf(u'-');
    const QStringView timePart = zoneAt < 0 ? rest : rest.first(zoneAt);
    const QStringView zone = zoneAt < 0 ? QStringView() : rest.sliced(zoneAt);

    // The fields are checked on any valid day; only the time of day is used.
    TCalendarFields time{2000, 1, 1};
    if (!ReadTime(timePart, &time) || !TryEncodeDateTime(time, nullptr))
        return result;
    // For example, 10:20:30.000 gives 37230000 ms, which is 0.4309 of a day, added to the
    // whole-day part read above.
    const int msecOfDay = ((time.Hour * 60 + time.Minute) * 60 + time.Second) * 1000 + time.Millisecond;
    result.DateTime = CombineDateTime(DateOf(result.DateTime), msecOfDay / 86400000.0);

    // Only a six-character "+hh:mm" or "-hh:mm" sets an offset, and the character at index 3 is
    // not checked; "-05:30" gives -330. Any other zone except "z" keeps the seeded local offset,
    // yet the stamp still counts as present.
    if (zone.size() == 6) {
        int hours = 0, minutes = 0;
        if (!ReadNumber(zone.sliced(1, 2), &hours) || !ReadNumber(zone.sliced(4, 2), &minutes))
            return result;
        const int offset = hours * 60 + minutes; // at most 99 * 60 + 99
        result.TimeZone = int16_t(zone.front() == u'-' ? -offset : offset);
    } else if (zone == u"z") {
        result.TimeZone = 0;
    }
    result.Exists = true;
    return result;
}

} // namespace

namespace {

char16_t *PutDigits(char16_t *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

} // namespace

QString FormatIso8601(const TDateTimeZ &t)
{
    if (!t.Exists)
        return {};
    TCalendarFields f;
    if (!TryDecodeDateTime(t.DateTime, &f))
        return {};
    // "yyyy-mm-ddThh:mm:ss" and "Z" or "+hh:mm": written by hand, as the
    // client store writes three of these for every client it saves.
    char16_t text[32];
    // The longest text is 19 characters plus a sign, three hour digits, a colon and two minute
    // digits, 26 in all, within the buffer of 32.
    char16_t *p = PutDigits(text, f.Year, 4);
    *p++ = u'-';
    p = PutDigits(p, f.Month, 2);
    *p++ = u'-';
    p = PutDigits(p, f.Day, 2);
    *p++ = u'T';
    p = PutDigits(p, f.Hour, 2);
    *p++ = u':';
    p = PutDigits(p, f.Minute, 2);
    *p++ = u':';
    p = PutDigits(p, f.Second, 2);
    if (t.TimeZone == 0) {
        *p++ = u'Z';
    } else {
        // The int cast lets the absolute value of -32768 be taken without overflow. For example, a
        // TimeZone of -90 gives "-01:30".
        const int zone = std::abs(int(t.TimeZone));
        *p++ = t.TimeZone > 0 ? u'+' : u'-';
        // Hours beyond two digits are written whole (the offset is at most 32767 minutes).
        const int hours = zone / 60;
        p = PutDigits(p, hours, hours >= 100 ? 3 : 2);
        *p++ = u':';
        p = PutDigits(p, zone % 60, 2);
    }
    return QString(reinterpret_cast<const QChar *>(text), p - text);
}

QString ZoneText(int offsetMinutes)
{
    QString text = QStringLiteral("GMT");
    if (offsetMinutes == 0)
        return text;
    // The value is widened first so that the most negative int has a positive counterpart. For
    // example, 345 gives "GMT+5:45" and -120 gives "GMT-2".
    const long long offset = std::llabs(static_cast<long long>(offsetMinutes));
    const char sign = offsetMinutes > 0 ? '+' : '-';
    if (offset % 60 != 0)
        text += QString::asprintf("%c%lld:%02lld", sign, offset / 60, offset % 60);
    else
        text += QString::asprintf("%c%lld", sign, offset / 60);
    return text;
}

QString DisplayText(const TDateTimeZ &t, bool withZone)
{
    if (!t.Exists)
        return {};
    TCalendarFields f;
    if (!TryDecodeDateTime(t.DateTime, &f))
        return {};
    QString text = QLocale().toString(QDate(f.Year, f.Month, f.Day), QLocale::ShortFormat);
    text += u' ';
    text += LocaleTimeText(QTime(f.Hour, f.Minute, f.Second), QLocale::ShortFormat);
    if (withZone) {
        text += u' ';
        text += ZoneText(t.TimeZone);
    }
    return text;
}

TDateTime ToLocalTime(const TDateTimeZ &t)
{
    if (!t.Exists)
        return NowLocal();
    // For example, a stamp at +05:45 (345) read on a hub at +01:00 (60) moves by 60 - 345 = -285
    // minutes.
    const int64_t minutes = int64_t(LocalZoneOffset()) - t.TimeZone;
    return AddMsecs(t.DateTime, minutes * 60000);
}
