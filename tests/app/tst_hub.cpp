/*
 * Exercises THub without widgets. Each test builds a hub over a fresh temporary folder with
 * NewHub, often after writing zevoro.ini itself, and checks the settings files, start and stop
 * results, the sweep of client states and the path of UDP reports into the client table and the
 * store. Reports go as real datagrams to the port the hub bound on loopback. Send waits on the
 * hub's receive counter, so the counts passed to it are running totals within one test. The clock
 * is fixed in init and moved only by TClock::Advance, so the ages given to AddAt and the sweep
 * results are exact.
 */
#include "app/hub.h"
#include "clients/clienttable.h"
#include "clients/datetime.h"
#include "link/datagram.h"
#include "link/forwarder.h"
#include "link/lancom.h"
#include "storage/clientstore.h"
#include "storage/inifile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

namespace {

constexpr int64_t Noon = 1765972800000; // 2025-12-17T12:00:00Z

// Report bytes as a client service writes them: key, separator, value, terminator.
QByteArray Entry(const char *key, const QByteArray &value)
{
    return QByteArray(key) + '=' + value + ';';
}

// Raw UTF-16 code units in host byte order, two bytes per unit; text.size() counts units, so
// "PC-01" gives 10 bytes with no terminator.
QByteArray Wide(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The client name always comes first, under CN; any further entries in more follow after a tab, as
// restartRestoresClientsTimedOut does with MP.
QByteArray Report(const QString &name, const QByteArray &more = {})
{
    QByteArray r = Entry("CN", Wide(name));
    if (!more.isEmpty())
        r += '\t' + more;
    return r;
}

} // namespace

class TestHub : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;
    // Replaced in each init, so every test gets an empty folder, while FConfig lives for the whole
    // run.
    std::unique_ptr<QTemporaryDir> FDir;
    // NewHub assigns a new hub here, which destroys the previous one, so a reference returned by
    // an earlier NewHub must not be used after the next call.
    std::unique_ptr<THub> FHub;

    QString Folder() const { return FDir->path() + u'/'; }

    THub &NewHub(bool initialise = true)
    {
        FHub = std::make_unique<THub>();
        FHub->SetLocalAddressSource([] { return QStringList{u"127.0.0.1"_qs, u"127.0.0.2"_qs}; });
        // Pass false to call Initialise yourself, as autorunStartsTheTimer does so that its spy is
        // connected before the autostart timer is armed.
        if (initialise)
            FHub->Initialise(Folder(), false);
        return *FHub;
    }

