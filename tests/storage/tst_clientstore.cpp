#include "clients/clienttable.h"
#include "clients/iso8601.h"
#include "clients/reportdecoder.h"
#include "storage/clientstore.h"
#include "storage/codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("test fixture: cannot write %s", qPrintable(path));
}

// Codec text, as the store writes names and groups.
QByteArray Enc(const QString &text)
{
    return EncodeWide(text);
}

// UTF-16 code units, low byte first, as a report carries names.
QByteArray Wide(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

TClient Sample(const QString &name, const QString &group = u"office"_s)
{
    TClient c;
    c.Name = name;
    c.Group = group;
    c.Alive = AliveOnline;
    c.LastSeen = 42005.5;
    c.FirstSeen = 42005.25;
    c.PaketSize = 180;
    c.ClientIp = u"10.0.0.7"_s;
    c.LocalIpList = u"10.0.0.7;192.168.1.2"_s;
    c.Session.LastLogin = ParseIso8601(u"2015-01-05T10:20:30Z"_s);
    c.Session.CurrentTime = ParseIso8601(u"2015-01-05T10:21:00+05:45"_s);
    c.Memory = {1024, 4096, -1, 512, 2048, -1};
    c.ProcessorLst = 12;
    c.ProcessorAvr = 7;
    c.Disks[0] = {u'C', 100000, 25000, -1};
    c.Disks[1] = {u'D', 200000, 150000, -1};
    return c;
}

// What a client looks like after a restart: timed out, percentages derived.
TClient Restored(TClient c)
{
    c.Alive = AliveTimedOut;
    DerivePercentages(c);
    return c;
}

QString Describe(const TClient &c)
{
    QString disks;
    for (const TDisk &d : c.Disks)
        disks += QStringLiteral("[%1 %2 %3 %4]").arg(d.Letter.isNull() ? u"-"_s : QString(d.Letter)).arg(d.Free).arg(d.Size).arg(d.Val);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|").arg(c.Name, c.Group).arg(c.Alive).arg(c.LastSeen, 0, 'g', 17)
               .arg(c.FirstSeen, 0, 'g', 17).arg(c.PaketSize).arg(c.ClientIp, c.LocalIpList)
        + QStringLiteral("%1|%2|%3|").arg(FormatIso8601(c.Session.LastLogout), FormatIso8601(c.Session.LastLogin),
                                          FormatIso8601(c.Session.CurrentTime))
        + QStringLiteral("%1 %2 %3 %4 %5 %6|%7 %8|").arg(c.Memory.PhysicalAvail).arg(c.Memory.PhysicalTotal)
              .arg(c.Memory.PhysicalVal).arg(c.Memory.PagingAvail).arg(c.Memory.PagingTotal).arg(c.Memory.PagingVal)
              .arg(c.ProcessorLst).arg(c.ProcessorAvr)
        + disks;
}

// Section names of a file in order, as the text shows them.
QStringList SectionsOf(const QByteArray &text)
{
    QStringList names;
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith('['))
            names << QString::fromUtf8(line.trimmed());
    return names;
}

// Lowers the largest file this process may write, so that every write is refused.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

constexpr int64_t Jan1Noon = 1420113600000; // 2015-01-01T12:00:00Z

} // namespace

class TestClientStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writtenSectionLayout();
    void loadGivesBackWhatWasSaved();
    void noFileGivesEmptyTableAndFirstReportWritesClient1();
    void updateWithFewerDisksDropsTheirKeys();
    void gapsStopLoadingAndSearching();
    void keylessSectionCountsAsMissing();
    void duplicatePairsLoadTwiceAndSaveTheLower();
    void duplicateSectionHeadersLeaveNoStaleKeys();
    void saveClientsRenumbersInTableOrder();
    void deletingLastClientRemovesFile();
    void longValueReadsBackCut();
    void localeChangeBetweenSaveAndLoad();
    void reportTextCannotAddKeysOrSections();
    void loadTolerates_data();
    void loadTolerates();
    void savesAreCoalescedAndReachTheDisk();
    void handEditWhileRunningSurvives();
    void refusedWriteIsReportedOnceAndLosesNothing();
    void unreadableFileIsNeverOverwritten();
    void otherContentKeepsItsBytesAndLineEnds();

private:
    QString Path() const { return FDir.filePath(u"clients.ini"_s); }
    QTemporaryDir FDir;
};

