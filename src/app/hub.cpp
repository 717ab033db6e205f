/*
 * Holds the hub's running state apart from any window: the settings and monitor files, the client
 * table and its store, the UDP link with forwarding and sender filtering, and one repeating timer.
 * Initialise must run first. It loads settings and clients, and with autorun it arms the timer in
 * autostart mode so the first tick emits AutostartTick. StartStopSystem then toggles the link, and
 * a successful start switches the timer to the one-minute liveness sweep. Received datagrams pass
 * the sender filter, are counted and go to HandleReport with an optional forwarding hand-over.
 * Close stops the timer, drops the link, flushes the store and empties the table.
 */
#include "app/hub.h"

#include "app/messages.h"
#include "app/version.h"
#include "clients/clienttable.h"
#include "clients/datetime.h"
#include "clients/reportdecoder.h"
#include "desktop/autostart.h"
#include "link/forwarder.h"
#include "link/lancom.h"
#include "link/senderfilter.h"
#include "monitor/status.h"
#include "storage/builtintexts.h"
#include "storage/clientstore.h"
#include "storage/inifile.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Autorun waits 30 s before its start; once the system runs, the sweep fires every 60 s.
constexpr int AutostartDelayMs = 30000;
constexpr int SweepIntervalMs = 60000;

} // namespace

// The forwarder and the sender filter live as long as the hub, while the link is created anew at
// each start. Local addresses come from InterfaceIPv4Addresses unless SetLocalAddressSource
// replaces it.
THub::THub(QObject *parent)
    : QObject(parent), FForwarder(std::make_unique<TForwarder>()), FSenders(std::make_unique<TSenderFilter>()),
      FAddressSource(InterfaceIPv4Addresses)
{
    // One timer serves both modes; TimerMode decides what a tick does.
    FTimer.setSingleShot(false);
    connect(&FTimer, &QTimer::timeout, this, &THub::TimerTimer);
}

THub::~THub()
{
    // Close guards the link, the store and the table with null checks, so it also runs after an
    // earlier Close or without Initialise.
    Close();
}

void THub::SetLocalAddressSource(TLocalAddressSource source)
{
    // Takes effect at the next start, because the source is handed to the link only when StartLink
    // creates it.
    FAddressSource = std::move(source);
}

void THub::Initialise(const QString &dataFolder, bool autorun, int defaultLeft, int defaultTop)
{
    FDataFolder = dataFolder;
    FSettingsIni = std::make_unique<TIniFile>(SettingsFile());
    FMonitorIni = std::make_unique<TIniFile>(MonitorFile());

    // Settings: the autostart entry, then zevoro.ini with the limits by the load rule.
    const QString appKey = BuiltIn::AppKey();
    // The autostart tick box mirrors whether the entry exists, not a value in the ini file.
    LaunchWinCheck = AutostartEntryExists(appKey);
    Fields = ReadHubSettings(*FSettingsIni, appKey, defaultLeft, defaultTop);
    LoadedVersion = Fields.Version;
    // The limits in seconds come from the stored fields, with the default minutes as fallback.
    WarningSeconds = LoadedSeconds(Fields.Warningtime, DefaultWarningMinutes);
    TimeoutSeconds = LoadedSeconds(Fields.Timeout, DefaultTimeoutMinutes);
    // The sender rules are parsed here, so the filter is ready before any start.
    ApplySenderRules();

    Thresholds = LoadMonitorSettings(*FMonitorIni);

    // An old or missing marker: the file is rewritten under the current layout.
    if (LoadedVersion != QLatin1StringView(BuildNumber)) {
        QFile::remove(SettingsFile());
        FSettingsIni = std::make_unique<TIniFile>(SettingsFile());
        SaveSettings();
    }

    FClientList = std::make_unique<TClientTable>();
    FStore = std::make_unique<TClientStore>(ClientsFile(), FClientList.get());
    // Store write failures are relayed as the hub's own WriteFailed.
    connect(FStore.get(), &TClientStore::WriteFailed, this, &THub::WriteFailed);
    FStore->LoadClients();
    // The save hook is set only after loading, so the loaded clients do not pass through it.
    FClientList->SetSaveHook([this](const TClient &c) { FStore->SaveClient(c); });

    // Any earlier link is dropped, so a repeated Initialise leaves the hub stopped.
    FLANcom.reset();
    FLANstarted = false;

    // Without autorun the timer stays idle until a start.
    if (autorun) {
        FTimer.stop();
        TimerMode = TimerAutostart;
        FTimer.setInterval(AutostartDelayMs);
        FTimer.start();
    }
}

