/*
 * Drives the ISO 8601 helpers through table-driven Qt tests: ParseIso8601 turns text into a
 * TDateTimeZ, FormatIso8601 writes one back, and ZoneText, DisplayText and ToLocalTime render or
 * convert stored stamps. Every test runs against a fixed clock that init sets and cleanup undoes,
 * so rows that fall back to today's date or the hub's zone get known answers. Helpers render a
 * stored value as calendar fields in text, so rows compare readable values rather than raw day
 * counts. Two seeded random round trips check that parsing and formatting agree across the whole
 * year range.
 */
#include "clients/iso8601.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Renders the calendar fields of a stored value with zero padding and milliseconds, so a row can
// state its expectation as text. A value that TryDecodeDateTime rejects becomes "invalid", which
// no expected row contains.
QString FieldsText(TDateTime value)
{
    TCalendarFields f;
    if (!TryDecodeDateTime(value, &f))
        return u"invalid"_s;
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                             f.Second, f.Millisecond);
}

// Builds a fixture value from calendar fields, with hour through millisecond defaulting to
// midnight. A rejected date stops the whole run through qFatal instead of feeding a bogus value
// into a row.
TDateTime Encode(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    TDateTime value = 0;
    if (!TryEncodeDateTime(TCalendarFields{y, mo, d, h, mi, s, ms}, &value))
        qFatal("test fixture: invalid date");
    return value;
}

// Wraps a value as a present stamp at the given offset in minutes. The offset is narrowed to
// int16_t, which holds every offset the rows use, -32768 included.
TDateTimeZ Stamp(TDateTime value, int zone)
{
    return TDateTimeZ{value, int16_t(zone), true};
}

// The hub's clock in these tests: 2020-06-15 12:34:56.789 local time at UTC+2.
constexpr int64_t NowUtc = 1592217296789;
// Minutes east of UTC for the fixed clock. Parse rows whose zone part is not read expect exactly
// this offset.
constexpr int HubZone = 120;

} // namespace

