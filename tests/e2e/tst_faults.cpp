// Faults around the running hub, on the real binary over loopback: killed
// under load, a data folder that turns read-only, a full disk, a receive port
// held by another program.
#include "hubprocess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

namespace {

void SendTo(quint16 port, const QByteArray &datagram)
{
    QUdpSocket s;
    s.writeDatagram(datagram, QHostAddress::LocalHost, port);
}

// What `zevoro --list-clients` gives for a data folder, checked line by line.
struct TListing {
    int Exit = -1;
    int Count = 0;
    bool AllValid = true; // every line a JSON object with a name
    bool Unique = true;   // no (name, group) twice
    QDateTime Newest;     // the latest LastSeen
};

TListing ListClients(const QString &dir)
{
    TListing l;
    QByteArray out;
    l.Exit = THubProcess::Run({QStringLiteral("--list-clients"), QStringLiteral("--data-dir"), dir}, &out);
    QSet<QString> seen;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        const QJsonObject o = doc.object();
        if (!doc.isObject() || o.value(QStringLiteral("Name")).toString().isEmpty()) {
            l.AllValid = false;
            continue;
        }
        ++l.Count;
        const QString key = o.value(QStringLiteral("Name")).toString() + u'\n' +
                            o.value(QStringLiteral("Group")).toString();
        if (seen.contains(key))
            l.Unique = false;
        seen.insert(key);
        const QDateTime last =
            QDateTime::fromString(o.value(QStringLiteral("LastSeen")).toString(), Qt::ISODateWithMs);
        if (last.isValid() && (!l.Newest.isValid() || last > l.Newest))
            l.Newest = last;
    }
    return l;
}