bool THub::SaveSettings()
{
    try {
        WriteHubSettings(*FSettingsIni, BuiltIn::AppKey(), Fields);
        // The limits are recomputed only after the file write succeeded, so a refused write keeps
        // the old limits in force.
        TimeoutSeconds = SavedSeconds(Fields.Timeout, DefaultTimeoutMinutes, 180);
        WarningSeconds = SavedSeconds(Fields.Warningtime, DefaultWarningMinutes, 60);
    } catch (const TIniWriteError &e) {
        emit WriteFailed(e.Message());
        return false;
    }
    const QString appKey = BuiltIn::AppKey();
    QString error;
    bool ok = true;
    // With the box ticked, the entry is written with this executable's path. Unticked, it is
    // removed only when present, so a missing entry causes no error.
    if (LaunchWinCheck)
        ok = WriteAutostartEntry(appKey, QCoreApplication::applicationFilePath(), &error);
    else if (AutostartEntryExists(appKey))
        ok = RemoveAutostartEntry(appKey, &error);
    if (!ok) {
        emit WriteFailed(error);
        return false;
    }
    // The sender rules are reapplied last, so any refused write above leaves the old rules active.
    ApplySenderRules();
    return true;
}

bool THub::SaveMonitorSettings()
{
    try {
        ::SaveMonitorSettings(*FMonitorIni, Thresholds);
    } catch (const TIniWriteError &e) {
        emit WriteFailed(e.Message());
        return false;
    }
    return true;
}

bool THub::WriteWindowSettings(int left, int top, int style)
{
    // Returns false before Initialise, when no settings file is open.
    if (!FSettingsIni)
        return false;
    try {
        ::WriteWindowSettings(*FSettingsIni, left, top, style);
    } catch (const TIniWriteError &e) {
        emit WriteFailed(e.Message());
        return false;
    }
    return true;
}

void THub::ForwardActivateClicked(bool ticked)
{
    // Pending forwards are dropped even when the tick state does not change.
    FForwarder->Reset();
    Fields.ForwardActivate = ticked;
}

// Fields are checked in a fixed order and only the first empty one is reported. For example, an
// empty port together with an empty timeout reports Port.
TMissingField THub::CheckFields() const
{
    if (Fields.Interface.isEmpty())
        return TMissingField::Interface;
    if (Fields.Port.isEmpty())
        return TMissingField::Port;
    if (Fields.Warningtime.isEmpty())
        return TMissingField::Warning;
    if (Fields.Timeout.isEmpty())
        return TMissingField::Timeout;
    return TMissingField::None;
}

int THub::StartStopSystem()
{
    // The toggle direction comes from FLANstarted: false starts the link, true stops it.
    if (CheckFields() != TMissingField::None)
        return StartFieldMissing;
    LanConfig.InterfAddr = Fields.Interface;
    LanConfig.RecvPort = Fields.Port;
    // The forwarding destination changes only when both of its fields are given.
    if (!Fields.ForwardHost.isEmpty() && !Fields.ForwardPort.isEmpty()) {
        LanConfig.ServerAddr = Fields.ForwardHost;
        LanConfig.SendPort = Fields.ForwardPort;
    }
    const int result = StartLink(!FLANstarted);
    // A start rearms the timer for the sweep, which replaces any pending autostart tick. A stop
    // halts the timer. A failure leaves the timer as it was.
    if (result == StartOk) {
        FTimer.stop();
        FTimer.setInterval(SweepIntervalMs);
        TimerMode = TimerSweep;
        FTimer.start();
        emit SystemStateChanged(true);
    } else if (result == StartStopped) {
        FTimer.stop();
        emit SystemStateChanged(false);
    }
    return result;
}

int THub::StartLink(bool start)
{
    // Cleared first, so every failure path leaves the hub stopped.
    FLANstarted = false;
    if (!start) {
        // The forwarder lets go of the link before the link is destroyed, so it keeps no dangling
        // pointer.
        FForwarder->SetLink(nullptr);
        FLANcom.reset();
        // Stopping writes the pending client changes.
        FlushStore();
        return StartStopped;
    }
    FLANcom = std::make_unique<cLANcom>(FAddressSource);
    FLANcom->ServerAddr = LanConfig.ServerAddr;
    FLANcom->InterfAddr = LanConfig.InterfAddr;
    FLANcom->SendPort = LanConfig.SendPort;
    FLANcom->RecvPort = LanConfig.RecvPort;
    FLANcom->SetOnDataSent({});
    FLANcom->SetOnDataReceived(
        [this](uint16_t Fun, const QByteArray &Data, const QString &FromIp) { DataReceived(Fun, Data, FromIp); });
    // Link code 0 gives StartOk, and -1, -2 and -3 give the three named failures. Any other code
    // becomes StartUnknown, and the link is discarded on every failure.
    const int r = FLANcom->Start(true);
    if (r == 0) {
        FLANstarted = true;
        FForwarder->SetLink(FLANcom.get());
        return StartOk;
    }
    FLANcom.reset();
    switch (r) {
    case -1:
        return StartNoLocalIp;
    case -2:
        return StartNoReceiver;
    case -3:
        return StartNoTransmitter;
    default:
        return StartUnknown;
    }
}

void THub::ApplySenderRules()
{
    // Only the bad entry of this parse is shown. The cached sender answer is cleared because it
    // may not hold under the new rules.
    FBadSender.clear();
    FSenders->SetRules(Fields.AllowedSenders, &FBadSender);
    FLastSender.clear();
}