class TestIso8601 : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from the same instant and zone, so today's date and the hub's zone are
    // known. cleanup puts the real clock back so nothing leaks into later tests.
    void init() { TClock::SetFixed(NowUtc, HubZone); }
    void cleanup() { TClock::Reset(); }

    // LocalZoneOffset reflects SetZoneOffset at the next call, negative half-hour offsets such as
    // -330 included.
    void localZoneOffsetFollowsTheClock()
    {
        QCOMPARE(LocalZoneOffset(), int16_t(120));
        TClock::SetZoneOffset(-330);
        QCOMPARE(LocalZoneOffset(), int16_t(-330));
        // An offset beyond 16 bits is held at the limit rather than wrapped.
        TClock::SetZoneOffset(100000);
        QCOMPARE(LocalZoneOffset(), std::numeric_limits<int16_t>::max());
    }

    // An empty fields column means the text must be refused, and the zone column is then not
    // compared. Rows that parse but carry an unrecognised zone form expect the hub's 120 rather
    // than a failure.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fields"); // empty: absent
        QTest::addColumn<int>("zone");

        const int hub = HubZone;
        const QString absent;
        QTest::newRow("UTC") << u"2015-01-05T10:20:30Z"_s << u"2015-01-05 10:20:30.000"_s << 0;
        QTest::newRow("east") << u"2015-01-05T10:20:30+01:00"_s << u"2015-01-05 10:20:30.000"_s << 60;
        QTest::newRow("west, half hour") << u"2015-01-05T10:20:30-05:30"_s << u"2015-01-05 10:20:30.000"_s
                                         << -330;
        QTest::newRow("quarter hour") << u"2015-01-05T10:20:30+05:45"_s << u"2015-01-05 10:20:30.000"_s << 345;
        QTest::newRow("minus zero") << u"2015-01-05T10:20:30-00:30"_s << u"2015-01-05 10:20:30.000"_s << -30;
        QTest::newRow("small letters") << u"2015-01-05t10:20:30z"_s << u"2015-01-05 10:20:30.000"_s << 0;
        QTest::newRow("no zone: the hub's") << u"2015-01-05T10:20:30"_s << u"2015-01-05 10:20:30.000"_s << hub;
        // Only Z or a sign followed by hh:mm is read as a zone. +0100 and +01 keep their date and
        // time but take the hub's offset instead.
        QTest::newRow("zone without colon: the hub's")
            << u"2015-01-05T10:20:30+0100"_s << u"2015-01-05 10:20:30.000"_s << hub;
        QTest::newRow("zone hours only: the hub's") << u"2015-01-05T10:20:30+01"_s << u"2015-01-05 10:20:30.000"_s
                                                   << hub;
        // The trailing blank makes the tail two characters rather than a bare Z, so it is not read
        // as UTC and the hub's zone applies.
        QTest::newRow("blank after Z: the hub's zone")
            << u"2015-01-05T10:20:30Z "_s << u"2015-01-05 10:20:30.000"_s << hub;
        // The character between zone hours and minutes is skipped unchecked: +01x30 still gives 1
        // × 60 + 30 = 90 minutes.
        QTest::newRow("zone separator not examined") << u"2015-01-05T10:20:30+01x30"_s
                                                     << u"2015-01-05 10:20:30.000"_s << 90;
        // Two-digit zone hours and minutes are not range-checked: -99:99 gives -(99 × 60 + 99) =
        // -6039.
        QTest::newRow("widest zone") << u"2015-01-05T10:20:30-99:99"_s << u"2015-01-05 10:20:30.000"_s << -6039;
        // A six-character tail starting with z is read like a zone with a positive sign, so z01:00
        // gives 60.
        QTest::newRow("six characters from z") << u"2015-01-05T10:20:30z01:00"_s << u"2015-01-05 10:20:30.000"_s
                                               << 60;
        // Once a six-character tail is taken as a zone, a non-digit, sign or blank in a digit
        // place refuses the whole text instead of falling back to the hub's zone.
        QTest::newRow("zone not decimal") << u"2015-01-05T10:20:30+ab:cd"_s << absent << 0;
        QTest::newRow("zone with a sign inside") << u"2015-01-05T10:20:30+-1:00"_s << absent << 0;
        QTest::newRow("zone with a blank inside") << u"2015-01-05T10:20:30+ 1:00"_s << absent << 0;

        // A date with no T and time is refused, as are texts holding only the separator or only
        // the zone letter.
        QTest::newRow("date alone") << u"2015-01-05"_s << absent << 0;
        QTest::newRow("empty") << QString() << absent << 0;
        QTest::newRow("only the separator") << u"T"_s << absent << 0;
        QTest::newRow("only Z") << u"Z"_s << absent << 0;
        // Text that begins with T takes its date from the fixed clock's local day, 2020-06-15, and
        // keeps its own zone.
        QTest::newRow("time alone: today") << u"T10:20:30Z"_s << u"2020-06-15 10:20:30.000"_s << 0;
        QTest::newRow("time alone, west") << u"t10-05:30"_s << u"2020-06-15 10:00:00.000"_s << -330;
        QTest::newRow("no such date") << u"2015-02-30T10:00:00Z"_s << absent << 0;
        QTest::newRow("29 February, common year") << u"2015-02-29T10:00:00Z"_s << absent << 0;
        QTest::newRow("29 February, leap year") << u"2016-02-29T10:00:00Z"_s << u"2016-02-29 10:00:00.000"_s << 0;
        QTest::newRow("hour 25") << u"2015-01-05T25:00:00Z"_s << absent << 0;
        // The day ends at 23:59:59.999: hour 24, minute 60 and second 60 are all refused, so
        // midnight can only be hour 0 of the next day.
        QTest::newRow("hour 24") << u"2015-01-05T24:00:00Z"_s << absent << 0;
        QTest::newRow("minute 60") << u"2015-01-05T23:60Z"_s << absent << 0;
        QTest::newRow("leap second") << u"2015-01-05T23:59:60Z"_s << absent << 0;
        QTest::newRow("no time") << u"2015-01-05TZ"_s << absent << 0;
        QTest::newRow("zone at once") << u"2015-01-05T+10:00:00"_s << absent << 0;

        // Minutes and seconds may be left off and default to zero, and any date or time part may
        // have fewer digits than its usual width.
        QTest::newRow("hours only") << u"2015-01-05T10Z"_s << u"2015-01-05 10:00:00.000"_s << 0;
        QTest::newRow("hours and minutes") << u"2015-01-05T10:20Z"_s << u"2015-01-05 10:20:00.000"_s << 0;
        QTest::newRow("single digits") << u"2015-1-5T1:2:3Z"_s << u"2015-01-05 01:02:03.000"_s << 0;
        QTest::newRow("milliseconds") << u"2015-01-05T10:20:30.750Z"_s << u"2015-01-05 10:20:30.750"_s << 0;
        // Digits after the point count whole milliseconds, not a decimal fraction: .5 gives 5 ms
        // rather than 500, and .1234 is refused because 1234 > 999.
        QTest::newRow("one digit is milliseconds") << u"2015-01-05T10:20:30.5Z"_s << u"2015-01-05 10:20:30.005"_s
                                                   << 0;
        QTest::newRow("milliseconds over 999") << u"2015-01-05T10:20:30.1234Z"_s << absent << 0;
        // A point needs digits after it, may appear once, and only after seconds.
        QTest::newRow("point without digits") << u"2015-01-05T10:20:30.Z"_s << absent << 0;
        QTest::newRow("two points") << u"2015-01-05T10:20:30.750.5Z"_s << absent << 0;
        QTest::newRow("point after minutes") << u"2015-01-05T10:20.5Z"_s << absent << 0;
        QTest::newRow("four time fields") << u"2015-01-05T10:20:30:40Z"_s << absent << 0;
        QTest::newRow("empty minutes") << u"2015-01-05T10::30Z"_s << absent << 0;
        QTest::newRow("trailing colon") << u"2015-01-05T10:Z"_s << absent << 0;

        // Years run from 1 to 9999, and dates well before the 1899 day zero are accepted too.
        QTest::newRow("first year") << u"0001-01-01T00:00:00Z"_s << u"0001-01-01 00:00:00.000"_s << 0;
        QTest::newRow("last moment") << u"9999-12-31T23:59:59.999Z"_s << u"9999-12-31 23:59:59.999"_s << 0;
        QTest::newRow("year 0") << u"0000-01-01T00:00:00Z"_s << absent << 0;
        QTest::newRow("year 10000") << u"10000-01-01T00:00:00Z"_s << absent << 0;
        QTest::newRow("before 1899") << u"1850-06-01T18:00:00Z"_s << u"1850-06-01 18:00:00.000"_s << 0;
        // Numbers take no sign and no blanks around them, and the date needs exactly three parts
        // joined by hyphens.
        QTest::newRow("negative year") << u"-2015-01-05T10:00Z"_s << absent << 0;
        QTest::newRow("plus sign in a number") << u"2015-+1-05T10:00Z"_s << absent << 0;
        QTest::newRow("leading blank") << u" 2015-01-05T10:20:30Z"_s << absent << 0;
        QTest::newRow("blank after T") << u"2015-01-05T 10:20:30Z"_s << absent << 0;
        QTest::newRow("blank before T") << u"2015-01-05 T10:20:30Z"_s << absent << 0;
        QTest::newRow("two numbers") << u"2015-01T10:00Z"_s << absent << 0;
        QTest::newRow("four numbers") << u"2015-01-05-07T10:00Z"_s << absent << 0;
        QTest::newRow("slashes") << u"2015/01/05T10:00Z"_s << absent << 0;
        // A fifty-digit run in a date or time number is refused instead of overflowing into a
        // valid-looking value.
        QTest::newRow("50-digit year") << QString(50, u'9') + u"-01-05T10:00Z"_s << absent << 0;
        QTest::newRow("50-digit hour") << u"2015-01-05T"_s + QString(50, u'9') + u"Z"_s << absent << 0;
        // An overlong digit run after a sign is not the six-character zone form, so it is ignored
        // and the hub's zone applies.
        QTest::newRow("50-digit zone run") << u"2015-01-05T10:00+"_s + QString(50, u'1') << u"2015-01-05 10:00:00.000"_s
                                           << hub;
        // Leading zeros in the milliseconds do not count toward the limit: fifty zeros then 5
        // still give 5 ms.
        QTest::newRow("long run of zeros before milliseconds")
            << u"2015-01-05T10:20:30."_s + QString(50, u'0') + u"5Z"_s << u"2015-01-05 10:20:30.005"_s << 0;
        // Only ASCII digits, T, Z and hyphen-minus are recognised; look-alike characters, an
        // embedded NUL and an unpaired surrogate each cause refusal.
        QTest::newRow("Arabic-Indic digits") << u"\u0662\u0660\u0661\u0665-01-05T10:00Z"_s << absent << 0;
        QTest::newRow("fullwidth T") << u"2015-01-05\uFF3410:20:30Z"_s << absent << 0;
        QTest::newRow("minus sign character") << u"2015-01-05T10:20:30\u221205:00"_s << absent << 0;
        QTest::newRow("NUL inside") << u"2015-01-05T10:20\u000030Z"_s << absent << 0;
        QTest::newRow("lone surrogate") << u"2015-01-05T10:20:30"_s + QChar(0xD800) << absent << 0;
    }

    // Presence of the result must match whether the row expects fields; fields and zone are
    // compared only for texts that parse.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, fields);
        QFETCH(int, zone);

        const TDateTimeZ t = ParseIso8601(text);
        QCOMPARE(t.Exists, !fields.isEmpty());
        if (!t.Exists)
            return;
        QCOMPARE(FieldsText(t.DateTime), fields);
        QCOMPARE(int(t.TimeZone), zone);
    }

    // Today's date before the epoch keeps its time of day a positive fraction.
    void timeAloneBeforeTheEpoch()
    {
        // Zone 0 keeps the local date equal to the clock's UTC date, which lies before day zero.
        TClock::SetFixed(-2209161600000 - 20 * 3600000, 0); // 1899-12-29 04:00
        const TDateTimeZ t = ParseIso8601(u"T18:30Z"_s);
        QVERIFY(t.Exists);
        QCOMPARE(FieldsText(t.DateTime), u"1899-12-29 18:30:00.000"_s);
        // Day -1 with 18:30 added as a positive fraction of 0.7708 is stored as -(1 + 0.7708) ≈
        // -1.7708. That is below -1.75, which format_data writes as 18:00 on the same day.
        QVERIFY(t.DateTime < -1.75);
    }

    // An empty expected text means FormatIso8601 writes nothing for the value.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("expected");

        const TDateTime jan5 = Encode(2015, 1, 5);
        const TDateTime t750 = Encode(2015, 1, 5, 10, 20, 30, 750);
        // The 750 ms are never written: output stops at whole seconds, with Z for zone 0 and
        // ±hh:mm otherwise.
        QTest::newRow("fraction dropped, west") << t750 << -90 << u"2015-01-05T10:20:30-01:30"_s;
        QTest::newRow("fraction dropped, east") << t750 << 345 << u"2015-01-05T10:20:30+05:45"_s;
        QTest::newRow("UTC") << t750 << 0 << u"2015-01-05T10:20:30Z"_s;
        QTest::newRow("whole hour east") << t750 << 60 << u"2015-01-05T10:20:30+01:00"_s;
        // The value is rounded to the millisecond before the fraction is dropped: 29.9996 s
        // becomes 30.000 s, so the written second is 30, not 29.
        QTest::newRow("not one second early") << jan5 + (10 * 3600 + 20 * 60 + 29.9996) / 86400 << 0
                                              << u"2015-01-05T10:20:30Z"_s;
        // In the same way, 0.0003 s before midnight rounds up to 86400 s and moves the date to the
        // 6th.
        QTest::newRow("rounded into the next day") << jan5 + (86400 - 0.0003) / 86400 << 0
                                                   << u"2015-01-06T00:00:00Z"_s;
        QTest::newRow("first day") << Encode(1, 1, 1) << 0 << u"0001-01-01T00:00:00Z"_s;
        // Below zero the integer part still counts days and the fraction the time of day: -1.75 is
        // day -1 at 0.75 × 24 = 18 hours.
        QTest::newRow("before the epoch") << -1.75 << 0 << u"1899-12-29T18:00:00Z"_s;
        // Offsets past 99 hours keep all their digits: 6039 = 100 × 60 + 39.
        QTest::newRow("wide zone written in full") << t750 << 6039 << u"2015-01-05T10:20:30+100:39"_s;
        // The lowest int16_t offset is written without overflow: 32768 = 546 × 60 + 8.
        QTest::newRow("lowest zone") << t750 << -32768 << u"2015-01-05T10:20:30-546:08"_s;
        // NaN cannot be split into calendar fields, nor can a day count past year 9999, so both
        // give empty text.
        QTest::newRow("cannot be split") << std::numeric_limits<double>::quiet_NaN() << 0 << QString();
        QTest::newRow("after year 9999") << 3e6 << 0 << QString();
    }

    void format()
    {
        QFETCH(double, value);
        QFETCH(int, zone);
        QFETCH(QString, expected);
        QCOMPARE(FormatIso8601(Stamp(value, zone)), expected);
    }

    // A stamp marked absent writes as empty text through both FormatIso8601 and DisplayText, even
    // though its value is valid.
    void formatAbsentIsEmpty()
    {
        TDateTimeZ t = Stamp(Encode(2015, 1, 5), 0);
        t.Exists = false;
        QCOMPARE(FormatIso8601(t), QString());
        QCOMPARE(DisplayText(t, true), QString());
    }

    // Every text of the written form reads back to the same text and fields.
    void roundTripOfWrittenTexts()
    {
        // A fixed seed keeps the 50000 cases the same on every run, so a failure can be repeated.
        QRandomGenerator random(20150105);
        for (int i = 0; i < 50000; ++i) {
            int year = random.bounded(1, 10000);
            // The first four iterations replace the random year with 1, 9999, 1899 and 1900, while
            // month, day and time stay random.
            if (i < 4) // the ends of the range and both sides of the epoch
                year = std::array{1, 9999, 1899, 1900}[i];
            const int month = random.bounded(1, 13);
            // QDate supplies the month length, so every generated date exists, with 29 February
            // only in leap years.
            const int day = random.bounded(1, QDate(year, month, 1).daysInMonth() + 1);
            const int hour = random.bounded(24), minute = random.bounded(60), second = random.bounded(60);
            // Every fifth case uses zone 0 to cover the Z form. The rest stay within ±5999 = ±(99
            // × 60 + 59), so hours and minutes each fit two digits.
            const int zone = i % 5 == 0 ? 0 : random.bounded(-5999, 6000);

            const TDateTimeZ t = Stamp(Encode(year, month, day, hour, minute, second), zone);
            const QString text = FormatIso8601(t);
            const TDateTimeZ back = ParseIso8601(text);
            // Besides presence, zone and fields, the parsed stamp must format back to identical
            // text, which catches parses that lose or invent detail.
            if (!back.Exists || back.TimeZone != t.TimeZone || FieldsText(back.DateTime) != FieldsText(t.DateTime)
                || FormatIso8601(back) != text)
                QFAIL(qPrintable(u"%1 read back as %2 %3"_s.arg(text, FieldsText(back.DateTime))
                                     .arg(back.TimeZone)));
        }
    }

    // Any stored value, fractions of a second included, is written the same
    // after being read back.
    void roundTripOfStoredValues()
    {
        QRandomGenerator random(42);
        for (int i = 0; i < 50000; ++i) {
            // Values are spread uniformly over a range of days with fractions included, so
            // millisecond rounding is exercised as well as whole seconds.
            const double value = -693593.0 + random.generateDouble() * (2958466.0 + 693593.0);
            // Zones stay within ±900 minutes, that is ±15 hours.
            const TDateTimeZ t = Stamp(value, random.bounded(-900, 901));
            const QString text = FormatIso8601(t);
            // FormatIso8601 returns empty text when rounding pushes a value past the last writable
            // day, so there is nothing to read back.
            if (text.isEmpty()) // rounded past the last day
                continue;
            // Only the written text is compared, not the value, because the milliseconds dropped
            // in writing may differ after the round trip.
            const QString again = FormatIso8601(ParseIso8601(text));
            if (again != text)
                QFAIL(qPrintable(u"%1 written again as %2 (value %3)"_s.arg(text, again).arg(value, 0, 'g', 17)));
        }
    }

    // Offsets are written after GMT as signed hours without padding, with :mm added only when the
    // minutes are not zero; zero gives plain GMT.
    void zoneText_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");

        QTest::newRow("UTC") << 0 << u"GMT"_s;
        QTest::newRow("one hour east") << 60 << u"GMT+1"_s;
        QTest::newRow("ten hours east") << 600 << u"GMT+10"_s;
        QTest::newRow("five hours west") << -300 << u"GMT-5"_s;
        QTest::newRow("half hour west") << -330 << u"GMT-5:30"_s;
        QTest::newRow("quarter hour east") << 345 << u"GMT+5:45"_s;
        QTest::newRow("minutes only east") << 5 << u"GMT+0:05"_s;
        QTest::newRow("minutes only west") << -30 << u"GMT-0:30"_s;
        // The lowest int has magnitude 2147483648 = 35791394 × 60 + 8, and it is written without
        // overflow.
        QTest::newRow("lowest int") << std::numeric_limits<int>::min() << u"GMT-35791394:08"_s;
    }

    void zoneText()
    {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QCOMPARE(ZoneText(offset), expected);
    }

    // Rows run under the en_GB locale set in displayText, which puts day before month and shows
    // only hours and minutes.
    void displayText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("zone");
        QTest::addColumn<bool>("withZone");
        QTest::addColumn<QString>("expected");

        const TDateTime t = Encode(2015, 1, 5, 10, 20, 30);
        QTest::newRow("without zone") << t << 345 << false << u"05/01/2015 10:20"_s;
        // The clock reading is shown as it is, not in the hub's time.
        QTest::newRow("with zone") << t << 345 << true << u"05/01/2015 10:20 GMT+5:45"_s;
        QTest::newRow("UTC") << t << 0 << true << u"05/01/2015 10:20 GMT"_s;
        // Midnight still shows 00:00 rather than the date alone, and -60 shows as GMT-1.
        QTest::newRow("midnight keeps its time") << Encode(2015, 1, 5) << -60 << true << u"05/01/2015 00:00 GMT-1"_s;
        QTest::newRow("cannot be split") << std::numeric_limits<double>::infinity() << 0 << true << QString();
    }

    void displayText()
    {
        QFETCH(double, value);
        QFETCH(int, zone);
        QFETCH(bool, withZone);
        QFETCH(QString, expected);

        // A copy of the current default is kept and restored before QCOMPARE. A failing comparison
        // returns early and would otherwise leave en_GB set for later tests.
        const QLocale previous;
        QLocale::setDefault(QLocale(u"en_GB"_s));
        const QString text = DisplayText(Stamp(value, zone), withZone);
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }

    // The stored value is read in its own zone and moved to the hub's offset, which each row sets
    // through the clock.
    void toLocalTime_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("hubZone");
        QTest::addColumn<QString>("expected");

        QTest::newRow("UTC to UTC+1") << Encode(2015, 1, 5, 10) << 0 << 60 << u"2015-01-05 11:00:00.000"_s;
        QTest::newRow("same zone") << Encode(2015, 1, 5, 10) << 60 << 60 << u"2015-01-05 10:00:00.000"_s;
        // 23:30 at -300 is 04:30 UTC on the 6th, and adding 60 minutes gives 05:30.
        QTest::newRow("west to east over midnight") << Encode(2015, 1, 5, 23, 30) << -300 << 60
                                                    << u"2015-01-06 05:30:00.000"_s;
        QTest::newRow("back into the old year") << Encode(2015, 1, 1, 0, 30) << 60 << 0
                                                << u"2014-12-31 23:30:00.000"_s;
        // 03:00 at +345 is 21:15 UTC on the 29th, and -300 takes it to 16:15 the same day.
        QTest::newRow("back over the epoch") << Encode(1899, 12, 30, 3) << 345 << -300
                                             << u"1899-12-29 16:15:00.000"_s;
        // 10:20:30.750 UTC minus 90 minutes is 08:50:30.750; unlike FormatIso8601, conversion
        // keeps the milliseconds.
        QTest::newRow("milliseconds kept") << Encode(2015, 1, 5, 10, 20, 30, 750) << 0 << -90
                                           << u"2015-01-05 08:50:30.750"_s;
    }

    void toLocalTime()
    {
        QFETCH(double, value);
        QFETCH(int, zone);
        QFETCH(int, hubZone);
        QFETCH(QString, expected);

        TClock::SetZoneOffset(hubZone);
        QCOMPARE(FieldsText(ToLocalTime(Stamp(value, zone))), expected);
    }

    // An absent stamp converts to the current local time instead of its stored value, here the
    // fixed 12:34:56.789.
    void toLocalTimeOfAbsentIsNow()
    {
        TDateTimeZ t = Stamp(Encode(2015, 1, 5, 10), 0);
        t.Exists = false;
        QCOMPARE(ToLocalTime(t), NowLocal());
        QCOMPARE(FieldsText(ToLocalTime(t)), u"2020-06-15 12:34:56.789"_s);
    }
};

QTEST_GUILESS_MAIN(TestIso8601)
#include "tst_iso8601.moc"