void TestClientStore::init()
{
    QVERIFY(FDir.isValid());
    QFile::remove(Path());
    QLocale::setDefault(QLocale::c());
    TClock::SetFixed(Jan1Noon, 60);
}

void TestClientStore::cleanup()
{
    QLocale::setDefault(QLocale::c());
    TClock::Reset();
}

void TestClientStore::writtenSectionLayout()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    store.SaveClient(Sample(u"Pc-01"_s, u"Büro"_s));
    store.FlushNow();
    QVERIFY(!store.HasPendingWrites());

    const QByteArray expected = "[Client1]\n"
                                "Name=" + Enc(u"Pc-01"_s) + "\n"
                                "Group=" + Enc(u"Büro"_s) + "\n"
                                "LastSeen=42005.5\n"
                                "FirstSeen=42005.25\n"
                                "PaketSize=180\n"
                                "ClientIp=10.0.0.7\n"
                                "LocalIpList=10.0.0.7;192.168.1.2\n"
                                "Session.LastLogout=\n"
                                "Session.LastLogin=2015-01-05T10:20:30Z\n"
                                "Session.CurrentTime=2015-01-05T10:21:00+05:45\n"
                                "Memory.PhysicalAvail=1024\n"
                                "Memory.PhysicalTotal=4096\n"
                                "Memory.PagingAvail=512\n"
                                "Memory.PagingTotal=2048\n"
                                "ProcessorLst=12\n"
                                "ProcessorAvr=7\n"
                                "Disk0.Letter=C\n"
                                "Disk0.Free=25000\n"
                                "Disk0.Size=100000\n"
                                "Disk1.Letter=D\n"
                                "Disk1.Free=150000\n"
                                "Disk1.Size=200000\n";
    QCOMPARE(Contents(Path()), expected);
}

void TestClientStore::loadGivesBackWhatWasSaved()
{
    QList<TClient> saved{Sample(u"a"_s), Sample(u"b"_s, u"lab"_s), Sample(u""_s, u"default"_s)};
    saved[1].LastSeen = 42010.123456789;
    saved[1].Disks = {};
    saved[2].Session.LastLogout = ParseIso8601(u"2014-12-31T23:59:59-01:30"_s);
    saved[2].Memory = {};
    {
        TClientTable table;
        TClientStore store(Path(), &table);
        for (const TClient &c : saved)
            store.SaveClient(c);
        store.FlushNow();
    }
    TClientTable table;
    TClientStore store(Path(), &table);
    QSignalSpy added(&table, &TClientTable::ClientAdded);
    int saves = 0;
    table.SetSaveHook([&saves](const TClient &) { ++saves; });
    store.LoadClients();
    QCOMPARE(table.Count(), 3);
    QCOMPARE(added.count(), 3);
    QCOMPARE(saves, 0); // loading writes nothing
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Describe(*table.At(i)), Describe(Restored(saved[i])));
    QVERIFY(!store.HasPendingWrites());
}

void TestClientStore::noFileGivesEmptyTableAndFirstReportWritesClient1()
{
    TClientTable table;
    table.AddClient(Sample(u"stale"_s), false);
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    store.LoadClients();
    QCOMPARE(table.Count(), 0);
    QVERIFY(!QFile::exists(Path()));

    HandleReport(&table, 1, QByteArray("CN=") + Wide(u"PC"_s) + QByteArray("\0;", 2), u"10.0.0.1"_s, 42005.5);
    store.FlushNow();
    QCOMPARE(SectionsOf(Contents(Path())), QStringList{u"[Client1]"_s});
    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 1);
    QCOMPARE(again.At(0)->Name, u"pc"_s);
    QCOMPARE(again.At(0)->Group, u"default"_s);
}

void TestClientStore::updateWithFewerDisksDropsTheirKeys()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    TClient c = Sample(u"pc"_s);
    c.Disks[2] = {u'E', 10, 5, -1};
    store.SaveClient(c);
    store.FlushNow();
    QVERIFY(Contents(Path()).contains("Disk2.Size=10"));

    c.Disks[1] = {};
    c.Disks[2] = {};
    c.LastSeen = 42006;
    store.SaveClient(c);
    store.FlushNow();
    const QByteArray text = Contents(Path());
    QVERIFY(text.endsWith("Disk0.Letter=C\nDisk0.Free=25000\nDisk0.Size=100000\n"));
    QVERIFY(!text.contains("Disk1"));
    QVERIFY(!text.contains("Disk2"));
    QCOMPARE(SectionsOf(text), QStringList{u"[Client1]"_s});
    QVERIFY(text.contains("LastSeen=42006\n"));
}

