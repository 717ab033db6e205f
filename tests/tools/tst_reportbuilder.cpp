/*
 * Tests BuildReport against the hub's own DecodeReport, so what the reporting side writes is
 * checked by what the hub reads. Rows for FormatReportTime cover time stamps with zone offsets in
 * minutes. Round-trip rows encode TReportFigures within MaxDatagramData and compare every decoded
 * field with what was sent. Further slots pin the exact byte framing, the replacement of name
 * characters whose UTF-16 bytes contain a TAB, and the order in which lists are cut to fit one
 * datagram.
 */
#include "reportbuilder.h"

#include "clients/iso8601.h"
#include "clients/reportdecoder.h"
#include "link/datagram.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets TReportFigures serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(TReportFigures)

namespace {

// Sets every optional figure, with three disks and two addresses, as a base that later rows edit.
TReportFigures Full()
{
    TReportFigures f;
    f.ComputerName = u"PC-01"_s;
    f.Group = u"Office"_s;
    f.LastLogin = TReportTime{1797499230, 60};      // 2026-12-17T10:20:30+01:00
    // A negative zone, -330 minutes, lies west of UTC.
    f.LastLogout = TReportTime{1797400000, -330};
    f.CurrentTime = TReportTime{1797500000, 0};
    f.Physical = TAmount{1834, 7953};
    f.Paging = TAmount{0, 2047};
    f.Processor = TProcessorLoad{7, 12};
    // The third disk has zero free and zero size, and the round trip must still keep it.
    f.Disks = {{'C', 81123, 258019, u"/"_s}, {'D', 5, 511, u"/boot/efi"_s}, {'E', 0, 0, u"/srv"_s}};
    f.Addresses = {u"192.0.2.2"_s, u"10.0.0.17"_s};
    return f;
}

// Disks lettered from C, with free 1000+i and size 100000+i so each entry differs; n = 11 gives C
// through M.
QList<TReportDisk> Disks(int n)
{
    QList<TReportDisk> disks;
    for (int i = 0; i < n; ++i)
        disks.append({char('C' + i), 1000 + i, 100000 + i, QString()});
    return disks;
}

// What the hub must hold after decoding: names with ASCII capitals lowered.
QString Lowered(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        // Only A–Z are shifted by 32 to a–z; non-ASCII capitals such as Ö stay as they are.
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

void CompareTime(const TDateTimeZ &decoded, const std::optional<TReportTime> &sent)
{
    // Exists must match whether a time was sent; when one was, both the zone minutes and the ISO
    // text must agree.
    QCOMPARE(decoded.Exists, sent.has_value());
    if (!sent)
        return;
    QCOMPARE(int(decoded.TimeZone), sent->ZoneMinutes);
    // Compares bytes: the hub formatter's output narrowed to Latin-1 against the builder's own
    // text.
    QCOMPARE(FormatIso8601(decoded).toLatin1(), FormatReportTime(*sent));
}

} // namespace

class TestReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void formatsTimeStamps_data();
    void formatsTimeStamps();
    void roundTripThroughTheHubsDecoder_data();
    void roundTripThroughTheHubsDecoder();
    void entriesAreFramedAsTheHubReadsThem();
    void tabBytesNeverReachAName_data();
    void tabBytesNeverReachAName();
    void staysWithinOneDatagram_data();
    void staysWithinOneDatagram();
};

void TestReportBuilder::formatsTimeStamps_data()
{
    QTest::addColumn<qlonglong>("utc");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("epoch utc") << 0LL << 0 << QByteArray("1970-01-01T00:00:00Z");
    QTest::newRow("east") << 1797499230LL << 60 << QByteArray("2026-12-17T10:20:30+01:00");
    QTest::newRow("west half hour") << 1797499230LL << -330 << QByteArray("2026-12-17T03:50:30-05:30");
    QTest::newRow("crosses midnight") << 1797465600LL << 345 << QByteArray("2026-12-17T05:45:00+05:45");
    QTest::newRow("leap day") << 1709164800LL << 0 << QByteArray("2024-02-29T00:00:00Z");
    // -86400 is one day before the epoch, 1969-12-31T00:00Z; a zone of -60 moves local time back
    // one hour, to 23:00 on the day before.
    QTest::newRow("before 1970") << -86400LL << -60 << QByteArray("1969-12-30T23:00:00-01:00");
    // An empty expected text means the value cannot be written: a year past 9999 here, or a zone
    // of a whole day, 1440 minutes, in the next row.
    QTest::newRow("year 10000") << 253402300800LL << 0 << QByteArray();
    QTest::newRow("zone of a day") << 0LL << 1440 << QByteArray();
}

