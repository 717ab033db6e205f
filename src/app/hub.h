#pragma once

#include "link/localaddresses.h"
#include "storage/hubsettings.h"
#include "storage/monitorsettings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

class cLANcom;
class TClientStore;
class TClientTable;
class TForwarder;
class TIniFile;
class TSenderFilter;
struct TClient;

// The parameters the link is created with, taken from the fields at each start.
struct TLanConfig {
    QString ServerAddr; // forwarding hub
    QString InterfAddr; // local interface
    QString SendPort;   // forwarding hub's port
    QString RecvPort;   // the hub's receive port
};

// The first empty required field found by the start check.
enum class TMissingField { None, Interface, Port, Warning, Timeout };

// Start results of StartLink.
enum : int {
    StartOk = 0,
    StartNoLocalIp = 1,
    StartNoReceiver = 2,
    StartNoTransmitter = 3,
    StartStopped = 4,
    StartUnknown = 5,
    StartFieldMissing = -1, // StartStopSystem only: a required field is empty
};

// What the main timer does when it fires.
enum : int { TimerAutostart = 0, TimerSweep = 1 };

// The running hub without any widget: settings, thresholds, the client table
// and its store, the link and forwarding, the liveness sweep and the settle
// tick. The main window and the headless runner are two faces of one THub.
// Everything runs on the thread of its event loop.
class THub : public QObject
{
    Q_OBJECT

public:
    explicit THub(QObject *parent = nullptr);
    ~THub() override;

    // Tests give the link a fixed list of local addresses.
    void SetLocalAddressSource(TLocalAddressSource source);

    // Start-up in the window's creation order: files of the data folder,
    // settings and the autostart entry, thresholds, version marker check,
    // the client table with the stored clients. An empty folder addresses the
    // files by their bare names. With autorun the main timer starts the system
    // after 30 seconds (AutostartTick).
    void Initialise(const QString &dataFolder, bool autorun, int defaultLeft = 0, int defaultTop = 0);

    QString DataFolder() const { return FDataFolder; }
    QString SettingsFile() const { return FDataFolder + QStringLiteral("zevoro.ini"); }
    QString ClientsFile() const { return FDataFolder + QStringLiteral("clients.ini"); }
    QString MonitorFile() const { return FDataFolder + QStringLiteral("monitor.ini"); }

    // The configuration fields as they stand (the window writes the user's
    // edits here); a start uses them at once, the limits change only at load
    // and save.
    THubSettings Fields;
    bool LaunchWinCheck = false;
    QString LoadedVersion; // the marker read at start
    // The live thresholds: the evaluation reads them at every evaluation.
    TThresholds Thresholds;
    int64_t WarningSeconds = 0;
    int64_t TimeoutSeconds = 0;
    TLanConfig LanConfig;
    int TimerMode = TimerAutostart;

    // Writes zevoro.ini from the fields, updates the autostart entry and the
    // limits. False when a write was refused (reported through WriteFailed;
    // the remaining steps are skipped).
    bool SaveSettings();
    bool SaveMonitorSettings();
    bool WriteWindowSettings(int left, int top, int style);
    // "Activate" clicked: the pending forwarded datagrams are dropped.
    void ForwardActivateClicked(bool ticked);

    TMissingField CheckFields() const;
    // Starts the system when it is stopped and stops it when it runs.
    // StartFieldMissing (see CheckFields) or a start result.
    int StartStopSystem();
    int StartLink(bool start);
    bool LANstarted() const { return FLANstarted; }
    cLANcom *LANcom() const { return FLANcom.get(); }
    QTimer *MainTimer() { return &FTimer; }

    // The main timer's tick: the autostart or the liveness sweep.
    void TimerTimer();
    // Marks clients whose reports stopped as warning, then timed out.
    void Sweep();
    // The one-second tick: on-line clients become settled. Returns the number
    // of clients that are not timed out.
    int SettleTick();
    int OnlineCount() const;
    // Resource status of a client against the live thresholds.
    int ClientStatus(const TClient *client) const;

    TClientTable *ClientList() const { return FClientList.get(); }
    TClientStore *Store() const { return FStore.get(); }
    TForwarder *Forwarder() const { return FForwarder.get(); }
    // Deletes clients by name and group, then rewrites the store at once.
    void DeleteClients(const QList<std::pair<QString, QString>> &clients);

    // The closing steps: link destroyed, pending client changes written,
    // records released. The window keys are written by the caller.
    void Close();

    quint64 DatagramsReceived() const { return FReceived; }
    quint64 DatagramsRefused() const { return FRefused; }
    // The first entry of "AllowedSenders" that is no IPv4 address or range
    // (empty when all are good). Such a list accepts only its good entries.
    QString BadSenderEntry() const { return FBadSender; }

    static QString StartResultMessage(int result);
    static QString MissingFieldMessage(TMissingField field);

signals:
    void SystemStateChanged(bool running);
    // The autostart delay has passed: the owner starts the system as the
    // start button would.
    void AutostartTick();
    void WriteFailed(const QString &message);

private:
    void DataReceived(uint16_t Fun, const QByteArray &Data, const QString &FromIp);
    void ApplySenderRules();
    void FlushStore();

    QString FDataFolder;
    std::unique_ptr<TIniFile> FSettingsIni;
    std::unique_ptr<TIniFile> FMonitorIni;
    std::unique_ptr<TClientTable> FClientList;
    std::unique_ptr<TClientStore> FStore;
    std::unique_ptr<TForwarder> FForwarder;
    std::unique_ptr<cLANcom> FLANcom;
    std::unique_ptr<TSenderFilter> FSenders;
    TLocalAddressSource FAddressSource;
    QTimer FTimer;
    bool FLANstarted = false;
    quint64 FReceived = 0;
    quint64 FRefused = 0;
    QString FBadSender;
    // The filter's answer for the last sender: reports come from few senders.
    QString FLastSender;
    bool FLastSenderAccepted = false;
};