void TestClientStore::gapsStopLoadingAndSearching()
{
    Put(Path(), "[Client1]\nName=" + Enc(u"one"_s) + "\nGroup=" + Enc(u"g"_s) + "\n"
                "[Client3]\nName=" + Enc(u"three"_s) + "\nGroup=" + Enc(u"g"_s) + "\nPaketSize=33\n");
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1); // Client3 lies behind the gap
    QCOMPARE(table.At(0)->Name, u"one"_s);

    // A client behind the gap is not found: a new client fills the gap...
    TClient three = Sample(u"three"_s, u"g"_s);
    store.SaveClient(three);
    store.FlushNow();
    QByteArray text = Contents(Path());
    QCOMPARE(SectionsOf(text), (QStringList{u"[Client1]"_s, u"[Client3]"_s, u"[Client2]"_s}));
    QVERIFY(text.contains("PaketSize=33")); // the old Client3 untouched

    // ...and once the gap is closed, the next search walks on into Client3.
    TClient four = Sample(u"four"_s, u"g"_s);
    store.SaveClient(four);
    store.FlushNow();
    text = Contents(Path());
    QCOMPARE(SectionsOf(text), (QStringList{u"[Client1]"_s, u"[Client3]"_s, u"[Client2]"_s, u"[Client4]"_s}));

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 4);
    QCOMPARE(again.At(1)->Name, u"three"_s);
    QCOMPARE(again.At(1)->PaketSize, 180);
    QCOMPARE(again.At(2)->Name, u"three"_s); // the hand-made section, found behind the closed gap
    QCOMPARE(again.At(2)->PaketSize, 33);
    QCOMPARE(again.At(3)->Name, u"four"_s);
}

void TestClientStore::keylessSectionCountsAsMissing()
{
    Put(Path(), "[Client1]\nName=" + Enc(u"one"_s) + "\n[Client2]\n; no keys\n[Client3]\nName=" + Enc(u"three"_s) + "\n");
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1);

    store.SaveClient(Sample(u"new"_s));
    store.FlushNow();
    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 3);
    QCOMPARE(again.At(1)->Name, u"new"_s);
    QCOMPARE(again.At(2)->Name, u"three"_s);
}

void TestClientStore::duplicatePairsLoadTwiceAndSaveTheLower()
{
    Put(Path(), "[Client1]\nName=" + Enc(u"a"_s) + "\nGroup=" + Enc(u"g"_s) + "\nPaketSize=1\n"
                "[Client2]\nName=" + Enc(u"b"_s) + "\nGroup=" + Enc(u"g"_s) + "\nPaketSize=2\n"
                "[Client3]\nName=" + Enc(u"a"_s) + "\nGroup=" + Enc(u"g"_s) + "\nPaketSize=3\n");
    TClientTable table;
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    store.LoadClients();
    QCOMPARE(table.Count(), 3);

    TClient a = Sample(u"a"_s, u"g"_s);
    a.PaketSize = 99;
    QCOMPARE(table.UpdateClient(a), table.At(0));
    store.FlushNow();

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 3);
    QCOMPARE(again.At(0)->PaketSize, 99);
    QCOMPARE(again.At(1)->PaketSize, 2);
    QCOMPARE(again.At(2)->PaketSize, 3);
}

void TestClientStore::duplicateSectionHeadersLeaveNoStaleKeys()
{
    // Two [Client1] headers: the first is the client; the second is never read.
    Put(Path(), "[Client1]\nName=" + Enc(u"a"_s) + "\nGroup=" + Enc(u"g"_s) + "\nDisk0.Letter=C\n"
                "[Client1]\nName=" + Enc(u"zz"_s) + "\nDisk5.Letter=Z\nDisk7.Letter=Q\n");
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1);
    QCOMPARE(table.At(0)->Name, u"a"_s);

    TClient a = Sample(u"a"_s, u"g"_s);
    store.SaveClient(a);
    store.FlushNow();
    const QByteArray text = Contents(Path());
    QCOMPARE(SectionsOf(text), QStringList{u"[Client1]"_s});
    QVERIFY(!text.contains("Disk5"));
    QVERIFY(!text.contains("Disk7"));
}

