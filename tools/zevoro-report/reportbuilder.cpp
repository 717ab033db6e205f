/*
 * Builds the report datagram text from TReportFigures. Each figure becomes an Entry (key, '=',
 * value, ';'). Names are encoded as UTF-16 by EncodeWideValue, addresses as 8-bit text by
 * EncodeNarrowValue, and the entries are joined with TAB. BuildReport first sizes everything
 * except the names and trims addresses, then disks, then, only if even empty names would not fit,
 * fixed entries. It then gives the remaining room to the computer name before the group.
 * FormatReportTime renders the clock readings for the LI, LO and CU entries.
 */
#include "reportbuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr char EntrySeparator = '\t';
constexpr char KeySeparator = '=';
constexpr char EntryTerminator = ';';

// Tests both bytes of one UTF-16 code unit as it will be sent: 0x0009, 0x2009 and 0x0959 all
// match.
bool HasTabByte(char32_t codeUnit)
{
    return (codeUnit & 0xFF) == 0x09 || ((codeUnit >> 8) & 0xFF) == 0x09;
}

// UTF-16 little-endian, whole characters replaced by '?' where one of their
// code units carries the byte 0x09. Keeps at most maxUnits code units and
// never splits a surrogate pair.
QByteArray EncodeWideValue(const QString &text, qsizetype maxUnits)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype units = 0;
    auto put = [&out](char16_t u) {
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    };
    // A high surrogate followed by a low one is one character of width 2; a lone surrogate is a
    // single unit. A pair that holds a TAB byte shrinks to one '?' unit, so replacement never
    // needs more room.
    for (qsizetype i = 0; i < text.size();) {
        const char16_t a = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(a) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode());
        const qsizetype width = pair ? 2 : 1;
        bool tab = HasTabByte(a);
        if (pair)
            tab = tab || HasTabByte(text.at(i + 1).unicode());
        if (tab) {
            // Stops at the first character that does not fit and leaves the rest out. For example,
            // "ab" followed by a surrogate pair with maxUnits 3 gives only "ab", which is 4 bytes.
            if (units + 1 > maxUnits)
                break;
            put(u'?');
            units += 1;
        } else {
            if (units + width > maxUnits)
                break;
            put(a);
            if (pair)
                put(text.at(i + 1).unicode());
            units += width;
        }
        i += width;
    }
    return out;
}

// 8-bit text: one byte per character; controls and characters beyond
// Latin-1 become '?'.
QByteArray EncodeNarrowValue(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(u < 0x20 || u == 0x7F || u > 0xFF ? '?' : char(u));
    }
    return out;
}

// Copies exactly two bytes of key. The 4 extra reserved bytes are the key, '=' and ';'.
// Entry("CP", "12,40") gives "CP=12,40;".
QByteArray Entry(const char *key, const QByteArray &value)
{
    QByteArray e;
    e.reserve(value.size() + 4);
    e.append(key, 2);
    e.append(KeySeparator);
    e.append(value);
    e.append(EntryTerminator);
    return e;
}

QByteArray Pair(int64_t a, int64_t b)
{
    return QByteArray::number(qlonglong(a)) + ',' + QByteArray::number(qlonglong(b));
}

// Bytes 0x80 to 0xFF pass, since the unsigned value is above 0x20. A comma is refused because it
// would blur the "letter,free,size" value.
bool UsableLetter(char letter)
{
    const auto u = uint8_t(letter);
    return u > 0x20 && u != 0x7F && letter != ',';
}

// Counts the joining TABs too: three entries of 10 bytes give 32, and an empty list gives 0.
qsizetype TotalSize(const QList<QByteArray> &entries)
{
    qsizetype n = 0;
    for (const QByteArray &e : entries)
        n += e.size();
    return n + (entries.isEmpty() ? 0 : entries.size() - 1);
}

} // namespace

// Shifts the instant by the zone offset, then splits the result into a civil date and a time of
// day; floor<days> keeps instants before 1970 on the right day. UtcSecs 0 with ZoneMinutes -90
// gives 1969-12-31T22:30:00-01:30. Offsets of 24 hours or more either way, and years outside 1 to
// 9999, give an empty text, which BuildReport drops.
QByteArray FormatReportTime(const TReportTime &time)
{
    using namespace std::chrono;
    const sys_seconds local{seconds{time.UtcSecs + int64_t(time.ZoneMinutes) * 60}};
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const hh_mm_ss hms{local - day};
    const int year = int(ymd.year());
    if (year < 1 || year > 9999 || time.ZoneMinutes <= -24 * 60 || time.ZoneMinutes >= 24 * 60)
        return {};
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", year, unsigned(ymd.month()),
                          unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                          int(hms.seconds().count()));
    if (time.ZoneMinutes == 0) {
        // snprintf left a NUL at buf[n]. The 'Z' overwrites it, and the length n, not a
        // terminator, bounds the result.
        buf[n++] = 'Z';
    } else {
        const int z = time.ZoneMinutes < 0 ? -time.ZoneMinutes : time.ZoneMinutes;
        n += std::snprintf(buf + n, sizeof buf - size_t(n), "%c%02d:%02d", time.ZoneMinutes < 0 ? '-' : '+', z / 60,
                           z % 60);
    }
    return QByteArray(buf, n);
}

