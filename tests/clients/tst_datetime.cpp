/*
 * Tests the date-time helpers, where a TDateTime is a double counting days since 1899-12-30, with
 * the time of day as the fraction. Encoding and decoding convert that number to and from calendar
 * fields for years 1 to 9999, and decoding rounds to the nearest millisecond. Millisecond
 * arithmetic, the TClock source behind NowLocal, conversion to and from Qt and locale text are all
 * built on those two. The cleanup slot resets TClock after each test so that a fixed clock cannot
 * leak into the next.
 */
#include "clients/datetime.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Calendar fields of a value as text, so a failed comparison shows both sides.
QString FieldsText(TDateTime value)
{
    // Gives "invalid" when decoding fails, and several rows expect exactly that text.
    TCalendarFields f;
    if (!TryDecodeDateTime(value, &f))
        return QStringLiteral("invalid");
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                             f.Second, f.Millisecond);
}

TDateTime Encode(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // The value starts as NaN and the run aborts on failure, so a bad helper date can never pass
    // as a number.
    TDateTime value = std::numeric_limits<double>::quiet_NaN();
    if (!TryEncodeDateTime(TCalendarFields{y, mo, d, h, mi, s, ms}, &value))
        qFatal("test fixture: invalid date");
    return value;
}

// 2015-01-05T10:20:30Z in milliseconds since 1970.
constexpr int64_t Jan5Utc = 1420453230000;

} // namespace