void TestClientStore::saveClientsRenumbersInTableOrder()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        table.AddClient(Sample(name), true);
    store.FlushNow();
    Put(Path(), Contents(Path()) + "; a remark\n[Other]\nKey=1\n");

    QVERIFY(table.RemoveClient(u"b"_s, u"office"_s));
    QVERIFY(table.RemoveClient(u"a"_s, u"office"_s));
    store.SaveClients(); // at once: no flush needed
    QVERIFY(!store.HasPendingWrites());
    const QByteArray text = Contents(Path());
    QCOMPARE(SectionsOf(text), (QStringList{u"[Client1]"_s, u"[Client2]"_s}));
    QVERIFY(!text.contains("[Other]"));

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 2);
    QCOMPARE(again.At(0)->Name, u"c"_s);
    QCOMPARE(again.At(1)->Name, u"d"_s);

    // Later saves use the new numbers.
    TClient d = Sample(u"d"_s);
    d.PaketSize = 5;
    store.SaveClient(d);
    store.SaveClient(Sample(u"e"_s));
    store.FlushNow();
    QCOMPARE(SectionsOf(Contents(Path())), (QStringList{u"[Client1]"_s, u"[Client2]"_s, u"[Client3]"_s}));
    reread.LoadClients();
    QCOMPARE(again.Count(), 3);
    QCOMPARE(again.At(1)->PaketSize, 5);
    QCOMPARE(again.At(2)->Name, u"e"_s);
}

void TestClientStore::deletingLastClientRemovesFile()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    table.AddClient(Sample(u"only"_s), true);
    store.FlushNow();
    QVERIFY(QFile::exists(Path()));

    QVERIFY(table.RemoveClient(u"only"_s, u"office"_s));
    store.SaveClients();
    QVERIFY(!QFile::exists(Path()));
    QVERIFY(!store.HasPendingWrites());

    table.AddClient(Sample(u"next"_s), true);
    store.FlushNow();
    QCOMPARE(SectionsOf(Contents(Path())), QStringList{u"[Client1]"_s});
}

void TestClientStore::longValueReadsBackCut()
{
    TClient c = Sample(u"pc"_s);
    c.LocalIpList = QString(3000, u'7');
    c.ClientIp = QString(2047, u'1');
    {
        TClientTable table;
        TClientStore store(Path(), &table);
        store.SaveClient(c);
    } // the store writes what is pending when it goes
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1);
    QCOMPARE(table.At(0)->LocalIpList, QString(2047, u'7'));
    QCOMPARE(table.At(0)->ClientIp, c.ClientIp);
}

void TestClientStore::localeChangeBetweenSaveAndLoad()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TClient c = Sample(u"pc"_s);
    c.LastSeen = 42005.75;
    c.FirstSeen = 42001.125;
    {
        TClientTable table;
        TClientStore store(Path(), &table);
        store.SaveClient(c);
        store.FlushNow();
    }
    QVERIFY(Contents(Path()).contains("LastSeen=42005,75\n"));
    QLocale::setDefault(QLocale::c());
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1);
    QCOMPARE(table.At(0)->LastSeen, 42005.75);
    QCOMPARE(table.At(0)->FirstSeen, 42001.125);
}

void TestClientStore::reportTextCannotAddKeysOrSections()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    QByteArray report = QByteArray("CN=") + Wide(u"pc\r\n[Client2]"_s) + QByteArray("\0;", 2);
    report += "\tIP=10.0.0.1\r\n[Client7]\r\nName=evil\nDisk9.Letter=X" + QByteArray("\0\0;", 3);
    report += "\tLI=2015\n-01-05T10:20:30Z;";
    HandleReport(&table, 1, report, u"10.0.0.1"_s, 42005.5);
    store.FlushNow();

    const QByteArray text = Contents(Path());
    QCOMPARE(SectionsOf(text), QStringList{u"[Client1]"_s});
    QCOMPARE(text.count('\n'), 17); // the keys of one client with no disks, one a line
    QVERIFY(text.contains("LocalIpList=10.0.0.1  [Client7]  Name=evil Disk9.Letter=X  \n"));

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 1);
    QCOMPARE(again.At(0)->Name, u"pc\r\n[client2]"_s); // the codec keeps the name whole
    QVERIFY(again.At(0)->Disks[9].Letter.isNull());
}