// Runs a system command; its exit code (-1 when it could not run).
int System(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A mount made by a test, undone when the test ends however it ends.
struct TMount {
    QString Point;
    ~TMount()
    {
        if (!Point.isEmpty())
            System(QStringLiteral("umount"), {QStringLiteral("-l"), Point});
    }
    bool Unmount()
    {
        const bool ok = System(QStringLiteral("umount"), {Point}) == 0;
        if (ok)
            Point.clear();
        return ok;
    }
};

// The hub's standard error so far: what Start read plus what came since.
class TErrLog
{
public:
    explicit TErrLog(THubProcess &hub) : FHub(hub) {}
    QByteArray Text()
    {
        FRead += FHub.Process().readAllStandardError();
        return FHub.Stderr() + FRead;
    }
    int Count(const QByteArray &what) { return int(Text().count(what)); }

private:
    THubProcess &FHub;
    QByteArray FRead;
};

// The number of client section headers in the file; -1 without the file.
int SectionCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        count += line.startsWith("[Client") ? 1 : 0;
    return count;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        QVERIFY2(QFileInfo::exists(THubProcess::Binary()), "the zevoro binary is built");
        QVERIFY2(QFileInfo::exists(THubProcess::ReportBinary()), "the zevoro-report binary is built");
    }

    // kill -9 at random moments while reports pour in: clients.ini always
    // loads whole, and holds every change older than about a second.
    void killedUnderLoadKeepsAWholeStore()
    {
        QTemporaryDir dir;
        const quint16 port = THubProcess::FreePort();
        WriteSettings(dir.path(), "Port=" + QByteArray::number(port) + "\n");
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments drawn with seed %u", seed);
        QRandomGenerator random(seed);
        int stored = 0;
        for (int round = 0; round < 4; ++round) {
            THubProcess hub(dir.path());
            QVERIFY(hub.Start());
            QVERIFY2(hub.Stderr().contains(", " + QByteArray::number(stored) + " clients stored"),
                     hub.Stderr().constData());
            QProcess load;
            load.start(THubProcess::ReportBinary(), {QStringLiteral("--simulate"), QStringLiteral("2000"), QStringLiteral("--rate"),
                                      QStringLiteral("10000"), QStringLiteral("--duration"), QStringLiteral("30"),
                                      QStringLiteral("--hub"), QStringLiteral("127.0.0.1:%1").arg(port)});
            QVERIFY(load.waitForStarted(5000));
            const int wait = 1500 + int(random.bounded(2000));
            QTest::qWait(wait);
            const QDateTime killedAt = QDateTime::currentDateTime();
            ::kill(pid_t(hub.Process().processId()), SIGKILL);
            QVERIFY(hub.Process().waitForFinished(5000));
            load.kill();
            load.waitForFinished(5000);

            const TListing l = ListClients(dir.path());
            QCOMPARE(l.Exit, 0);
            QVERIFY(l.AllValid);
            QVERIFY(l.Unique);
            QVERIFY2(l.Count > 0 && l.Count <= 2000, QByteArray::number(l.Count).constData());
            QVERIFY(l.Count >= stored); // nothing written before is lost
            // Every section of the file was loaded: none half written, none skipped.
            QCOMPARE(SectionCount(dir.filePath(QStringLiteral("clients.ini"))), l.Count);
            // At most about the last second of changes is missing (generous for a busy machine).
            QVERIFY2(l.Newest.isValid() && l.Newest.msecsTo(killedAt) < 3000,
                     qPrintable(QStringLiteral("newest stored report %1 ms before the kill")
                                    .arg(l.Newest.msecsTo(killedAt))));
            stored = l.Count;
        }
    }

    // The data folder turns read-only under the running hub, then writable:
    // the hub keeps receiving, reports the failure once and catches up.
    void readOnlyFolderIsReportedOnceThenCaughtUp()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const quint16 port = THubProcess::FreePort();
        WriteSettings(data, "Port=" + QByteArray::number(port) + "\n");
        THubProcess hub(data);
        QVERIFY(hub.Start());
        TErrLog err(hub);
        for (int i = 1; i <= 3; ++i)
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(SectionCount(data + QStringLiteral("/clients.ini")), 3, 5000);

        // A read-only bind mount: a plain chmod does not stop root.
        TMount mount;
        if (System(QStringLiteral("mount"), {QStringLiteral("--bind"), data, data}) != 0)
            QSKIP("mounting is not permitted here");
        mount.Point = data;
        if (System(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), data}) != 0)
            QSKIP("remounting read-only is not permitted here");

        for (int i = 4; i <= 10; ++i)
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(err.Count("Unable to write to"), 1, 5000);
        QVERIFY(err.Text().contains("clients.ini"));
        // More reports, more failed writes: still reported once.
        for (int round = 0; round < 3; ++round) {
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(11 + round)));
            QTest::qWait(700);
        }
        QCOMPARE(err.Count("Unable to write to"), 1);
        QCOMPARE(hub.Process().state(), QProcess::Running);
        QCOMPARE(SectionCount(data + QStringLiteral("/clients.ini")), 3);

        QVERIFY(mount.Unmount());
        SendTo(port, ReportDatagram(QStringLiteral("pc-14")));
        QTRY_COMPARE_WITH_TIMEOUT(SectionCount(data + QStringLiteral("/clients.ini")), 14, 5000);
        QCOMPARE(hub.Stop(), 0);
        QCOMPARE(err.Count("Unable to write to"), 1);
        QVERIFY2(err.Text().contains("14 datagrams received, 0 refused, 14 clients known"), err.Text().constData());
        const TListing l = ListClients(data);
        QCOMPARE(l.Count, 14);
        QVERIFY(l.AllValid && l.Unique);
    }

    // The same with a full disk (a small tmpfs filled up by the test).
    void fullDiskIsReportedOnceThenCaughtUp()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        TMount mount;
        if (System(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=1m"),
                    QStringLiteral("tmpfs"), disk}) != 0)
            QSKIP("mounting a tmpfs is not permitted here");
        mount.Point = disk;
        const QString data = disk + QStringLiteral("/data");
        const quint16 port = THubProcess::FreePort();
        WriteSettings(data, "Port=" + QByteArray::number(port) + "\n");
        THubProcess hub(data);
        QVERIFY(hub.Start());
        TErrLog err(hub);
        for (int i = 1; i <= 3; ++i)
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(SectionCount(data + QStringLiteral("/clients.ini")), 3, 5000);

        // Fill every block that is left.
        const QString fillerPath = disk + QStringLiteral("/filler");
        {
            QFile filler(fillerPath);
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        for (int i = 4; i <= 10; ++i)
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(err.Count("Unable to write to"), 1, 5000);
        for (int round = 0; round < 3; ++round) {
            SendTo(port, ReportDatagram(QStringLiteral("pc-%1").arg(11 + round)));
            QTest::qWait(700);
        }
        QCOMPARE(err.Count("Unable to write to"), 1);
        QCOMPARE(hub.Process().state(), QProcess::Running);
        // The old file stays whole while the new one does not fit.
        QCOMPARE(SectionCount(data + QStringLiteral("/clients.ini")), 3);
        QCOMPARE(ListClients(data).Count, 3);

        QVERIFY(QFile::remove(fillerPath));
        SendTo(port, ReportDatagram(QStringLiteral("pc-14")));
        QTRY_COMPARE_WITH_TIMEOUT(SectionCount(data + QStringLiteral("/clients.ini")), 14, 5000);
        QCOMPARE(hub.Stop(), 0);
        QCOMPARE(err.Count("Unable to write to"), 1);
        // No temporary file is left behind by the refused writes.
        QCOMPARE(QDir(data).entryList({QStringLiteral("clients.ini*")}, QDir::Files),
                 QStringList{QStringLiteral("clients.ini")});
        const TListing l = ListClients(data);
        QCOMPARE(l.Count, 14);
        QVERIFY(l.AllValid && l.Unique);
    }

    // Another program holds the receive port: the start error, a clean stop
    // that leaves the stored clients as they were, and a later start works.
    void portTakenStopsCleanly()
    {
        QTemporaryDir dir;
        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress::AnyIPv4, 0));
        const quint16 port = taken.localPort();
        WriteSettings(dir.path(), "Port=" + QByteArray::number(port) + "\n");
        const QByteArray stored = "[Client1]\nName=jdpjmk\nGroup=jdpjmk\nLastSeen=45000\n";
        {
            QFile f(dir.filePath(QStringLiteral("clients.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        QByteArray out, err;
        QCOMPARE(THubProcess::Run({QStringLiteral("--headless"), QStringLiteral("--data-dir"), dir.path()}, &out, &err),
                 1);
        QVERIFY2(err.contains("Error, unable to start the receiver."), err.constData());
        QVERIFY2(!err.contains("stopped:"), err.constData());
        QFile f(dir.filePath(QStringLiteral("clients.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), stored);

        taken.close();
        THubProcess hub(dir.path());
        QVERIFY2(hub.Start(), hub.Stderr().constData()); // no lock or socket was left behind
        QVERIFY(hub.Stderr().contains("1 clients stored"));
        QCOMPARE(hub.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