    // Call this before NewHub, so the hub finds the file at Initialise; QVERIFY here returns from
    // this helper only, not from the calling test.
    void WriteFile(const QString &name, const QByteArray &text)
    {
        QFile f(Folder() + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Starts the system on a port of its own choosing, receiving on loopback.
    void Start(THub &hub)
    {
        hub.Fields.Interface = u"127.0.0.1"_qs;
        // Port 0 lets the system pick a free port; tests read the real one back from
        // LANcom()->ReceivePort().
        hub.Fields.Port = u"0"_qs;
        QCOMPARE(hub.StartStopSystem(), int(StartOk));
    }

    void Send(THub &hub, const QByteArray &report, int expectReceived)
    {
        QUdpSocket s;
        s.writeDatagram(EncodeDatagram(7, 0, report), QHostAddress::LocalHost, hub.LANcom()->ReceivePort());
        // expectReceived is the hub's total so far, not the count for this call: the third report
        // of a test passes 3. QTRY_COMPARE keeps the event loop running while it polls, which lets
        // the hub's socket deliver.
        QTRY_COMPARE(hub.DatagramsReceived(), quint64(expectReceived));
    }

    TClient *AddAt(THub &hub, const QString &name, uint8_t alive, int64_t secondsAgo)
    {
        TClient c;
        c.Name = name;
        c.Group = u"default"_qs;
        c.Alive = alive;
        // A negative secondsAgo puts LastSeen in the future, standing for a clock set back;
        // FirstSeen is set equal to LastSeen, as it is after a fresh on-line report.
        c.LastSeen = AddMsecs(NowLocal(), -secondsAgo * 1000);
        c.FirstSeen = c.LastSeen;
        // The returned pointer is the table's own entry, so later checks see what Sweep and
        // SettleTick change in it.
        return hub.ClientList()->AddClient(c, false);
    }

private slots:
    void initTestCase()
    {
        // The autostart entry lives in the configuration folder: keep it private.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    }

    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        // Fixes the clock that NowLocal and the hub read, so ages and sweep results do not depend
        // on when the test runs.
        TClock::SetFixed(Noon, 60);
    }

    void cleanup()
    {
        // Destroys the hub between tests, freeing its socket and timer, so the next test starts
        // from nothing.
        FHub.reset();
        TClock::Reset();
    }

    // On an empty folder Initialise writes zevoro.ini with the version marker and the default
    // port, sets the limits to 120 and 180 seconds and leaves the timer off until a start.
    void firstStartWritesDefaults()
    {
        THub &hub = NewHub();
        QCOMPARE(hub.WarningSeconds, 120);
        QCOMPARE(hub.TimeoutSeconds, 180);
        QCOMPARE(hub.Fields.Interface, u"0.0.0.0"_qs);
        QVERIFY(!hub.LaunchWinCheck);
        TIniFile ini(Folder() + u"zevoro.ini"_qs);
        QCOMPARE(ini.ReadString(u"zevoro"_qs, u"Version"_qs, QString()), u"011000"_qs);
        QCOMPARE(ini.ReadString(u"Configuration"_qs, u"Port"_qs, QString()), u"6000"_qs);
        QVERIFY(!ini.SectionExists(u"Window"_qs)); // comes back at the next close
        QVERIFY(!hub.MainTimer()->isActive());
        QCOMPARE(hub.ClientList()->Count(), 0);
    }

    // An ini with an older Version is rewritten: known keys such as Interface survive, while
    // unknown ones such as Obsolete and the Window section are dropped.
    void oldVersionMarkerIsRewritten()
    {
        WriteFile(u"zevoro.ini"_qs, "[zevoro]\nVersion=010900\n[Window]\nLeft=10\n"
                                    "[Configuration]\nInterface=192.0.2.5\nWarningtime=0\nObsolete=1\n");
        THub &hub = NewHub();
        TIniFile ini(Folder() + u"zevoro.ini"_qs);
        QCOMPARE(ini.ReadString(u"zevoro"_qs, u"Version"_qs, QString()), u"011000"_qs);
        QCOMPARE(ini.ReadString(u"Configuration"_qs, u"Interface"_qs, QString()), u"192.0.2.5"_qs);
        // The default comes back only when the key is absent, so this proves Obsolete was removed.
        QVERIFY(ini.ReadString(u"Configuration"_qs, u"Obsolete"_qs, u"gone"_qs) == u"gone"_qs);
        QVERIFY(!ini.SectionExists(u"Window"_qs));
        QCOMPARE(hub.Fields.Left, 10); // loaded before the rewrite, written again at close
        // The rewrite is a save: the save rule applies to the limits.
        QCOMPARE(hub.WarningSeconds, 60);
    }

    // At load, Warningtime=0 stays 0 and the empty Timeout falls back to 180; only a save
    // recomputes the limits, giving 60 from the 0 and 600 from the edited 10.
    void limitsChangeOnlyAtLoadAndSave()
    {
        WriteFile(u"zevoro.ini"_qs, "[zevoro]\nVersion=011000\n[Configuration]\nWarningtime=0\nTimeout=\n");
        THub &hub = NewHub();
        QCOMPARE(hub.WarningSeconds, 0);
        QCOMPARE(hub.TimeoutSeconds, 180);
        hub.Fields.Timeout = u"10"_qs;
        QCOMPARE(hub.TimeoutSeconds, 180); // an edit alone changes nothing
        QVERIFY(hub.SaveSettings());
        QCOMPARE(hub.WarningSeconds, 60);
        QCOMPARE(hub.TimeoutSeconds, 600);
    }

    void autostartEntryFollowsTheCheckBox()
    {
        THub &hub = NewHub();
        // XDG_CONFIG_HOME points into FConfig, so the autostart entry is expected there and not in
        // the user's real folder.
        const QString entry = FConfig.path() + u"/autostart/zevoro.desktop"_qs;
        hub.LaunchWinCheck = true;
        QVERIFY(hub.SaveSettings());
        QVERIFY(QFile::exists(entry));
        // The second hub reads the check box back from the entry the first hub's save wrote.
        THub &again = NewHub();
        QVERIFY(again.LaunchWinCheck);
        again.LaunchWinCheck = false;
        QVERIFY(again.SaveSettings());
        QVERIFY(!QFile::exists(entry));
    }

    // The expected field is the first empty one in the order interface, port, warning, timeout:
    // with both interface and port empty, Interface is reported.
    void fieldChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("fields"); // interface, port, warning, timeout
        QTest::addColumn<int>("missing");
        QTest::newRow("interface and port empty") << QStringList{{}, {}, u"2"_qs, u"3"_qs}
                                                  << int(TMissingField::Interface);
        QTest::newRow("port empty") << QStringList{u"0.0.0.0"_qs, {}, u"2"_qs, u"3"_qs} << int(TMissingField::Port);
        QTest::newRow("warning empty") << QStringList{u"0.0.0.0"_qs, u"6000"_qs, {}, u"3"_qs}
                                       << int(TMissingField::Warning);
        QTest::newRow("timeout empty") << QStringList{u"0.0.0.0"_qs, u"6000"_qs, u"2"_qs, {}}
                                       << int(TMissingField::Timeout);
        QTest::newRow("a blank counts as text") << QStringList{u" "_qs, u"6000"_qs, u"2"_qs, u"3"_qs}
                                                << int(TMissingField::None);
    }
    void fieldChecksInOrder()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, missing);
        THub &hub = NewHub();
        hub.Fields.Interface = fields[0];
        hub.Fields.Port = fields[1];
        hub.Fields.Warningtime = fields[2];
        hub.Fields.Timeout = fields[3];
        QCOMPARE(int(hub.CheckFields()), missing);
        // A missing field stops the start before any LANcom is created.
        if (missing != int(TMissingField::None)) {
            QCOMPARE(hub.StartStopSystem(), int(StartFieldMissing));
            QVERIFY(!hub.LANcom());
            QVERIFY(!hub.LANstarted());
        }
    }

    // A start arms the sweep timer at 60000 ms; a stop removes the LANcom and stops the timer, and
    // each change emits SystemStateChanged once, hence 2.
    void startAndStop()
    {
        THub &hub = NewHub();
        QSignalSpy state(&hub, &THub::SystemStateChanged);
        Start(hub);
        QVERIFY(hub.LANstarted());
        QCOMPARE(hub.TimerMode, int(TimerSweep));
        QCOMPARE(hub.MainTimer()->interval(), 60000);
        QVERIFY(hub.MainTimer()->isActive());
        QCOMPARE(hub.StartStopSystem(), int(StartStopped));
        QVERIFY(!hub.LANstarted());
        QVERIFY(!hub.LANcom());
        QVERIFY(!hub.MainTimer()->isActive());
        QCOMPARE(state.size(), 2);
    }

    // The first case fails on the address list and the second on the port: a socket bound to any
    // IPv4 address holds the port the hub is told to use, so its receiver cannot bind.
    void startFailures()
    {
        THub &hub = NewHub();
        hub.SetLocalAddressSource([] { return QStringList{u"127.0.0.1"_qs}; });
        hub.Fields.Port = u"0"_qs;
        QCOMPARE(hub.StartStopSystem(), int(StartNoLocalIp));
        QCOMPARE(THub::StartResultMessage(StartNoLocalIp), u"Error, you do not have local IP."_qs);
        QVERIFY(!hub.LANstarted() && !hub.LANcom() && !hub.MainTimer()->isActive());

        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress::AnyIPv4, 0));
        hub.SetLocalAddressSource([] { return QStringList{u"127.0.0.1"_qs, u"127.0.0.2"_qs}; });
        hub.Fields.Port = QString::number(taken.localPort());
        QCOMPARE(hub.StartStopSystem(), int(StartNoReceiver));
        QCOMPARE(THub::StartResultMessage(StartNoReceiver), u"Error, unable to start the receiver."_qs);
        QVERIFY(!hub.LANstarted() && !hub.LANcom());
    }

    // LanConfig takes host and port only from a start with both fields filled; a start with either
    // empty keeps the last complete pair, and the new LANcom uses that pair.
    void forwardingDestinationNeedsBothFields()
    {
        THub &hub = NewHub();
        hub.Fields.ForwardHost = u"127.0.0.1"_qs;
        hub.Fields.ForwardPort = QString();
        Start(hub);
        QCOMPARE(hub.LanConfig.ServerAddr, QString()); // empty until a start with both
        hub.StartStopSystem();
        hub.Fields.ForwardPort = u"7000"_qs;
        Start(hub);
        QCOMPARE(hub.LanConfig.ServerAddr, u"127.0.0.1"_qs);
        QCOMPARE(hub.LanConfig.SendPort, u"7000"_qs);
        hub.StartStopSystem();
        hub.Fields.ForwardHost = QString();
        Start(hub);
        QCOMPARE(hub.LanConfig.ServerAddr, u"127.0.0.1"_qs); // kept from the last complete start
        QCOMPARE(hub.LANcom()->ServerAddr, u"127.0.0.1"_qs);
    }

    // With the limits at 120 and 180 seconds: an age of exactly 120 is not over the warning limit
    // and 121 is, a warning client at 181 times out, a LastSeen in the future also times out, and
    // an already timed-out client keeps its LastSeen.
    void sweepLimits()
    {
        THub &hub = NewHub();
        QCOMPARE(hub.WarningSeconds, 120);
        QCOMPARE(hub.TimeoutSeconds, 180);
        TClient *at120 = AddAt(hub, u"a"_qs, AliveSettled, 120);
        TClient *at121 = AddAt(hub, u"b"_qs, AliveSettled, 121);
        TClient *at181 = AddAt(hub, u"c"_qs, AliveWarning, 181);
        TClient *future = AddAt(hub, u"d"_qs, AliveOnline, -200); // clock set back
        TClient *timedOut = AddAt(hub, u"e"_qs, AliveTimedOut, 100000);
        const TDateTime timedOutSeen = timedOut->LastSeen;
        hub.Sweep();
        QCOMPARE(at120->Alive, AliveSettled);
        QCOMPARE(at121->Alive, AliveWarning);
        QCOMPARE(at181->Alive, AliveTimedOut);
        QCOMPARE(future->Alive, AliveTimedOut);
        QCOMPARE(timedOut->Alive, AliveTimedOut);
        QCOMPARE(timedOut->LastSeen, timedOutSeen);
        // The sweep's changes are stored like any other update.
        QVERIFY(hub.Store()->HasPendingWrites());
    }

    // Warningtime=5 with Timeout=1 puts the timeout no higher than the warning limit, so a settled
    // client 61 seconds old skips the warning state.
    void timeOutNotAboveWarningGoesStraightToTimedOut()
    {
        WriteFile(u"zevoro.ini"_qs, "[zevoro]\nVersion=011000\n[Configuration]\nWarningtime=5\nTimeout=1\n");
        THub &hub = NewHub();
        TClient *c = AddAt(hub, u"a"_qs, AliveSettled, 61);
        hub.Sweep();
        QCOMPARE(c->Alive, AliveTimedOut);
    }

    // SettleTick turns Online into Settled and returns the on-line count: the expected 2 counts a
    // and b but not the timed-out c.
    void settleTickAndOnlineCount()
    {
        THub &hub = NewHub();
        TClient *online = AddAt(hub, u"a"_qs, AliveOnline, 0);
        AddAt(hub, u"b"_qs, AliveWarning, 130);
        AddAt(hub, u"c"_qs, AliveTimedOut, 999);
        QCOMPARE(hub.SettleTick(), 2);
        QCOMPARE(online->Alive, AliveSettled);
    }

    // A report creates the client as Online with the sender's address, and the lookup by pc-01
    // finds the client reported as PC-01.
    void reportsReachTheTableAndFirstSeenRule()
    {
        THub &hub = NewHub();
        Start(hub);
        Send(hub, Report(u"PC-01"_qs), 1);
        TClient *c = hub.ClientList()->FindClient(u"pc-01"_qs, u"default"_qs);
        QVERIFY(c);
        QCOMPARE(c->Alive, AliveOnline);
        QCOMPARE(c->ClientIp, u"127.0.0.1"_qs);
        const TDateTime first = c->FirstSeen;

        // Warning keeps the start of the on-line period.
        TClock::Advance(150000);
        hub.Sweep();
        QCOMPARE(c->Alive, AliveWarning);
        Send(hub, Report(u"pc-01"_qs), 2);
        QCOMPARE(c->FirstSeen, first);
        QCOMPARE(c->Alive, AliveOnline);

        // Timed out starts a new one.
        TClock::Advance(200000);
        hub.Sweep();
        QCOMPARE(c->Alive, AliveTimedOut);
        Send(hub, Report(u"pc-01"_qs), 3);
        QVERIFY(c->FirstSeen > first);
        // The new on-line period begins at this report, so FirstSeen and LastSeen match.
        QCOMPARE(c->FirstSeen, c->LastSeen);
    }

    // The second hub on the same folder loads the client written at Close as timed out, with its
    // memory value kept and nobody counted on-line.
    void restartRestoresClientsTimedOut()
    {
        {
            THub &hub = NewHub();
            Start(hub);
            Send(hub, Report(u"pc-01"_qs, Entry("MP", "100,400")), 1);
            hub.Close(); // pending changes reach the disk
        }
        THub &hub = NewHub();
        QCOMPARE(hub.ClientList()->Count(), 1);
        const TClient *c = hub.ClientList()->At(0);
        QCOMPARE(c->Alive, AliveTimedOut);
        QCOMPARE(c->Memory.PhysicalVal, int16_t(75));
        QCOMPARE(hub.OnlineCount(), 0);
    }

    void allowedSendersDropOthers()
    {
        WriteFile(u"zevoro.ini"_qs, "[zevoro]\nVersion=011000\n[Configuration]\nAllowedSenders=192.0.2.0/24\n");
        THub &hub = NewHub();
        Start(hub);
        QUdpSocket s;
        s.writeDatagram(EncodeDatagram(7, 0, Report(u"x"_qs)), QHostAddress::LocalHost, hub.LANcom()->ReceivePort());
        QTRY_COMPARE(hub.DatagramsRefused(), quint64(1));
        QCOMPARE(hub.ClientList()->Count(), 0);
        hub.Fields.AllowedSenders = u"192.0.2.0/24, 127.0.0.1"_qs;
        QVERIFY(hub.SaveSettings());
        // The refused datagram was not counted in DatagramsReceived, so this first accepted one
        // expects 1.
        Send(hub, Report(u"x"_qs), 1);
        QCOMPARE(hub.ClientList()->Count(), 1);
    }

    // Five failing flushes, spaced out by the waits, emit WriteFailed only once. Reception goes on
    // meanwhile, and once the folder is gone the next flush writes every held-back client, Client6
    // included, with no second signal.
    void refusedWritesAreReportedOnceThenCaughtUp()
    {
        THub &hub = NewHub();
        // Shortened so that write attempts happen while the test waits.
        hub.Store()->SetFlushDelay(10);
        QSignalSpy failed(&hub, &THub::WriteFailed);
        // A folder where clients.ini should be: every replace of the file fails, also for root.
        QVERIFY(QDir(Folder()).mkdir(u"clients.ini"_qs));
        Start(hub);
        for (int i = 1; i <= 5; ++i) {
            Send(hub, Report(u"pc-%1"_qs.arg(i)), i);
            QTest::qWait(30);
        }
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().startsWith(u"Unable to write to "_qs));
        QCOMPARE(hub.ClientList()->Count(), 5); // the hub keeps receiving

        QVERIFY(QDir(Folder()).rmdir(u"clients.ini"_qs));
        Send(hub, Report(u"pc-6"_qs), 6);
        QTRY_VERIFY(QFile::exists(Folder() + u"clients.ini"_qs) && !hub.Store()->HasPendingWrites());
        TIniFile ini(Folder() + u"clients.ini"_qs);
        QVERIFY(ini.SectionExists(u"Client6"_qs)); // everything held back reached the disk
        QCOMPARE(failed.size(), 1);
    }

    // Unchecking Activate empties the forwarding queue and clears the field; HandOver queues one
    // item so there is something to empty.
    void activateClickEmptiesTheForwardingQueue()
    {
        THub &hub = NewHub();
        hub.Fields.ForwardActivate = true;
        hub.Forwarder()->HandOver(1, "x");
        QCOMPARE(hub.Forwarder()->Pending(), 1);
        hub.ForwardActivateClicked(false);
        QCOMPARE(hub.Forwarder()->Pending(), 0);
        QVERIFY(!hub.Fields.ForwardActivate);
    }

    // Initialise with autorun set arms a 30000 ms autostart timer; its tick emits AutostartTick
    // once and stops the timer without starting the system.
    void autorunStartsTheTimer()
    {
        THub &hub = NewHub(false);
        QSignalSpy tick(&hub, &THub::AutostartTick);
        hub.Initialise(Folder(), true);
        QCOMPARE(hub.TimerMode, int(TimerAutostart));
        QCOMPARE(hub.MainTimer()->interval(), 30000);
        QVERIFY(hub.MainTimer()->isActive());
        hub.TimerTimer();
        QCOMPARE(tick.size(), 1);
        QVERIFY(!hub.MainTimer()->isActive());
        QVERIFY(!hub.LANstarted()); // the owner starts the system as the start button would
    }
};

// A core application without widgets is enough here, as the hub needs only an event loop for its
// sockets and timers.
QTEST_GUILESS_MAIN(TestHub)
#include "tst_hub.moc"