class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TClock::Reset(); }

    void encodeKnownDays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<double>("expected");

        // The epoch is day 0, so its noon is 0.5, and 1970-01-01 falls 25569 days later.
        QTest::newRow("epoch") << 1899 << 12 << 30 << 0 << 0.0;
        QTest::newRow("epoch noon") << 1899 << 12 << 30 << 12 << 0.5;
        QTest::newRow("1970") << 1970 << 1 << 1 << 0 << 25569.0;
        QTest::newRow("2015-01-05") << 2015 << 1 << 5 << 0 << 42009.0;
        QTest::newRow("2015-01-05 06:00") << 2015 << 1 << 5 << 6 << 42009.25;
        // Before the epoch the time of day stays a positive fraction below the day count.
        QTest::newRow("day before epoch, 06:00") << 1899 << 12 << 29 << 6 << -1.25;
        // 18:00 is three quarters of a day, so day -1 with 0.75 gives -1.75, not -0.25.
        QTest::newRow("day before epoch, 18:00") << 1899 << 12 << 29 << 18 << -1.75;
        // These rows are the two ends of the accepted range.
        QTest::newRow("first day") << 1 << 1 << 1 << 0 << -693593.0;
        QTest::newRow("last day") << 9999 << 12 << 31 << 0 << 2958465.0;
        QTest::newRow("leap day 2000") << 2000 << 2 << 29 << 0 << 36585.0;
    }

    void encodeKnownDays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(double, expected);

        TDateTime value = 0;
        QVERIFY(TryEncodeDateTime(TCalendarFields{year, month, day, hour, 0, 0, 0}, &value));
        QCOMPARE(value, expected);
        TCalendarFields back;
        QVERIFY(TryDecodeDateTime(value, &back));
        QCOMPARE(back.Year, year);
        QCOMPARE(back.Month, month);
        QCOMPARE(back.Day, day);
        QCOMPARE(back.Hour, hour);
    }

    void encodeRejectsInvalidFields_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("msec");

        // Years outside 1 to 9999 are rejected.
        QTest::newRow("year 0") << 0 << 1 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("year 10000") << 10000 << 1 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("negative year") << -5 << 1 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("month 0") << 2015 << 0 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("month 13") << 2015 << 13 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("day 0") << 2015 << 1 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("30 February") << 2015 << 2 << 30 << 0 << 0 << 0 << 0;
        // 1900 divides by 100 but not by 400, so it has no 29 February.
        QTest::newRow("29 February, common year") << 1900 << 2 << 29 << 0 << 0 << 0 << 0;
        QTest::newRow("31 April") << 2015 << 4 << 31 << 0 << 0 << 0 << 0;
        // Each time field is bounded: hours below 24, minutes and seconds below 60, milliseconds
        // from 0 to 999, so a leap second is refused.
        QTest::newRow("hour 24") << 2015 << 1 << 5 << 24 << 0 << 0 << 0;
        QTest::newRow("minute 60") << 2015 << 1 << 5 << 10 << 60 << 0 << 0;
        QTest::newRow("second 60") << 2015 << 1 << 5 << 10 << 0 << 60 << 0;
        QTest::newRow("msec 1000") << 2015 << 1 << 5 << 10 << 0 << 0 << 1000;
        QTest::newRow("negative msec") << 2015 << 1 << 5 << 10 << 0 << 0 << -1;
    }

    void encodeRejectsInvalidFields()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(int, msec);

        // A failed encode must leave the output untouched, which the 123.0 marker checks.
        TDateTime value = 123.0;
        QVERIFY(!TryEncodeDateTime(TCalendarFields{year, month, day, hour, minute, second, msec}, &value));
        QCOMPARE(value, 123.0);
    }

    void decodeRoundsToTheMillisecond_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        const TDateTime jan5 = Encode(2015, 1, 5);
        // Rounding goes to the nearest millisecond, so 0.4 ms on either side of 30 s gives 30.000.
        QTest::newRow("10:20:29.9996 rounds up")
            << jan5 + (10 * 3600 + 20 * 60 + 29.9996) / 86400 << u"2015-01-05 10:20:30.000"_s;
        QTest::newRow("10:20:30.0004 rounds down")
            << jan5 + (10 * 3600 + 20 * 60 + 30.0004) / 86400 << u"2015-01-05 10:20:30.000"_s;
        QTest::newRow("10:20:30.750 kept") << jan5 + (10 * 3600 + 20 * 60 + 30.75) / 86400
                                           << u"2015-01-05 10:20:30.750"_s;
        // 0.2 ms before midnight rounds up, and the carry runs on through day, month and year.
        QTest::newRow("just before midnight carries into the next day")
            << jan5 + (86400 - 0.0002) / 86400 << u"2015-01-06 00:00:00.000"_s;
        QTest::newRow("end of 31 December carries into the new year")
            << Encode(2014, 12, 31) + (86400 - 0.0002) / 86400 << u"2015-01-01 00:00:00.000"_s;
        // On a negative day the carry still moves forward in time: 23:59:59.9998 on 1899-12-29
        // becomes midnight at the epoch.
        QTest::newRow("before the epoch, just before midnight")
            << CombineDateTime(-1, (86400 - 0.0002) / 86400) << u"1899-12-30 00:00:00.000"_s;
        QTest::newRow("before the epoch, 06:00") << -1.25 << u"1899-12-29 06:00:00.000"_s;
        QTest::newRow("last millisecond") << Encode(9999, 12, 31, 23, 59, 59, 999)
                                          << u"9999-12-31 23:59:59.999"_s;
        // Carrying past 9999-12-31 leaves the range, so decoding fails instead of wrapping.
        QTest::newRow("rounding past the last day") << 2958465.0 + (86400 - 0.0002) / 86400
                                                    << u"invalid"_s;
        QTest::newRow("first day") << -693593.0 << u"0001-01-01 00:00:00.000"_s;
        // Values one day outside the range fail, as do non-finite values and magnitudes far beyond
        // any valid day.
        QTest::newRow("before the first day") << -693594.0 << u"invalid"_s;
        QTest::newRow("after the last day") << 2958466.0 << u"invalid"_s;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"invalid"_s;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"invalid"_s;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << u"invalid"_s;
        QTest::newRow("huge") << 1e300 << u"invalid"_s;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << u"invalid"_s;
    }

    void decodeRoundsToTheMillisecond()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FieldsText(value), expected);
    }

    // Every whole second of a day, built as a float the way a stored value is,
    // must come back as that second and not the one before.
    void wholeSecondsNeverComeBackEarly()
    {
        // The three days give a plain positive value, the largest day in range where a double
        // keeps the fewest fraction bits, and a negative value.
        for (const TDateTime day : {Encode(2015, 1, 5), Encode(9999, 12, 31), Encode(1850, 6, 1)}) {
            for (int s = 0; s < 86400; ++s) {
                // s / 86400 added to the day can land a hair under the exact second, which the
                // decode must round away.
                const TDateTime value = CombineDateTime(day, double(s) / 86400.0);
                TCalendarFields f;
                QVERIFY(TryDecodeDateTime(value, &f));
                // Both the rebuilt second and a zero millisecond are required.
                if (f.Hour * 3600 + f.Minute * 60 + f.Second != s || f.Millisecond != 0)
                    QFAIL(qPrintable(QStringLiteral("second %1 came back as %2").arg(s).arg(FieldsText(value))));
            }
        }
    }

    void dateOfAndCombine()
    {
        // DateOf truncates toward zero, so -1.25 gives -1, and for a negative day CombineDateTime
        // moves the fraction away from zero.
        QCOMPARE(DateOf(42009.75), 42009.0);
        QCOMPARE(DateOf(-1.25), -1.0);
        QCOMPARE(CombineDateTime(42009, 0.25), 42009.25);
        QCOMPARE(CombineDateTime(-1, 0.25), -1.25);
        // The time of day of a value before the epoch is the positive fraction.
        const TDateTime value = Encode(1899, 12, 29, 18);
        // Splitting a pre-epoch value into DateOf plus the absolute remainder and joining them
        // again must give the value back.
        QCOMPARE(CombineDateTime(DateOf(value), std::fabs(value - DateOf(value))), value);
    }

    void addAndMeasureMilliseconds_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("expected");

        QTest::newRow("forward") << Encode(2015, 1, 5, 10, 20, 30) << qint64(1500) << u"2015-01-05 10:20:31.500"_s;
        QTest::newRow("backward over midnight") << Encode(2015, 1, 5, 0, 0, 1) << qint64(-2000)
                                                << u"2015-01-04 23:59:59.000"_s;
        QTest::newRow("forward over the epoch") << Encode(1899, 12, 29, 6) << qint64(24 * 3600000)
                                                << u"1899-12-30 06:00:00.000"_s;
        // Crossing the epoch flips the sign of the number, so plain fraction arithmetic fails
        // here. 1899-12-30 06:00 is 0.25, and subtracting half a day directly gives -0.25 rather
        // than the expected -1.75.
        QTest::newRow("backward over the epoch") << Encode(1899, 12, 30, 6) << qint64(-12 * 3600000)
                                                 << u"1899-12-29 18:00:00.000"_s;
        // On negative days the number falls as time goes on: 06:00 on 1899-12-28 is -2.25 and
        // 18:00 is -2.75.
        QTest::newRow("within a day before the epoch") << Encode(1899, 12, 28, 6) << qint64(12 * 3600000)
                                                       << u"1899-12-28 18:00:00.000"_s;
        // 2016 is a leap year, so two days after 28 February is 1 March.
        QTest::newRow("a leap year") << Encode(2016, 2, 28, 12) << qint64(2 * 86400000LL)
                                     << u"2016-03-01 12:00:00.000"_s;
    }

    void addAndMeasureMilliseconds()
    {
        QFETCH(double, from);
        QFETCH(qint64, msecs);
        QFETCH(QString, expected);

        const TDateTime to = AddMsecs(from, msecs);
        QCOMPARE(FieldsText(to), expected);
        // MsecsBetween must give back the exact offset in both directions, with the sign flipped.
        QCOMPARE(MsecsBetween(from, to), msecs);
        QCOMPARE(MsecsBetween(to, from), -msecs);
    }

    void addMsecsKeepsUnsplittableValuesDefined()
    {
        // NaN and infinity pass through instead of turning into finite values.
        QVERIFY(std::isnan(AddMsecs(std::numeric_limits<double>::quiet_NaN(), 1000)));
        QVERIFY(std::isinf(AddMsecs(std::numeric_limits<double>::infinity(), 1000)));
        // Near the integer limits nothing overflows.
        QVERIFY(std::isfinite(AddMsecs(42009.5, std::numeric_limits<int64_t>::max())));
        QVERIFY(std::isfinite(AddMsecs(-42009.5, std::numeric_limits<int64_t>::min())));
        // The distance to NaN is 0, and a span too large for int64 saturates at its limits.
        QCOMPARE(MsecsBetween(0, std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(MsecsBetween(-1e300, 1e300), std::numeric_limits<int64_t>::max());
        QCOMPARE(MsecsBetween(1e300, -1e300), std::numeric_limits<int64_t>::min());
    }

    void fixedClockGivesLocalTime()
    {
        // The fixed clock holds UTC milliseconds plus a zone offset in minutes, and local time
        // adds the offset: 10:20:30 plus one hour.
        TClock::SetFixed(Jan5Utc, 60);
        QCOMPARE(TClock::UtcMsecs(), Jan5Utc);
        QCOMPARE(TClock::ZoneOffsetMinutes(), 60);
        QCOMPARE(FieldsText(NowLocal()), u"2015-01-05 11:20:30.000"_s);

        // 14 hours and 250 ms later, UTC reads 00:20:30.250 on the 6th, which is 01:20:30.250 at
        // plus one hour.
        TClock::Advance(14 * 3600000 + 250);
        QCOMPARE(FieldsText(NowLocal()), u"2015-01-06 01:20:30.250"_s);

        // Changing only the offset keeps the instant: 00:20:30.250 UTC minus 5 h 30 min is
        // 18:50:30.250 the day before.
        TClock::SetZoneOffset(-330);
        QCOMPARE(FieldsText(NowLocal()), u"2015-01-05 18:50:30.250"_s);

        // Before 1970 and before 1899.
        TClock::SetFixed(-86400000, 0);
        QCOMPARE(FieldsText(NowLocal()), u"1969-12-31 00:00:00.000"_s);
        // 25569 days of 86400000 ms is 2209161600000, so this instant is 1899-12-30 00:00 UTC
        // minus six hours, which must read as -1.75.
        TClock::SetFixed(-2209161600000 - 6 * 3600000, 0);
        QCOMPARE(FieldsText(NowLocal()), u"1899-12-29 18:00:00.000"_s);
        QCOMPARE(NowLocal(), -1.75);
    }

    void systemClockAfterReset()
    {
        TClock::SetFixed(0, 600);
        // Reset goes back to the system clock and zone, replacing the 600-minute offset set just
        // before.
        TClock::Reset();
        const QDateTime system = QDateTime::currentDateTime();
        QCOMPARE(TClock::ZoneOffsetMinutes(), system.offsetFromUtc() / 60);
        const TDateTime now = NowLocal();
        const TDateTime expected = DateTimeFromQt(system.date(), system.time());
        // Five seconds of slack covers the time that passes between the two readings.
        QVERIFY2(std::llabs(MsecsBetween(expected, now)) < 5000, qPrintable(FieldsText(now)));
    }

    void qtConversions()
    {
        TClock::SetFixed(Jan5Utc, 120);
        const TDateTime value = DateTimeFromQt(QDate(2015, 1, 5), QTime(10, 20, 30, 750));
        QCOMPARE(FieldsText(value), u"2015-01-05 10:20:30.750"_s);
        const QDateTime qt = DateTimeToQt(value);
        QCOMPARE(qt.date(), QDate(2015, 1, 5));
        QCOMPARE(qt.time(), QTime(10, 20, 30, 750));
        // DateTimeToQt attaches the TClock offset of 120 minutes, giving 7200 seconds, rather than
        // the system zone.
        QCOMPARE(qt.offsetFromUtc(), 7200);

        QCOMPARE(DateTimeFromQt(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
        // An invalid date gives 0.0 and drops the time as well, while an invalid time gives the
        // date alone.
        QCOMPARE(DateTimeFromQt(QDate(), QTime(6, 0)), 0.0);
        QCOMPARE(DateTimeFromQt(QDate(2015, 1, 5), QTime()), 42009.0);
        QVERIFY(!DateTimeToQt(std::numeric_limits<double>::quiet_NaN()).isValid());
        // 1e12 days is far past year 9999, so no valid QDateTime comes out.
        QVERIFY(!DateTimeToQt(1e12).isValid());
    }

    void dateTimeText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        const QString gb = QStringLiteral("en_GB");
        QTest::newRow("time of day") << gb << Encode(2015, 1, 5, 10, 20, 30) << u"05/01/2015 10:20:30"_s;
        // Exactly midnight is written as the date alone, while one second later the time is added.
        QTest::newRow("exactly midnight") << gb << Encode(2015, 1, 5) << u"05/01/2015"_s;
        QTest::newRow("one second past midnight") << gb << Encode(2015, 1, 5, 0, 0, 1)
                                                  << u"05/01/2015 00:00:01"_s;
        // The text uses the same millisecond rounding as decoding, so 10:20:29.9996 prints as
        // 10:20:30.
        QTest::newRow("a whole second is not written early")
            << gb << Encode(2015, 1, 5) + (10 * 3600 + 20 * 60 + 29.9996) / 86400 << u"05/01/2015 10:20:30"_s;
        QTest::newRow("before the epoch") << gb << -1.75 << u"29/12/1899 18:00:00"_s;
        // A value that cannot be decoded gives a null string.
        QTest::newRow("unsplittable") << gb << std::numeric_limits<double>::quiet_NaN() << QString();
    }

    void dateTimeText()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, expected);

        const QLocale previous;
        // The default locale is restored before QCOMPARE, which returns on failure and would
        // otherwise leave en_GB set for later tests.
        QLocale::setDefault(QLocale(locale));
        const QString text = DateTimeText(value);
        QLocale::setDefault(previous);
        QCOMPARE(text, expected);
    }
    // Long time forms name a zone ("h:mm:ss AP t"); the hub's clock need not
    // run in the system's zone, so no zone name is written.
    void dateTimeTextNamesNoZone()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(u"en_US"_s));
        const QString text = DateTimeText(Encode(2015, 1, 5, 14, 5, 9));
        QLocale::setDefault(previous);
        // Only the start and the PM suffix are checked, so the separator before PM may vary.
        QVERIFY2(text.startsWith(u"1/5/15 2:05:09"_s) && text.endsWith(u"PM"_s), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_datetime.moc"