void TestReportBuilder::formatsTimeStamps()
{
    QFETCH(qlonglong, utc);
    QFETCH(int, zone);
    QFETCH(QByteArray, text);
    QCOMPARE(FormatReportTime(TReportTime{utc, zone}), text);
}

void TestReportBuilder::roundTripThroughTheHubsDecoder_data()
{
    QTest::addColumn<TReportFigures>("figures");
    QTest::addColumn<int>("disksKept");

    QTest::newRow("every figure") << Full() << 3;
    // An empty figure set decodes as an empty name, the group default, and -1 for every number.
    QTest::newRow("nothing") << TReportFigures{} << 0;
    {
        TReportFigures f;
        f.ComputerName = u"only-a-name"_s;
        // Last is 100 and Average is 0, so swapped fields would show up.
        f.Processor = TProcessorLoad{100, 0};
        QTest::newRow("name and processor only") << f << 0;
    }
    {
        TReportFigures f = Full();
        f.Group.reset();
        f.LastLogout.reset();
        f.Paging.reset();
        f.Addresses.clear();
        QTest::newRow("no group, logout, swap or addresses") << f << 3;
    }
    {
        TReportFigures f = Full();
        f.Disks = Disks(11);
        // One disk more than the ten kept; only the first ten survive.
        QTest::newRow("eleven disks") << f << 10;
    }
    {
        TReportFigures f = Full();
        f.ComputerName = u"Müller-PC Ærø 東京 😀"_s;
        f.Group = u"ÖLGRUPPE Ñ"_s;
        QTest::newRow("non-ASCII names") << f << 3;
    }
    {
        TReportFigures f = Full();
        f.ComputerName = u"X"_s;
        f.Group = u"abc"_s;
        QTest::newRow("odd name lengths") << f << 3;
    }
    {
        TReportFigures f = Full();
        f.ComputerName = QString();
        f.Group = QString();
        QTest::newRow("empty names") << f << 3;
    }
    {
        TReportFigures f = Full();
        // The largest and smallest int64 values and a negative free figure must all pass through
        // unchanged.
        f.Physical = TAmount{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
        f.Paging = TAmount{-5, 0};
        // A size with thirteen digits.
        f.Disks = {{'C', 9, 1234567890123, u"/"_s}};
        QTest::newRow("extreme and odd-length numbers") << f << 1;
    }
    {
        TReportFigures f = Full();
        // Comma, space and TAB letters are dropped, which leaves only Z; the loop below applies
        // the same rule with Letter > ' ' and not ','.
        f.Disks = {{',', 1, 2, {}}, {' ', 1, 2, {}}, {'\t', 1, 2, {}}, {'Z', 3, 4, {}}};
        QTest::newRow("unusable letters left out") << f << 1;
    }
}

void TestReportBuilder::roundTripThroughTheHubsDecoder()
{
    QFETCH(TReportFigures, figures);
    QFETCH(int, disksKept);

    // Built with the full datagram budget, so none of these rows is cut.
    const QByteArray report = BuildReport(figures, MaxDatagramData);
    const TClient c = DecodeReport(report, u"127.0.0.1"_s, 0);

    // The hub records the size of the data it decoded.
    QCOMPARE(c.PaketSize, int(report.size()));
    QCOMPARE(c.Name, Lowered(figures.ComputerName.value_or(QString())));
    // A missing group decodes as default, while a present but empty one decodes as empty.
    QCOMPARE(c.Group, figures.Group ? Lowered(*figures.Group) : u"default"_s);
    CompareTime(c.Session.LastLogin, figures.LastLogin);
    CompareTime(c.Session.LastLogout, figures.LastLogout);
    CompareTime(c.Session.CurrentTime, figures.CurrentTime);
    QCOMPARE(c.Memory.PhysicalAvail, figures.Physical ? figures.Physical->FreeMB : -1);
    QCOMPARE(c.Memory.PhysicalTotal, figures.Physical ? figures.Physical->TotalMB : -1);
    QCOMPARE(c.Memory.PagingAvail, figures.Paging ? figures.Paging->FreeMB : -1);
    QCOMPARE(c.Memory.PagingTotal, figures.Paging ? figures.Paging->TotalMB : -1);
    QCOMPARE(c.ProcessorLst, figures.Processor ? figures.Processor->Last : -1);
    QCOMPARE(c.ProcessorAvr, figures.Processor ? figures.Processor->Average : -1);
    // Addresses arrive as a single text joined by comma and space.
    QCOMPARE(c.LocalIpList, figures.Addresses.join(u", "));

    // The usable disks in order, the rest of the ten entries empty.
    QList<TReportDisk> usable;
    for (const TReportDisk &d : figures.Disks) {
        if (d.Letter > ' ' && d.Letter != ',')
            usable.append(d);
    }
    for (int i = 0; i < MaxDisks; ++i) {
        const TDisk &got = c.Disks[size_t(i)];
        if (i < disksKept) {
            // Letters travel as one byte, so the expected QChar is that byte read as unsigned.
            QCOMPARE(got.Letter, QChar(char16_t(uint8_t(usable.at(i).Letter))));
            QCOMPARE(got.Free, usable.at(i).FreeMB);
            QCOMPARE(got.Size, usable.at(i).SizeMB);
        } else {
            // Unused entries decode with a null letter and -1 for size and free; the message names
            // the index that failed.
            QVERIFY2(got.Letter.isNull() && got.Size == -1 && got.Free == -1, qPrintable(QString::number(i)));
        }
    }
}

void TestReportBuilder::entriesAreFramedAsTheHubReadsThem()
{
    TReportFigures f;
    f.ComputerName = u"Ab"_s;
    f.Physical = TAmount{1, 2};
    f.Disks = {{'C', 3, 4, {}}};
    f.Addresses = {u"192.0.2.2"_s, u"10.0.0.1"_s};
    // The name is written as UTF-16 little-endian bytes ("A\0b\0" for "Ab"), and the length 8
    // keeps the zero bytes in the array. Each later entry starts with a TAB and ends with a
    // semicolon, and figures that are absent write no entry.
    const QByteArray expected = QByteArray("CN=A\0b\0;", 8) + "\tMP=1,2;\tDF=C,3,4;\tIP=192.0.2.2, 10.0.0.1;";
    QCOMPARE(BuildReport(f, MaxDatagramData), expected);
}

void TestReportBuilder::tabBytesNeverReachAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("decoded");
    // Each row holds a name with a 0x09 byte in the low or high half of a UTF-16 code unit; such
    // characters become ?, while characters without one pass through.
    QTest::newRow("TAB itself") << u"a\tb"_s << u"a?b"_s;
    QTest::newRow("U+0109 low byte") << u"Zu\u0109"_s << u"zu?"_s;
    QTest::newRow("U+0900 high byte") << u"\u0900X"_s << u"?x"_s;
    // Both characters have 0x09 as their high byte.
    QTest::newRow("Devanagari") << u"\u0928\u092E"_s << u"??"_s;
    // A single ? replaces both code units of the pair, not one per unit.
    QTest::newRow("U+1F409 low surrogate DC09, whole pair replaced") << u"a\U0001F409b"_s << u"a?b"_s;
    QTest::newRow("U+2409 symbol for TAB, low byte 0x09") << u"\u2409"_s << u"?"_s;
    QTest::newRow("U+2190 kept") << u"\u2190"_s << u"\u2190"_s;
    QTest::newRow("other pair kept") << u"\U0001F600"_s << u"\U0001F600"_s;
}