void TestClientStore::loadTolerates_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first"); // Describe of the first client

    TClock::SetFixed(Jan1Noon, 60); // "now" as the test function will see it
    const QByteArray head = "[Client1]\nName=" + Enc(u"pc"_s) + "\nGroup=" + Enc(u"g"_s) + "\n";
    TClient bare;
    bare.Name = u"pc"_s;
    bare.Group = u"g"_s;
    bare.LastSeen = bare.FirstSeen = NowLocal();
    const QString bareText = Describe(bare);

    QTest::newRow("empty file") << QByteArray() << 0 << QString();
    QTest::newRow("binary file") << QByteArray("\0\xff\xfe[\x01]\n=\0", 9) << 0 << QString();
    QTest::newRow("only names") << head << 1 << bareText;
    QTest::newRow("cut inside a key") << QByteArray(head + "LastSe") << 1 << bareText;
    {
        TClient t = bare;
        t.LastSeen = 4200;
        QTest::newRow("cut inside a value") << QByteArray(head + "LastSeen=4200") << 1 << Describe(t);
    }
    {
        TClient t = bare;
        t.Name = u""_s;
        t.Group = u""_s;
        QTest::newRow("no name or group") << QByteArray("[Client1]\nPaketSize=x\n") << 1 << Describe(t);
    }
    {
        TClient t = bare;
        t.PaketSize = -1;
        t.ProcessorLst = -1;
        t.Memory.PhysicalAvail = -1;
        t.Memory.PhysicalTotal = 9223372036854775807;
        QTest::newRow("numbers too wide or not numbers")
            << QByteArray(head + "PaketSize=2147483648\nProcessorLst=12.5\nMemory.PhysicalAvail=9223372036854775808\n"
                          "Memory.PhysicalTotal=9223372036854775807\nProcessorAvr=0x10\n")
            << 1 << Describe(t);
    }
    {
        TClient t = bare;
        t.LastSeen = 1e300;
        QTest::newRow("times huge or not numbers") << QByteArray(head + "LastSeen=1e300\nFirstSeen=nan\n") << 1 << Describe(t);
    }
    {
        TClient t = bare;
        t.Disks[1] = {u'D', 5, -1, -1};
        t.Disks[3] = {u'F', -1, -1, -1};
        QTest::newRow("disk entries each on their own")
            << QByteArray(head + "Disk0.Letter=\nDisk0.Size=7\nDisk1.Letter=D\nDisk1.Free=-1\nDisk1.Size=5\n"
                          "Disk3.Letter=Fixed\nDisk3.Size=x\nDisk10.Letter=K\n")
            << 1 << Describe(t);
    }
    {
        TClient t = bare;
        t.Name = DecodeWide("??*&"); // invalid UTF-8 reads as U+FFFD, narrowed to "?"
        t.ClientIp = QString(2047, u'x');
        QTest::newRow("binary and huge values") << QByteArray("[Client1]\nName=\xff\xfe*&\nGroup=" + Enc(u"g"_s) + "\nClientIp="
                                                              + QByteArray(100000, 'x') + "\n")
                                                << 1 << Describe(t);
    }
    {
        TClient t = bare;
        QTest::newRow("comments and CRLF") << QByteArray("; stored clients\r\n[client1]\r\nName = " + Enc(u"pc"_s) + "\r\n;x\r\nGROUP=\""
                                                          + Enc(u"g"_s) + "\"\r\n") << 1 << Describe(t);
    }
}

void TestClientStore::loadTolerates()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    QFETCH(QString, first);
    Put(Path(), file);
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), count);
    if (count > 0)
        QCOMPARE(Describe(*table.At(0)), first);
    QCOMPARE(Contents(Path()), file); // loading writes nothing
}

void TestClientStore::savesAreCoalescedAndReachTheDisk()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    store.SaveClient(Sample(u"a"_s));
    QVERIFY(!QFile::exists(Path())); // not at once...
    QVERIFY(store.HasPendingWrites());
    TClient a = Sample(u"a"_s);
    for (int i = 0; i < 100; ++i) {
        a.PaketSize = i;
        store.SaveClient(a);
        store.SaveClient(Sample(u"b"_s));
    }
    // ...but within the flush delay, without any call, and only the last state.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Path()), 3000);
    QVERIFY(!store.HasPendingWrites());
    const QByteArray text = Contents(Path());
    QCOMPARE(SectionsOf(text), (QStringList{u"[Client1]"_s, u"[Client2]"_s}));
    QVERIFY(text.contains("PaketSize=99\n"));
}