QByteArray BuildReport(const TReportFigures &f, int maxBytes)
{
    // Everything but the names, which are fitted in last.
    QList<QByteArray> fixed;
    auto addTime = [&fixed](const char *key, const std::optional<TReportTime> &t) {
        if (!t)
            return;
        const QByteArray text = FormatReportTime(*t);
        if (!text.isEmpty())
            fixed.append(Entry(key, text));
    };
    addTime("LI", f.LastLogin);
    addTime("LO", f.LastLogout);
    addTime("CU", f.CurrentTime);
    if (f.Physical)
        fixed.append(Entry("MP", Pair(f.Physical->FreeMB, f.Physical->TotalMB)));
    if (f.Paging)
        fixed.append(Entry("MF", Pair(f.Paging->FreeMB, f.Paging->TotalMB)));
    if (f.Processor)
        fixed.append(Entry("CP", Pair(f.Processor->Last, f.Processor->Average)));

    QList<QByteArray> disks;
    // Keeps the first MaxReportDisks usable disks; a disk skipped for its letter does not count
    // toward the ten.
    for (const TReportDisk &d : f.Disks) {
        if (disks.size() == MaxReportDisks)
            break;
        if (UsableLetter(d.Letter))
            disks.append(Entry("DF", QByteArray(1, d.Letter) + ',' + Pair(d.FreeMB, d.SizeMB)));
    }

    QStringList addresses = f.Addresses;
    // All addresses form one IP entry. It is rebuilt on each call, so dropping an address below
    // shrinks it.
    auto addressEntry = [&addresses]() {
        return addresses.isEmpty() ? QByteArray() : Entry("IP", EncodeNarrowValue(addresses.join(u", ")));
    };

    const qsizetype nameUnits = f.ComputerName ? f.ComputerName->size() : 0;
    const qsizetype groupUnits = f.Group ? f.Group->size() : 0;
    const qsizetype nameEntries = (f.ComputerName ? 1 : 0) + (f.Group ? 1 : 0);
    // Size of the report with whole names: each name entry costs 4 bytes, a
    // separator and two bytes per code unit (replacement never grows it).
    auto size = [&](qsizetype nameBytes) {
        QList<QByteArray> all = fixed + disks;
        const QByteArray ip = addressEntry();
        if (!ip.isEmpty())
            all.append(ip);
        qsizetype n = TotalSize(all);
        // Each name entry adds 4 bytes (key, '=' and ';') plus one TAB, or one TAB fewer when
        // there is no other entry. For example, CN of 5 units, GN of 3 and one 13-byte entry give
        // 13 + 16 + 8 + 2 = 39.
        if (nameEntries > 0)
            n += nameBytes + nameEntries * 4 + (all.isEmpty() ? nameEntries - 1 : nameEntries);
        return n;
    };
    const qsizetype wholeNames = 2 * (nameUnits + groupUnits);
    // Trimming goes in a fixed order: first addresses from the end of the list, then disks from
    // the end.
    while (size(wholeNames) > maxBytes && !addresses.isEmpty())
        addresses.removeLast();
    while (size(wholeNames) > maxBytes && !disks.isEmpty())
        disks.removeLast();
    // Fixed entries are removed from the end (CP first when present, LI last) only while the
    // report is too big even with both names empty; otherwise shortening the names suffices.
    while (size(wholeNames) > maxBytes && !fixed.isEmpty() && size(0) > maxBytes)
        fixed.removeLast();

    // Room left for the code units of both names; the group gives way first.
    qsizetype room = (maxBytes - size(0)) / 2;
    // room is in UTF-16 code units of two bytes each, and a negative value means the report
    // overflows even with empty names. For example, maxBytes 1014 and size(0) 1000 give room 7: a
    // 5-unit name keeps all of its units and the group gets 2.
    if (room < 0)
        room = 0;
    const qsizetype nameRoom = std::min(nameUnits, room);
    const qsizetype groupRoom = std::min(groupUnits, room - nameRoom);

    QList<QByteArray> entries;
    if (f.ComputerName)
        entries.append(Entry("CN", EncodeWideValue(*f.ComputerName, nameRoom)));
    if (f.Group)
        entries.append(Entry("GN", EncodeWideValue(*f.Group, groupRoom)));
    // Names come first, then the fixed entries, disks and address entry, in the order they were
    // sized.
    entries += fixed;
    entries += disks;
    if (const QByteArray ip = addressEntry(); !ip.isEmpty())
        entries.append(ip);

    QByteArray report;
    report.reserve(TotalSize(entries));
    // Puts one TAB between entries, matching TotalSize. In the final trim, a report with no TAB
    // left gets -1 from lastIndexOf and is cut to nothing.
    for (const QByteArray &e : entries) {
        if (!report.isEmpty())
            report.append(EntrySeparator);
        report.append(e);
    }
    // Only a budget below the bare entry overhead can still overflow: then
    // whole entries go from the end.
    while (report.size() > maxBytes)
        report.truncate(std::max<qsizetype>(0, report.lastIndexOf(EntrySeparator)));
    return report;
}
