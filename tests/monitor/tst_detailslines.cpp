/*
 * Checks the detail lines built for one client: which lines appear for which figures, their
 * wording, their group number and the status ball each one carries. Helpers start from a bare
 * client seen at 09:30 and 11:45, fill memory and disk figures, and run DerivePercentages so the
 * percentage fields exist before DetailLines reads them. The data-driven test compares whole
 * lists, so each expected row is assembled in group order: network lines, session lines, then
 * memory, processor and disk lines. initTestCase fixes the locale and the clock, and every date
 * text in the expected captions depends on both.
 */
#include "clients/client.h"
#include "clients/datetime.h"
#include "monitor/detailslines.h"
#include "monitor/status.h"

#include <QLocale>
#include <QTest>

namespace {

constexpr int64_t Noon = 1765972800000; // 2025-12-17T12:00:00Z

// Builds a TDateTime on one fixed calendar day; if TryEncodeDateTime fails, t stays 0, so a bad
// hour or minute yields 0 rather than an error.
TDateTime At(int hour, int minute)
{
    TDateTime t = 0;
    TryEncodeDateTime(TCalendarFields{2025, 12, 17, hour, minute, 0, 0}, &t);
    return t;
}

// A client that sent nothing but its name, seen at 09:30 and 11:45.
TClient Bare(const QString &ip = QStringLiteral("192.168.1.20"))
{
    TClient c;
    c.Name = QStringLiteral("pc");
    c.ClientIp = ip;
    c.FirstSeen = At(9, 30);
    c.LastSeen = At(11, 45);
    return c;
}

// Takes the client by value and returns the filled copy, so a data row can pass Derived(x) inline
// while x stays unchanged; rows whose expected captions show percentages run their client through
// this first.
TClient Derived(TClient c)
{
    DerivePercentages(c);
    return c;
}

// A zero letter leaves the slot's letter as a null QChar, which stands for an unnamed disk; sizes
// and free amounts are in MB.
void SetDisk(TClient &c, int slot, char letter, int64_t size, int64_t free)
{
    c.Disks[size_t(slot)].Letter = letter ? QChar(QLatin1Char(letter)) : QChar();
    c.Disks[size_t(slot)].Size = size;
    c.Disks[size_t(slot)].Free = free;
}

TThresholds AllOn()
{
    TThresholds t;
    t.DiskCheck = t.MemoryCheck = t.ProcessorCheck = true;
    return t;
}

// The ball defaults to -1, the value for a line without a status picture; the group is one of the
// five header indexes 0 to 4.
TDetailLine L(int group, const QString &caption, int ball = -1)
{
    return TDetailLine{group, caption, ball};
}

// Prefixes the output of DateTimeText, so the expected text follows the same locale and clock as
// the code under test instead of a hard-coded format.
QString Seen(const char *which, TDateTime t)
{
    return QLatin1StringView(which) + DateTimeText(t);
}

QList<TDetailLine> SeenLines()
{
    return {L(DetailsSession, Seen("First seen online: ", At(9, 30))),
            L(DetailsSession, Seen("Last seen online: ", At(11, 45)))};
}

// A sender address that is not a public internet address gives this single network line.
QList<TDetailLine> Unknown()
{
    return {L(DetailsNetwork, QStringLiteral("Internet IP: UNKNOWN"))};
}

} // namespace

Q_DECLARE_METATYPE(TClient)
Q_DECLARE_METATYPE(TThresholds)
Q_DECLARE_METATYPE(QList<TDetailLine>)

namespace QTest {
// On a mismatch, QCOMPARE prints this text for both lists, one entry per line as group, caption
// and ball; QTest frees the buffer with delete[], hence qstrdup rather than a pointer into the
// temporary QByteArray.
template <>
char *toString(const QList<TDetailLine> &lines)
{
    QByteArray text;
    for (const TDetailLine &l : lines)
        text += QByteArray::number(l.Group) + ' ' + l.Caption.toUtf8() + " (" + QByteArray::number(l.Ball) + ")\n";
    return qstrdup(text.constData());
}
} // namespace QTest

class TestDetailsLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Pins the locale so that the short date and time formats in the expected captions match
        // on any machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Freezes the clock so that the date texts stay stable; the 120 is in minutes, and session
        // times from other zones are shifted to it, as sessionTimes checks.
        TClock::SetFixed(Noon, 120); // the hub's zone: GMT+2
    }
    void cleanupTestCase() { TClock::Reset(); }

    void groupHeaders()
    {
        const QStringList headers{DetailsGroupHeader(0), DetailsGroupHeader(1), DetailsGroupHeader(2),
                                  DetailsGroupHeader(3), DetailsGroupHeader(4)};
        QCOMPARE(headers, QStringList({u"Network IP"_qs, u"Session time"_qs, u"Used memory"_qs,
                                       u"Processor utilization"_qs, u"Used space in hard disks"_qs}));
        // Indexes outside 0 to 4 give an empty header instead of failing.
        QVERIFY(DetailsGroupHeader(5).isEmpty());
        QVERIFY(DetailsGroupHeader(-1).isEmpty());
    }

    void lines_data()
    {
        QTest::addColumn<TClient>("client");
        QTest::addColumn<TThresholds>("thresholds");
        QTest::addColumn<QList<TDetailLine>>("expected");

        QTest::newRow("name only, private sender") << Bare() << TThresholds() << Unknown() + SeenLines();
        QTest::newRow("internet sender") << Bare(u"203.0.113.7"_qs) << TThresholds()
                                         << QList<TDetailLine>{L(0, u"Internet IP: 203.0.113.7"_qs)} + SeenLines();
        // Each of these lacks a public address: an empty string, an incomplete address, loopback,
        // the 10, 172.16 and 169.254 blocks, and non-numeric text; every row expects the UNKNOWN
        // line.
        for (const char *ip : {"", "1.2.3", "127.0.0.1", "10.1.2.3", "172.16.5.4", "169.254.1.1", "a.b.c.d"})
            QTest::newRow(qPrintable(u"not internet: "_qs + QLatin1StringView(ip)))
                << Bare(QLatin1StringView(ip)) << TThresholds() << Unknown() + SeenLines();
        // 172.32 lies just past the 172.16 to 172.31 private block, so it counts as an internet
        // address.
        QTest::newRow("172.32 is internet") << Bare(u"172.32.0.1"_qs) << TThresholds()
                                            << QList<TDetailLine>{L(0, u"Internet IP: 172.32.0.1"_qs)} + SeenLines();

        TClient ips = Bare();
        ips.LocalIpList = u"192.168.1.20;10.0.0.7"_qs;
        // The local list is shown exactly as sent, separators included, after the internet line in
        // the same group.
        QTest::newRow("local list as sent")
            << ips << TThresholds()
            << Unknown() + QList<TDetailLine>{L(0, u"Local IP list: 192.168.1.20;10.0.0.7"_qs)} + SeenLines();

        // Physical 8192 MB with 3000 free is 63 % used; paging 4096 with 1024 free 75 %.
        TClient memory = Bare();
        memory.Memory.PhysicalTotal = 8192;
        memory.Memory.PhysicalAvail = 3000;
        memory.Memory.PagingTotal = 4096;
        memory.Memory.PagingAvail = 1024;
        memory = Derived(memory);
        const QList<TDetailLine> memoryOff{L(2, u"Physical: 63%, free: 3000MB"_qs),
                                           L(2, u"Paging file: 75%, free: 1024MB"_qs)};
        QTest::newRow("memory, not monitored") << memory << TThresholds() << Unknown() + SeenLines() + memoryOff;
        TThresholds memoryOn;
        memoryOn.MemoryCheck = true;
        // Only the physical line is rated: 63 is below the medium of 70, so it gets StatusNormal,
        // while the paging line gets no ball even at 75.
        QTest::newRow("memory 63 against 70/90: green ball")
            << memory << memoryOn
            << Unknown() + SeenLines() +
                   QList<TDetailLine>{L(2, u"Physical: 63%, free: 3000MB"_qs, StatusNormal),
                                      L(2, u"Paging file: 75%, free: 1024MB"_qs)};
        TClient full = Bare();
        full.Memory.PhysicalTotal = 1000;
        full.Memory.PhysicalAvail = 50;
        // A total of 1000 MB with 50 free is 950 used, or 95 %, which is at or above the high of
        // 90; paging has no figures and so gets no line.
        QTest::newRow("memory 95 against high 90: red ball")
            << Derived(full) << memoryOn
            << Unknown() + SeenLines() + QList<TDetailLine>{L(2, u"Physical: 95%, free: 50MB"_qs, StatusHigh)};
        TClient noTotal = Bare();
        noTotal.Memory.PhysicalAvail = 3000; // no total: no percentage, no line
        noTotal.Memory.PagingTotal = 2048;   // no free amount: no line
        QTest::newRow("figures without their pair") << Derived(noTotal) << memoryOn << Unknown() + SeenLines();

        TClient cpu = Bare();
        cpu.ProcessorLst = 12;
        cpu.ProcessorAvr = 85;
        TThresholds cpuOn;
        cpuOn.ProcessorCheck = true; // 80 / 90
        // Only the average is rated: 85 falls between 80 and 90, giving StatusMedium, while the
        // last sample of 12 gets no ball.
        QTest::newRow("processor, average monitored")
            << cpu << cpuOn
            << Unknown() + SeenLines() +
                   QList<TDetailLine>{L(3, u"Last: 12%"_qs), L(3, u"Average: 85% (30sec.)"_qs, StatusMedium)};
        TClient cpuLast = Bare();
        cpuLast.ProcessorLst = 0;
        // A last sample of 0 is still shown; with no average and no memory or disk figures, AllOn
        // adds no further lines or balls.
        QTest::newRow("processor, last only")
            << cpuLast << AllOn() << Unknown() + SeenLines() + QList<TDetailLine>{L(3, u"Last: 0%"_qs)};

        // C 71 % used with 1536 MB free, D 40 % with 640 MB free.
        TClient disks = Bare();
        // 5297 MB with 1536 free is 3761 used, or 71 %, and the free amount is shown as 1.5GB; D
        // has 427 of 1067 used, or 40 %, and its 640 MB stays in MB.
        SetDisk(disks, 0, 'C', 5297, 1536);
        SetDisk(disks, 1, 'D', 1067, 640);
        disks = Derived(disks);
        QTest::newRow("disks, not monitored")
            << disks << TThresholds()
            << Unknown() + SeenLines() +
                   QList<TDetailLine>{L(4, u"C: 71%, free: 1.5GB"_qs), L(4, u"D: 40%, free: 640MB"_qs)};
        TThresholds disksOn;
        disksOn.DiskCheck = true; // 70 / 90
        // Each disk line is rated on its own against 70/90: 71 gives StatusMedium and 40 gives
        // StatusNormal.
        QTest::newRow("disks, monitored")
            << disks << disksOn
            << Unknown() + SeenLines() +
                   QList<TDetailLine>{L(4, u"C: 71%, free: 1.5GB"_qs, StatusMedium),
                                      L(4, u"D: 40%, free: 640MB"_qs, StatusNormal)};

        // Entries that fail the condition are skipped; later ones still show.
        TClient gaps = Bare();
        SetDisk(gaps, 0, 'C', 1000, 50);  // 95 %
        SetDisk(gaps, 1, 'D', 1000, -1);  // no free amount
        SetDisk(gaps, 2, 0, 1000, 500);   // no letter
        SetDisk(gaps, 3, 'F', 0, 0);      // no percentage
        SetDisk(gaps, 4, 'G', 2000, 2000); // empty disk: 0 %
        // Only C and G remain; unlike DiskStatus, which stops at the first gap, the lines go on
        // past a bad slot. G's 2000 MB free, about 1.95 GB, shows as 2.0GB, and its 0 % rates
        // StatusNormal.
        QTest::newRow("disk gaps")
            << Derived(gaps) << disksOn
            << Unknown() + SeenLines() +
                   QList<TDetailLine>{L(4, u"C: 95%, free: 50MB"_qs, StatusHigh),
                                      L(4, u"G: 0%, free: 2.0GB"_qs, StatusNormal)};
        TClient ten = Bare();
        // Every slot gets 999 MB free of 1000, so 0.1 % is used and shows as 0%; each of the
        // MaxDisks slots must give a line, with none dropped at the end of the array.
        for (int i = 0; i < MaxDisks; ++i)
            SetDisk(ten, i, char('C' + i), 1000, 999);
        QList<TDetailLine> tenLines = Unknown() + SeenLines();
        for (int i = 0; i < MaxDisks; ++i)
            tenLines.append(L(4, QChar(QLatin1Char(char('C' + i))) + u": 0%, free: 999MB"_qs));
        QTest::newRow("ten disks") << Derived(ten) << TThresholds() << tenLines;
    }
    void lines()
    {
        QFETCH(TClient, client);
        QFETCH(TThresholds, thresholds);
        QFETCH(QList<TDetailLine>, expected);
        // Compares the whole list with order included, so an extra, missing or reordered line
        // fails the row.
        QCOMPARE(DetailLines(client, thresholds), expected);
    }

    void sessionTimes()
    {
        // Login and logout in the hub's time (GMT+2), the client's clock with its own zone.
        TClient c = Bare();
        // Offsets are minutes east of GMT: 08:00 at GMT+1 is 09:00 at the hub's GMT+2, and 08:30
        // at GMT-5 is 15:30.
        c.Session.LastLogout = TDateTimeZ{At(8, 0), 60, true};
        c.Session.LastLogin = TDateTimeZ{At(8, 30), -300, true};
        c.Session.CurrentTime = TDateTimeZ{At(10, 20), 60, true};
        const QList<TDetailLine> lines = DetailLines(c, TThresholds());
        // The six lines are the UNKNOWN internet line, last logout, last login, current time, then
        // first seen and last seen.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[1], L(1, u"Last logout: "_qs + DateTimeText(At(9, 0))));
        QCOMPARE(lines[2], L(1, u"Last login: "_qs + DateTimeText(At(15, 30))));
        const QLocale locale;
        // The current time is not converted: it keeps the client's 10:20 and names the client's
        // zone as GMT+1.
        QCOMPARE(lines[3].Caption, u"Current time: "_qs + locale.toString(QDate(2025, 12, 17), QLocale::ShortFormat) +
                                       u' ' + locale.toString(QTime(10, 20), QLocale::ShortFormat) + u" GMT+1"_qs);
        QCOMPARE(lines[3].Group, 1);
        QCOMPARE(lines[4].Caption, Seen("First seen online: ", At(9, 30)));
    }

    void midnightHasNoTime()
    {
        TClient c = Bare();
        // A time of exactly midnight prints the date alone; lines[1] is the first-seen line
        // because index 0 is the internet line and AllOn adds nothing without figures.
        c.FirstSeen = At(0, 0);
        const QList<TDetailLine> lines = DetailLines(c, AllOn());
        QCOMPARE(lines[1].Caption,
                 u"First seen online: "_qs + QLocale().toString(QDate(2025, 12, 17), QLocale::ShortFormat));
    }

    void fullClientHasTwentyOneLines()
    {
        TClient c = Bare(u"198.51.100.1"_qs);
        c.LocalIpList = u"10.0.0.1"_qs;
        c.Session.LastLogout = c.Session.LastLogin = c.Session.CurrentTime = TDateTimeZ{At(8, 0), 0, true};
        c.Memory = TMemory{100, 200, -1, 100, 200, -1};
        c.ProcessorLst = c.ProcessorAvr = 50;
        for (int i = 0; i < MaxDisks; ++i)
            SetDisk(c, i, char('C' + i), 100, 10);
        const QList<TDetailLine> lines = DetailLines(Derived(c), AllOn());
        // The 21 lines are two network, five session, two memory, two processor and MaxDisks disk
        // lines, so the count holds only if MaxDisks is ten.
        QCOMPARE(lines.size(), 21);
        int previousGroup = 0;
        for (const TDetailLine &l : lines) {
            // Groups never go down along the list, so the lines of each group stay together.
            QVERIFY(l.Group >= previousGroup); // grouped in their fixed order
            previousGroup = l.Group;
        }
    }
};

QTEST_GUILESS_MAIN(TestDetailsLines)
#include "tst_detailslines.moc"
