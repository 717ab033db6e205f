/*
 * Checks how DecodeReport turns a client's report bytes into a TClient record, and how
 * HandleReport forwards a report, decodes it and files it in a TClientTable. A report is a set of
 * TAB-separated entries, each a two-byte key, one unexamined byte, a value and one more unexamined
 * byte. E and Report build such bytes, and Wide gives the UTF-16 form used for names. decode
 * compares one field per table row, rendered as text by Field. The other tests follow reports
 * through the table: which record a report updates, when FirstSeen is renewed, and whether
 * forwarding or decoding comes first.
 */
#include "clients/clienttable.h"
#include "clients/iso8601.h"
#include "clients/reportdecoder.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Decodes a UTF-8 literal, so rows can hold non-ASCII names such as ÄÖ or an emoji.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Takes bytes as written, but a literal stops at its first NUL, so rows with embedded zeros build
// QByteArray with an explicit length instead.
QByteArray B(const char *text)
{
    return QByteArray(text);
}

// UTF-16 code units, low byte first, as client services send names.
QByteArray Wide(const QString &text)
{
    // Splits code units rather than characters, so a character outside the BMP such as an emoji
    // yields its two surrogates, four bytes.
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// key, one unexamined byte, value, one unexamined byte.
QByteArray E(const char *key, const QByteArray &value)
{
    // The = and ; only fill the two unexamined places; unexaminedBytesMayHoldAnything shows that
    // the decoder reads neither.
    return QByteArray(key) + '=' + value + ';';
}

// Joins entries with TAB, the byte the decoder splits on, and adds none after the last one,
// because an empty entry stops decoding.
QByteArray Report(std::initializer_list<QByteArray> entries)
{
    QByteArray report;
    for (const QByteArray &e : entries) {
        if (!report.isEmpty())
            report += '\t';
        report += e;
    }
    return report;
}

// Slots with no letter and both numbers at -1 are unused and skipped, so only filled disks appear,
// each as letter:free/size, joined by spaces.
QString DisksText(const TClient &c)
{
    QStringList parts;
    for (const TDisk &d : c.Disks) {
        if (d.Letter.isNull() && d.Free == -1 && d.Size == -1)
            continue;
        parts << QStringLiteral("%1:%2/%3").arg(d.Letter).arg(d.Free).arg(d.Size);
    }
    return parts.join(u' ');
}

QString StampText(const TDateTimeZ &t)
{
    return t.Exists ? FormatIso8601(t) : S("absent");
}

// One field of a decoded record as text, so each rule is one row of a table.
QString Field(const TClient &c, const QString &field)
{
    // Memory rows print available, total and a derived value. With 1024 of 4096 available that
    // value is 75, the share in use as a percentage. Processor rows print two values, and session
    // rows print three stamps.
    if (field == u"Name")
        return c.Name;
    if (field == u"Group")
        return c.Group;
    if (field == u"PaketSize")
        return QString::number(c.PaketSize);
    if (field == u"MP")
        return QStringLiteral("%1 %2 %3").arg(c.Memory.PhysicalAvail).arg(c.Memory.PhysicalTotal).arg(c.Memory.PhysicalVal);
    if (field == u"MF")
        return QStringLiteral("%1 %2 %3").arg(c.Memory.PagingAvail).arg(c.Memory.PagingTotal).arg(c.Memory.PagingVal);
    if (field == u"CP")
        return QStringLiteral("%1 %2").arg(c.ProcessorLst).arg(c.ProcessorAvr);
    if (field == u"Disks")
        return DisksText(c);
    if (field == u"IP")
        return c.LocalIpList;
    if (field == u"Session")
        return StampText(c.Session.LastLogin) + u' ' + StampText(c.Session.LastLogout) + u' '
            + StampText(c.Session.CurrentTime);
    // A mistyped field name in a row halts the run instead of comparing against nothing.
    qFatal("unknown field");
}

constexpr TDateTime Now = 42005.5; // 2015-01-01 12:00 local

} // namespace

class TestReportDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Each test sees one fixed clock at zone +60, so handled records get repeatable times; cleanup
    // restores the real clock.
    void init() { TClock::SetFixed(1420113600000, 60); }
    void cleanup() { TClock::Reset(); }

    void decode_data();
    void decode();
    void emptyReportGivesStartingValues();
    void unexaminedBytesMayHoldAnything();
    void wideNameCutAtTabByte();
    void elevenDisks();

    void firstSeenRule_data();
    void firstSeenRule();
    void emptySenderDoesNothing();
    void forwardingComesFirst();
    void reportSetsEveryField();
    void nameAndGroupMakeTheClient();
};

// Each row gives a report, the Field to render and the expected text. decode also checks the
// sender address and the length for every row.
void TestReportDecoder::decode_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // Names and groups.
    QTest::newRow("CN ASCII capitals lowered") << E("CN", Wide(S("PC-01")) + '\0') << S("Name") << S("pc-01");
    // Only ASCII A to Z are lowered; Ä and Ö keep their case.
    QTest::newRow("CN non-ASCII capitals kept") << E("CN", Wide(S("ÄÖ-PC")) + '\0') << S("Name") << S("ÄÖ-pc");
    // The value a\0b\0c\0d has seven bytes; the unpaired last byte d is dropped, leaving three
    // code units.
    QTest::newRow("CN odd byte dropped") << E("CN", QByteArray("a\0b\0c\0d", 7)) << S("Name") << S("abc");
    QTest::newRow("CN surrogate pair kept") << E("CN", Wide(S("x😀")) + '\0') << S("Name") << S("x😀");
    // A later CN entry too short to hold a value still counts and empties the name. So does CN=x,
    // whose only value byte is the unexamined last one.
    QTest::newRow("CN entry of two bytes") << Report({E("CN", Wide(S("pc")) + '\0'), B("CN")}) << S("Name") << S("");
    QTest::newRow("CN entry of four bytes") << B("CN=x") << S("Name") << S("");
    // Keys are compared byte for byte, so cn and Cn are unknown keys and the name stays empty.
    QTest::newRow("key cn ignored") << E("cn", Wide(S("pc")) + '\0') << S("Name") << S("");
    QTest::newRow("key Cn ignored") << E("Cn", Wide(S("pc")) + '\0') << S("Name") << S("");
    // Without a GN entry the group is default, but an empty GN value gives an empty group.
    QTest::newRow("no GN is default") << E("CN", Wide(S("pc")) + '\0') << S("Group") << S("default");
    QTest::newRow("GN lowered") << E("GN", Wide(S("Office")) + '\0') << S("Group") << S("office");
    QTest::newRow("GN empty value") << B("GN=;") << S("Group") << S("");
    // When a key repeats, each entry overwrites the value from the one before.
    QTest::newRow("CN repeated, last wins")
        << Report({E("CN", Wide(S("one")) + '\0'), E("CN", Wide(S("two")) + '\0')}) << S("Name") << S("two");

    // Entries.
    QTest::newRow("empty entry stops")
        << Report({E("CN", Wide(S("pc")) + '\0'), B(""), E("GN", Wide(S("g")) + '\0')}) << S("Group") << S("default");
    // Decoding stops at the first empty entry but keeps what came before it, so the name survives
    // while the later GN is lost.
    QTest::newRow("entries before empty count")
        << Report({E("CN", Wide(S("pc")) + '\0'), B(""), E("GN", Wide(S("g")) + '\0')}) << S("Name") << S("pc");
    // A leading TAB makes the first entry empty, so nothing is decoded; a trailing TAB only adds
    // an empty last entry.
    QTest::newRow("TAB at start stops") << QByteArray('\t' + E("CN", Wide(S("pc")) + '\0')) << S("Name") << S("");
    QTest::newRow("trailing TAB harmless") << QByteArray(E("MP", "1,2") + '\t') << S("MP") << S("1 2 50");
    QTest::newRow("entry of one byte ignored") << Report({B("M"), E("MP", "1,2")}) << S("MP") << S("1 2 50");
    QTest::newRow("unknown key ignored") << Report({E("XX", "1,2"), E("MP", "1,2")}) << S("MP") << S("1 2 50");
    // PaketSize counts the whole report: M P = 1 , 2 ; is 7 bytes.
    QTest::newRow("PaketSize is data length") << E("MP", "1,2") << S("PaketSize") << S("7");

    // Number fields.
    QTest::newRow("MP two fields") << E("MP", "1024,4096") << S("MP") << S("1024 4096 75");
    // A missing or unreadable number becomes -1, and the derived value is -1 whenever either
    // number is.
    QTest::newRow("MP one field") << E("MP", "1024") << S("MP") << S("1024 -1 -1");
    QTest::newRow("MP empty") << E("MP", "") << S("MP") << S("-1 -1 -1");
    // A field followed by a comma is trimmed of blanks and control characters on both sides. The
    // last field may have leading blanks, but no control characters and nothing after its digits.
    QTest::newRow("MP blank after first trimmed") << E("MP", "1024 ,4096") << S("MP") << S("1024 4096 75");
    QTest::newRow("MP blank before first trimmed") << E("MP", " 1024,4096") << S("MP") << S("1024 4096 75");
    QTest::newRow("MP controls around first trimmed") << E("MP", "\x01\x1f 1024\x02,4096") << S("MP") << S("1024 4096 75");
    QTest::newRow("MP blank before last accepted") << E("MP", "1024,  4096") << S("MP") << S("1024 4096 75");
    QTest::newRow("MP blank after last refused") << E("MP", "1024,4096 ") << S("MP") << S("1024 -1 -1");
    QTest::newRow("MP control before last refused") << E("MP", "1024,\x01" "4096") << S("MP") << S("1024 -1 -1");
    // Fields after the second are ignored, and the second is trimmed like the first when a comma
    // follows it.
    QTest::newRow("MP third field ignored") << E("MP", "1024,4096,7") << S("MP") << S("1024 4096 75");
    QTest::newRow("MP second trimmed before comma") << E("MP", "1024, 4096 ,7") << S("MP") << S("1024 4096 75");
    // A + or - sign is allowed directly before the digits; a sign followed by a blank, or by
    // nothing, is refused.
    QTest::newRow("MP signs") << E("MP", "+5,-7") << S("MP") << S("5 -7 -1");
    QTest::newRow("MP sign then blank") << E("MP", "- 5,+") << S("MP") << S("-1 -1 -1");
    QTest::newRow("MP text after digits") << E("MP", "12x,5MB") << S("MP") << S("-1 -1 -1");
    QTest::newRow("MP hex refused") << E("MP", "0x10,$10") << S("MP") << S("-1 -1 -1");
    // Any character other than a sign or decimal digits refuses only its own field: 1.5 fails
    // while 2 is still read.
    QTest::newRow("MP decimal point refused") << E("MP", "1.5,2") << S("MP") << S("-1 2 -1");
    // Memory numbers are 64-bit: both limits are read exactly, and one past either limit gives -1
    // instead of wrapping.
    QTest::newRow("MP 64-bit limits") << E("MP", "-9223372036854775808,9223372036854775807") << S("MP")
                                      << S("-9223372036854775808 9223372036854775807 -1");
    QTest::newRow("MP past 64 bits") << E("MP", "9223372036854775808,-9223372036854775809") << S("MP")
                                     << S("-1 -1 -1");
    // Leading zeros do not count toward the length limit.
    QTest::newRow("MP many leading zeros") << E("MP", "000000000000000000000000001,2") << S("MP") << S("1 2 50");
    QTest::newRow("MP repeated, last wins") << Report({E("MP", "1,2"), E("MP", "5")}) << S("MP") << S("5 -1 -1");
    // A repeated MP entry with no value resets all three numbers to -1.
    QTest::newRow("MP entry of three bytes") << Report({E("MP", "1,2"), B("MP=")}) << S("MP") << S("-1 -1 -1");
    QTest::newRow("MF") << E("MF", "512,2048") << S("MF") << S("512 2048 75");
    QTest::newRow("CP") << E("CP", "12,7") << S("CP") << S("12 7");
    // Processor numbers are 32-bit and follow the same limit rule.
    QTest::newRow("CP 32-bit limits") << E("CP", "2147483647,-2147483648") << S("CP") << S("2147483647 -2147483648");
    QTest::newRow("CP past 32 bits") << E("CP", "2147483648,-2147483649") << S("CP") << S("-1 -1");
    QTest::newRow("CP blank last") << E("CP", "5, ") << S("CP") << S("5 -1");

    // Disks.
    QTest::newRow("DF one disk") << E("DF", "C,250,1000") << S("Disks") << S("C:250/1000");
    // The disk letter is the first character left after trimming the first field, and the rest of
    // that field is ignored.
    QTest::newRow("DF letter is first character") << E("DF", " Cdrive ,250,1000") << S("Disks") << S("C:250/1000");
    // A value holding only a letter leaves free and size at -1.
    QTest::newRow("DF letter alone") << E("DF", "C") << S("Disks") << S("C:-1/-1");
    // Bytes outside UTF-16 names are read as Latin-1, so byte E9 becomes é.
    QTest::newRow("DF letter Latin-1") << E("DF", "\xe9,1,2") << S("Disks") << S("é:1/2");
    // As with memory, the last field rejects a trailing blank, so size is -1 while free is still
    // read.
    QTest::newRow("DF size last not trimmed") << E("DF", "C,250,1000 ") << S("Disks") << S("C:250/-1");
    QTest::newRow("DF two disks in order") << Report({E("DF", "C,1,2"), E("DF", "D,3,4")}) << S("Disks")
                                           << S("C:1/2 D:3/4");
    // A disk entry whose first field is empty after trimming takes no slot, and later entries fill
    // slots in report order.
    QTest::newRow("DF empty first field skipped")
        << Report({E("DF", ",1,2"), E("DF", "D,3,4")}) << S("Disks") << S("D:3/4");
    QTest::newRow("DF blank first field skipped")
        << Report({E("DF", "C,1,2"), E("DF", "  ,5,6"), E("DF", "E,3,4")}) << S("Disks") << S("C:1/2 E:3/4");
    QTest::newRow("DF empty value skipped") << Report({E("DF", ""), E("DF", "D,3,4")}) << S("Disks") << S("D:3/4");
    // A lone blank is the last field, so it is not trimmed and becomes the letter itself.
    QTest::newRow("DF blank alone fills") << E("DF", " ") << S("Disks") << S(" :-1/-1");

    // Texts.
    QTest::newRow("IP as sent") << E("IP", " 10.0.0.7;192.168.1.2 ") << S("IP") << S(" 10.0.0.7;192.168.1.2 ");
    QTest::newRow("IP Latin-1") << E("IP", "caf\xe9") << S("IP") << S("café");
    // The IP text is kept byte for byte, with blanks, line breaks and NUL included.
    QTest::newRow("IP with CR LF NUL kept in memory") << E("IP", QByteArray("a\r\nb\0c", 6)) << S("IP")
                                                      << QString::fromLatin1("a\r\nb\0c", 6);
    QTest::newRow("session stamps")
        << Report({E("LI", "2015-01-05T10:20:30Z"), E("LO", "2015-01-04T08:00:00+01:00"), E("CU", "2015-01-05t10:21:00-05:30")})
        << S("Session") << S("2015-01-05T10:20:30Z 2015-01-04T08:00:00+01:00 2015-01-05T10:21:00-05:30");
    // A stamp that ParseIso8601 refuses, including a date alone or an empty value, leaves the
    // field absent.
    QTest::newRow("session stamp unreadable")
        << Report({E("LI", "2015-02-30T10:00:00Z"), E("LO", "2015-01-05"), E("CU", "")}) << S("Session")
        << S("absent absent absent");
    // A later unreadable LI entry replaces an earlier good one.
    QTest::newRow("session stamp repeated, last wins")
        << Report({E("LI", "2015-01-05T10:20:30Z"), E("LI", "garbage")}) << S("Session") << S("absent absent absent");
}