void TestReportBuilder::tabBytesNeverReachAName()
{
    QFETCH(QString, name);
    QFETCH(QString, decoded);
    TReportFigures f;
    f.ComputerName = name;
    f.Group = name;
    f.Physical = TAmount{1, 2};
    const QByteArray report = BuildReport(f, MaxDatagramData);
    const TClient c = DecodeReport(report, u"127.0.0.1"_s, 0);
    QCOMPARE(c.Name, decoded);
    QCOMPARE(c.Group, decoded);
    // The entries after the names are still read.
    QCOMPARE(c.Memory.PhysicalTotal, 2);
    // Only the TABs that open the group and memory entries remain, so neither name let one
    // through.
    QCOMPARE(report.count('\t'), 2);
}

void TestReportBuilder::staysWithinOneDatagram_data()
{
    QTest::addColumn<TReportFigures>("figures");
    QTest::addColumn<int>("disksKept");
    QTest::addColumn<bool>("namesWhole");

    TReportFigures many = Full();
    many.Disks = Disks(10);
    // Two hundred addresses, with i / 250 and i % 250 as the last two octets, far more than fit.
    for (int i = 0; i < 200; ++i)
        many.Addresses.append(u"172.16.%1.%2"_s.arg(i / 250).arg(i % 250));
    // When room runs short, addresses are cut first: all ten disks and both whole names remain.
    QTest::newRow("address list cut first") << many << 10 << true;

    TReportFigures longNames = many;
    longNames.ComputerName = QString(300, u'N');
    longNames.Group = QString(300, u'G');
    // 300-character names leave no room for disks, and the names themselves are shortened.
    QTest::newRow("then disks, then names") << longNames << 0 << false;

    TReportFigures pairs = many;
    pairs.Addresses.clear();
    pairs.Disks.clear();
    // Four hundred copies of one four-byte UTF-8 sequence, each a surrogate pair in UTF-16, so a
    // cut could fall inside a pair.
    pairs.ComputerName = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(400);
    QTest::newRow("names cut between surrogate pairs") << pairs << 0 << false;
}