void TestClientStore::handEditWhileRunningSurvives()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    store.SaveClient(Sample(u"a"_s));
    store.FlushNow();
    // The administrator adds a client by hand while the hub runs.
    Put(Path(), Contents(Path()) + "[Client2]\nName=" + Enc(u"manual"_s) + "\nGroup=" + Enc(u"office"_s) + "\nPaketSize=5\n");

    store.SaveClient(Sample(u"b"_s));
    TClient manual = Sample(u"manual"_s);
    manual.PaketSize = 6;
    store.SaveClient(manual);
    store.FlushNow();

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 3);
    QCOMPARE(again.At(1)->Name, u"manual"_s); // found in its hand-made section
    QCOMPARE(again.At(1)->PaketSize, 6);
    QCOMPARE(again.At(2)->Name, u"b"_s);
}

void TestClientStore::refusedWriteIsReportedOnceAndLosesNothing()
{
    TClientTable table;
    TClientStore store(Path(), &table);
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
    table.AddClient(Sample(u"a"_s), true);
    table.AddClient(Sample(u"b"_s), true);
    store.FlushNow();
    const QByteArray before = Contents(Path());
    store.SetFlushDelay(20);
    QSignalSpy failed(&store, &TClientStore::WriteFailed);
    {
        TFileSizeLimit limit(64);
        TClient a = Sample(u"a"_s);
        a.PaketSize = 1;
        table.UpdateClient(a);
        try {
            store.FlushNow();
            QFAIL("a refused write must raise");
        } catch (const TIniWriteError &e) {
            QCOMPARE(e.Message(), u"Unable to write to "_s + Path());
        }
        QCOMPARE(Contents(Path()), before);
        QVERIFY(store.HasPendingWrites());

        // Coalesced writes that fail are reported once, however often they fail.
        a.PaketSize = 2;
        table.UpdateClient(a);
        QTRY_COMPARE(failed.count(), 1);
        a.PaketSize = 3;
        table.UpdateClient(a);
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), u"Unable to write to "_s + Path());

        // Rewriting after a deletion keeps the old file whole when refused.
        QVERIFY(table.RemoveClient(u"b"_s, u"office"_s));
        QVERIFY_THROWS_EXCEPTION(TIniWriteError, store.SaveClients());
        QCOMPARE(Contents(Path()), before);
    }
    TClient c = Sample(u"c"_s);
    table.AddClient(c, true);
    QTRY_VERIFY(!store.HasPendingWrites());
    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 2);
    QCOMPARE(again.At(0)->PaketSize, 3);
    QCOMPARE(again.At(1)->Name, u"c"_s);

    // A later failure is reported again.
    TFileSizeLimit limit(64);
    table.UpdateClient(c);
    QTRY_COMPARE(failed.count(), 2);
}

void TestClientStore::unreadableFileIsNeverOverwritten()
{
    QVERIFY(QDir().mkpath(Path())); // something that cannot be read as a file
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 0);
    store.SaveClient(Sample(u"a"_s));
    QVERIFY_THROWS_EXCEPTION(TIniWriteError, store.FlushNow());
    QVERIFY(QFileInfo(Path()).isDir());
    QVERIFY(QDir(Path()).removeRecursively());
}

void TestClientStore::otherContentKeepsItsBytesAndLineEnds()
{
    const QByteArray handMade = "; clients of the hub\r\n[Client1]\r\nName=" + Enc(u"a"_s) + "\r\nGroup=" + Enc(u"g"_s)
                                + "\r\n  ; a remark\r\nPaketSize = 7 \r\n[Notes]\r\nX=\xff\xfe\r\n";
    Put(Path(), handMade);
    TClientTable table;
    TClientStore store(Path(), &table);
    store.LoadClients();
    QCOMPARE(table.Count(), 1);
    QCOMPARE(table.At(0)->PaketSize, 7);

    store.SaveClient(Sample(u"b"_s));
    store.FlushNow();
    const QByteArray text = Contents(Path());
    QVERIFY(text.startsWith(handMade)); // untouched sections keep their bytes
    QVERIFY(text.mid(handMade.size()).startsWith("\r\n[Client2]\r\nName="));
    QCOMPARE(text.count('\n'), text.count("\r\n")); // new lines take the file's line ends

    TClientTable again;
    TClientStore reread(Path(), &again);
    reread.LoadClients();
    QCOMPARE(again.Count(), 2);
    QCOMPARE(again.At(1)->Name, u"b"_s);
}

QTEST_GUILESS_MAIN(TestClientStore)
#include "tst_clientstore.moc"