void TestReportDecoder::decode()
{
    QFETCH(QByteArray, report);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const TClient c = DecodeReport(report, S("10.0.0.7"), Now);
    QCOMPARE(Field(c, field), expected);
    QCOMPARE(c.ClientIp, S("10.0.0.7"));
    // In every row PaketSize equals the report length, whatever the entries held.
    QCOMPARE(c.PaketSize, int(report.size()));
}

// Only the fields set on expected differ from a default TClient, so an empty report changes
// nothing else, FirstSeen included.
void TestReportDecoder::emptyReportGivesStartingValues()
{
    const TClient c = DecodeReport(QByteArray(), S("10.1.2.3"), Now);
    TClient expected;
    expected.Group = S("default");
    expected.Alive = AliveOnline;
    expected.LastSeen = Now;
    expected.PaketSize = 0;
    expected.ClientIp = S("10.1.2.3");
    QVERIFY(c == expected);
}

void TestReportDecoder::unexaminedBytesMayHoldAnything()
{
    const QByteArray plain = Report({E("CN", Wide(S("PC")) + '\0'), E("MP", "1,4"), E("DF", "C,1,2")});
    QByteArray odd = plain;
    // Bytes 3 and n of every entry changed to arbitrary values (but not TAB).
    for (qsizetype start = 0; start < odd.size();) {
        // Each entry runs from start up to the next TAB or the end. Byte start + 2 follows the
        // key, and end - 1 is the entry's last byte.
        qsizetype end = odd.indexOf('\t', start);
        if (end < 0)
            end = odd.size();
        odd[start + 2] = char(0xFF);
        odd[end - 1] = char(0x00);
        start = end + 1;
    }
    // The altered report must differ from the plain one yet decode to an equal record.
    QVERIFY(odd != plain);
    QVERIFY(DecodeReport(odd, S("1.2.3.4"), Now) == DecodeReport(plain, S("1.2.3.4"), Now));
}