void THub::DataReceived(uint16_t Fun, const QByteArray &Data, const QString &FromIp)
{
    if (!FSenders->AcceptsAll()) {
        if (FromIp.isEmpty() || FromIp != FLastSender) {
            FLastSender = FromIp;
            FLastSenderAccepted = FSenders->Accepts(FromIp);
        }
        if (!FLastSenderAccepted) {
            // Refused datagrams are counted but neither decoded nor forwarded.
            ++FRefused;
            return;
        }
    }
    ++FReceived;
    TForwardHandOver forward;
    // With forwarding off, the hand-over stays empty and HandleReport gets it that way.
    if (Fields.ForwardActivate)
        forward = [this](uint16_t f, const QByteArray &d) { FForwarder->HandOver(f, d); };
    HandleReport(FClientList.get(), Fun, Data, FromIp, NowLocal(), forward);
}

void THub::TimerTimer()
{
    // The autostart fires once: the timer stops, and the owner's start rearms it for the sweep.
    if (TimerMode == TimerAutostart) {
        FTimer.stop();
        emit AutostartTick();
        return;
    }
    Sweep();
}

void THub::Sweep()
{
    if (!FClientList)
        return;
    const TDateTime now = NowLocal();
    for (int i = 0; i < FClientList->Count(); ++i) {
        TClient *c = FClientList->At(i);
        // Timed-out clients are skipped, so this sweep never moves them back.
        if (!c || c->Alive == AliveTimedOut)
            continue;
        // The age uses the absolute difference, so a LastSeen in the future also ages. With limits
        // 60 and 180, for example, 100 s marks warning, 200 s marks timed out, and 50 s leaves the
        // state as it is.
        const int64_t seconds = std::abs(MsecsBetween(c->LastSeen, now)) / 1000;
        if (seconds > TimeoutSeconds) {
            c->Alive = AliveTimedOut;
            FClientList->UpdateClient(*c);
        } else if (seconds > WarningSeconds) {
            c->Alive = AliveWarning;
            FClientList->UpdateClient(*c);
        }
    }
}

int THub::SettleTick()
{
    if (!FClientList)
        return 0;
    for (int i = 0; i < FClientList->Count(); ++i) {
        TClient *c = FClientList->At(i);
        // Only AliveOnline becomes AliveSettled, changed in place without UpdateClient; other
        // states are left alone.
        if (c && c->Alive == AliveOnline)
            c->Alive = AliveSettled;
    }
    return OnlineCount();
}

int THub::OnlineCount() const
{
    if (!FClientList)
        return 0;
    int count = 0;
    for (int i = 0; i < FClientList->Count(); ++i) {
        const TClient *c = FClientList->At(i);
        // Every entry that is not timed out counts, including warning clients and null entries.
        if (!c || c->Alive != AliveTimedOut)
            ++count;
    }
    return count;
}

int THub::ClientStatus(const TClient *client) const
{
    return ::ClientStatus(client, Thresholds);
}

void THub::DeleteClients(const QList<std::pair<QString, QString>> &clients)
{
    if (!FClientList)
        return;
    // The store is rewritten once after all removals. A refused write is reported, while the
    // removals stay in the table.
    for (const auto &[name, group] : clients)
        FClientList->RemoveClient(name, group);
    try {
        FStore->SaveClients();
    } catch (const TIniWriteError &e) {
        emit WriteFailed(e.Message());
    }
}

void THub::FlushStore()
{
    if (!FStore)
        return;
    // Write errors become WriteFailed, so StartLink, Close and the destructor do not throw from
    // here.
    try {
        FStore->FlushNow();
    } catch (const TIniWriteError &e) {
        emit WriteFailed(e.Message());
    }
}

void THub::Close()
{
    FTimer.stop();
    if (FLANcom) {
        FForwarder->SetLink(nullptr);
        FLANcom.reset();
    }
    FLANstarted = false;
    FlushStore();
    if (FClientList) {
        // The hook is removed before the table is cleared, so clearing cannot reach the store.
        FClientList->SetSaveHook({});
        FClientList->ClearClients();
    }
}

QString THub::StartResultMessage(int result)
{
    // StartOk, StartStopped and any unlisted code give an empty message.
    switch (result) {
    case StartNoLocalIp:
        return Msg::NoLocalIp();
    case StartNoReceiver:
        return Msg::NoReceiver();
    case StartNoTransmitter:
        return Msg::NoTransmitter();
    case StartUnknown:
        return Msg::UnknownError();
    default:
        return QString();
    }
}

QString THub::MissingFieldMessage(TMissingField field)
{
    switch (field) {
    case TMissingField::Interface:
        return Msg::NoInterface();
    case TMissingField::Port:
        return Msg::NoPort();
    case TMissingField::Warning:
        return Msg::NoWarningTime();
    case TMissingField::Timeout:
        return Msg::NoTimeout();
    case TMissingField::None:
        break;
    }
    return QString();
}