void TestReportBuilder::staysWithinOneDatagram()
{
    QFETCH(TReportFigures, figures);
    QFETCH(int, disksKept);
    QFETCH(bool, namesWhole);

    const QByteArray report = BuildReport(figures, MaxDatagramData);
    QVERIFY2(report.size() <= MaxDatagramData, qPrintable(QString::number(report.size())));
    QVERIFY(report.size() > MaxDatagramData - 40); // it fills the datagram, not more than needed
    const TClient c = DecodeReport(report, u"127.0.0.1"_s, 0);

    int disks = 0;
    for (const TDisk &d : c.Disks)
        disks += d.Letter.isNull() ? 0 : 1;
    QCOMPARE(disks, disksKept);
    // Whole addresses, from the front of the list.
    const QString sent = figures.Addresses.join(u", ");
    // The decoded list must be a prefix of what was sent and end at an address boundary: nothing,
    // everything, or followed by comma and space.
    QVERIFY(sent.startsWith(c.LocalIpList));
    QVERIFY(c.LocalIpList.isEmpty() || sent.size() == c.LocalIpList.size()
            || sent.mid(c.LocalIpList.size(), 2) == u", ");
    // The figures that are not lists are always there.
    QCOMPARE(c.Memory.PhysicalTotal, figures.Physical->TotalMB);
    QCOMPARE(c.ProcessorAvr, figures.Processor->Average);
    QVERIFY(c.Session.CurrentTime.Exists);

    const QString name = Lowered(*figures.ComputerName);
    // A missing group is expected as default.
    const QString group = Lowered(figures.Group.value_or(u"default"_s));
    if (namesWhole) {
        QCOMPARE(c.Name, name);
        QCOMPARE(c.Group, group);
    } else {
        QVERIFY(!c.Name.isEmpty() && name.startsWith(c.Name));
        QVERIFY(group.startsWith(c.Group));
        // A cut name never ends on a lone high surrogate.
        QVERIFY(!c.Name.back().isHighSurrogate());
    }
}

QTEST_GUILESS_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