// A code unit whose low byte is 0x09 ends the entry: what follows is another
// entry, read by its first two bytes.
void TestReportDecoder::wideNameCutAtTabByte()
{
    // "ab" then U+4D09 (bytes 09 4D = TAB 'M') and U+3D50 (bytes 50 3D = 'P' '=').
    QByteArray report = B("CN=") + Wide(S("ab")) + Wide(QString(QChar(0x4D09)) + QChar(0x3D50)) + B("3,8;");
    // Bytes 09 4D split the name: the entry becomes CN=a\0b\0, and 4D 50 3D start a second entry,
    // MP=3,8;.
    const TClient c = DecodeReport(report, S("1.2.3.4"), Now);
    QCOMPARE(c.Name, S("a")); // value "a\0b": the last byte before the cut is not examined
    QCOMPARE(c.Memory.PhysicalAvail, 3);
    QCOMPARE(c.Memory.PhysicalTotal, 8);
    // 3 of 8 available gives 62.
    QCOMPARE(int(c.Memory.PhysicalVal), 62);
}

void TestReportDecoder::elevenDisks()
{
    QList<QByteArray> entries;
    for (int i = 0; i < 11; ++i)
        entries << E("DF", QByteArray(1, char('C' + i)) + ',' + QByteArray::number(i) + ",100");
    entries << E("DF", "Z,1,1");
    QByteArray report = entries.join('\t');
    const TClient c = DecodeReport(report, S("1.2.3.4"), Now);
    // Only the first MaxDisks slots are checked, in report order; with free i out of 100 the
    // derived value is 100 - i.
    for (int i = 0; i < MaxDisks; ++i) {
        QCOMPARE(c.Disks[size_t(i)].Letter, QChar(u'C' + i));
        QCOMPARE(c.Disks[size_t(i)].Free, i);
        QCOMPARE(int(c.Disks[size_t(i)].Val), 100 - i);
    }
}

void TestReportDecoder::firstSeenRule_data()
{
    QTest::addColumn<int>("aliveBefore");
    QTest::addColumn<bool>("storedFirst"); // restored from the store rather than added by a report
    QTest::addColumn<bool>("newFirstSeen");

    QTest::newRow("on-line keeps") << int(AliveOnline) << false << false;
    QTest::newRow("settled keeps") << int(AliveSettled) << false << false;
    QTest::newRow("warning keeps") << int(AliveWarning) << false << false;
    // FirstSeen is renewed only when the stored record was timed out; the online, settled and
    // warning states keep the original.
    QTest::newRow("timed out renews") << int(AliveTimedOut) << false << true;
    QTest::newRow("restored renews") << int(AliveTimedOut) << true << true;
}

void TestReportDecoder::firstSeenRule()
{
    QFETCH(int, aliveBefore);
    QFETCH(bool, storedFirst);
    QFETCH(bool, newFirstSeen);

    TClientTable table;
    QList<TClient> saved;
    table.SetSaveHook([&saved](const TClient &c) { saved << c; });
    const QByteArray report = Report({E("CN", Wide(S("PC")) + '\0'), E("MP", "1,2")});
    constexpr TDateTime earlier = 42000.25, later = 42001.75;

    TClient *stored = nullptr;
    if (storedFirst) {
        // The restored record decodes the same report, then is marked timed out with an older
        // FirstSeen and added straight to the table.
        TClient restored = DecodeReport(report, S("10.0.0.1"), earlier);
        restored.Alive = AliveTimedOut;
        restored.FirstSeen = earlier - 1;
        stored = table.AddClient(restored, false);
    } else {
        // The first report creates the record with FirstSeen at its time and saves it once.
        HandleReport(&table, 1, report, S("10.0.0.1"), earlier);
        stored = table.FindClient(S("pc"), S("default"));
        QVERIFY(stored);
        QCOMPARE(stored->FirstSeen, earlier); // the first report the hub ever gets
        QCOMPARE(saved.size(), 1);
        // The state is forced after the first report, so the second report meets the state this
        // row chose.
        stored->Alive = uint8_t(aliveBefore);
    }
    const TDateTime firstBefore = stored->FirstSeen;
    saved.clear();

    // A second report from another address, with the same name and default group, must update the
    // same record in place.
    HandleReport(&table, 1, report, S("10.0.0.2"), later);
    QCOMPARE(table.Count(), 1);
    QCOMPARE(table.At(0), stored);
    QCOMPARE(stored->FirstSeen, newFirstSeen ? later : firstBefore);
    QCOMPARE(stored->LastSeen, later);
    QCOMPARE(stored->Alive, AliveOnline);
    // The sender address follows the latest report, and the state returns to online.
    QCOMPARE(stored->ClientIp, S("10.0.0.2"));
    // Exactly one save is made per handled report, and it carries the FirstSeen just decided.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0].FirstSeen, stored->FirstSeen);
}

void TestReportDecoder::emptySenderDoesNothing()
{
    TClientTable table;
    int forwarded = 0;
    QSignalSpy added(&table, &TClientTable::ClientAdded);
    // An empty sender address stops handling before forwarding or decoding: no hand-over call, no
    // ClientAdded signal and no row.
    HandleReport(&table, 7, E("CN", Wide(S("pc")) + '\0'), QString(), Now,
                 [&forwarded](uint16_t, const QByteArray &) { ++forwarded; });
    QCOMPARE(forwarded, 0);
    QCOMPARE(added.count(), 0);
    QCOMPARE(table.Count(), 0);
}

void TestReportDecoder::forwardingComesFirst()
{
    TClientTable table;
    // The empty entry stops decoding after the name, yet the hand-over must still receive the full
    // bytes unchanged.
    const QByteArray report = Report({E("CN", Wide(S("pc")) + '\0'), B(""), B("garbage")});
    QList<uint16_t> funs;
    QList<QByteArray> datas;
    HandleReport(&table, 0x1234, report, S("10.0.0.1"), Now, [&](uint16_t fun, const QByteArray &data) {
        QCOMPARE(table.Count(), 0); // before any decoding
        funs << fun;
        datas << data;
    });
    QCOMPARE(funs, QList<uint16_t>{0x1234});
    QCOMPARE(datas, QList<QByteArray>{report});
    QCOMPARE(table.Count(), 1);

    // Without a hand-over (forwarding off) the report is still decoded.
    HandleReport(&table, 1, E("CN", Wide(S("other")) + '\0'), S("10.0.0.1"), Now);
    // HandleReport without a hand-over callback still decodes and files the report.
    QCOMPARE(table.Count(), 2);
}

void TestReportDecoder::reportSetsEveryField()
{
    TClientTable table;
    HandleReport(&table, 1,
                 Report({E("CN", Wide(S("pc")) + '\0'), E("MP", "1,4"), E("MF", "1,4"), E("CP", "5,6"),
                         E("DF", "C,1,2"), E("DF", "D,1,2"), E("IP", "10.0.0.1"), E("LI", "2015-01-05T10:20:30Z")}),
                 S("10.0.0.1"), Now);
    // The second report lacks most keys, so every field it leaves out is reset rather than kept
    // from the first report.
    HandleReport(&table, 1, Report({E("CN", Wide(S("pc")) + '\0'), E("DF", "E,5,10")}), S("10.0.0.1"), Now + 1);

    QCOMPARE(table.Count(), 1);
    const TClient &c = *table.At(0);
    QCOMPARE(Field(c, S("MP")), S("-1 -1 -1"));
    QCOMPARE(Field(c, S("MF")), S("-1 -1 -1"));
    QCOMPARE(Field(c, S("CP")), S("-1 -1"));
    // Disks are replaced as a set: only E remains, not C or D.
    QCOMPARE(Field(c, S("Disks")), S("E:5/10"));
    QCOMPARE(Field(c, S("Session")), S("absent absent absent"));
    QVERIFY(c.LocalIpList.isEmpty());
    // FirstSeen stays at the first report's time while LastSeen takes the second's.
    QCOMPARE(c.FirstSeen, Now);
    QCOMPARE(c.LastSeen, Now + 1);
}

void TestReportDecoder::nameAndGroupMakeTheClient()
{
    TClientTable table;
    HandleReport(&table, 1, E("CN", Wide(S("pc")) + '\0'), S("10.0.0.1"), Now);
    HandleReport(&table, 1, Report({E("CN", Wide(S("pc")) + '\0'), E("GN", Wide(S("a")) + '\0')}), S("10.0.0.1"), Now);
    HandleReport(&table, 1, Report({E("CN", Wide(S("pc")) + '\0'), E("GN", Wide(S("b")) + '\0')}), S("10.0.0.1"), Now);
    HandleReport(&table, 1, Report({E("CN", Wide(S("PC")) + '\0'), E("GN", Wide(S("A")) + '\0')}), S("10.0.0.1"), Now);
    HandleReport(&table, 1, QByteArray(), S("10.0.0.1"), Now);
    // A record is found by lowered name and group, so PC in group A lands on the existing pc/a
    // row. The empty report makes its own row with an empty name and the default group, and rows
    // keep the order they were added in.
    QCOMPARE(table.Count(), 4);
    QCOMPARE(table.FindClientRow(S("pc"), S("default")), 0);
    QCOMPARE(table.FindClientRow(S("pc"), S("a")), 1);
    QCOMPARE(table.FindClientRow(S("pc"), S("b")), 2);
    QCOMPARE(table.FindClientRow(S(""), S("default")), 3);
    QCOMPARE(table.At(3)->PaketSize, 0);
}

QTEST_GUILESS_MAIN(TestReportDecoder)
#include "tst_reportdecoder.moc"
