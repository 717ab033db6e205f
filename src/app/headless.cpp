/*
 * Runs the hub from the command line without widgets, and lists the stored clients. RunHeadless
 * resolves the data folder, takes the per-folder instance lock, initialises a THub without autorun
 * and starts the system at once. Any start error goes to stderr with exit code 1. It then drives
 * the settle tick each second next to the hub's own timer and runs the event loop until the signal
 * watcher asks to quit. Finally it reads the counts, closes the hub and prints a summary.
 * ListClients reads the clients file straight into a table and writes one JSON line per client to
 * stdout.
 */
#include "app/headless.h"

#include "app/clientjson.h"
#include "app/hub.h"
#include "app/messages.h"
#include "app/signalwatcher.h"
#include "clients/clienttable.h"
#include "desktop/datafolder.h"
#include "desktop/instancelock.h"
#include "link/lancom.h"
#include "storage/builtintexts.h"
#include "storage/clientstore.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

// Prefixes each message with the program name and flushes, so the line shows at once.
void PrintErr(const QString &text)
{
    std::fprintf(stderr, "zevoro: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

QString DataFolderFor(const TCommandLine &commandLine)
{
    return ResolveDataFolder(BuiltIn::VendorFolder(), BuiltIn::AppKey(), commandLine.DataDir);
}

int RunHeadless(const TCommandLine &commandLine)
{
    const QString folder = DataFolderFor(commandLine);
    // An empty result counts as a failure only when a folder was asked for. Without --data-dir, an
    // empty folder makes the hub address its files by their bare names.
    if (folder.isEmpty() && !commandLine.DataDir.isEmpty()) {
        PrintErr(QStringLiteral("cannot use the data folder ") + commandLine.DataDir);
        return 1;
    }
    // The lock is declared before the hub, so it is released only after the hub is destroyed at
    // return.
    TInstanceLock lock(folder, BuiltIn::InstanceMutexName());
    switch (lock.TryLock()) {
    case TInstanceLock::Locked:
        break;
    case TInstanceLock::AlreadyRunning:
        PrintErr(Msg::AlreadyRunning());
        return 1;
    case TInstanceLock::Error:
        PrintErr(Msg::CannotCreateMutex());
        return 1;
    }

    THub hub;
    QObject::connect(&hub, &THub::WriteFailed, [](const QString &message) { PrintErr(message); });
    // No autorun delay here: the system is started right below instead.
    hub.Initialise(folder, false);

    const int result = hub.StartStopSystem();
    // StartStopSystem only returns the generic code, so CheckFields is asked again to name the
    // empty field.
    if (result == StartFieldMissing) {
        PrintErr(THub::MissingFieldMessage(hub.CheckFields()));
        // Close runs before returning, so pending client changes are written and the table is
        // released.
        hub.Close();
        return 1;
    }
    if (result != StartOk) {
        PrintErr(THub::StartResultMessage(result));
        hub.Close();
        return 1;
    }
    if (!hub.BadSenderEntry().isEmpty())
        PrintErr(QStringLiteral("AllowedSenders: \"%1\" is not an IPv4 address or range; only the valid entries are accepted")
                     .arg(hub.BadSenderEntry()));
    PrintErr(QStringLiteral("receiving on UDP port %1, data folder %2, %3 clients stored")
                 .arg(hub.LANcom()->ReceivePort())
                 .arg(folder.isEmpty() ? QStringLiteral(".") : folder)
                 .arg(hub.ClientList()->Count()));

    // The settle tick runs here too: it keeps the on-line count of the summary true.
    QTimer settle;
    settle.setInterval(1000);
    QObject::connect(&settle, &QTimer::timeout, &hub, [&hub] { hub.SettleTick(); });
    settle.start();

    TSignalWatcher watcher;
    QObject::connect(&watcher, &TSignalWatcher::Terminate, qApp, [](int) { QCoreApplication::quit(); });
    QCoreApplication::exec();

    // Both counts are read before Close, because Close clears the client table and they would then
    // read as zero.
    const int clients = hub.ClientList()->Count();
    const int online = hub.OnlineCount();
    hub.Close();
    PrintErr(QStringLiteral("stopped: %1 datagrams received, %2 refused, %3 clients known, %4 on-line")
                 .arg(hub.DatagramsReceived())
                 .arg(hub.DatagramsRefused())
                 .arg(clients)
                 .arg(online));
    return 0;
}

// Builds the folder path by hand instead of using DataFolderFor, so a missing folder is not
// created by a listing.
int ListClients(const TCommandLine &commandLine)
{
    // Reading only: the folder is not created when it is missing.
    QString folder = commandLine.DataDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                 BuiltIn::VendorFolder() + u'/' + BuiltIn::AppKey();
    // A folder given without a trailing slash is treated like one given with it.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Unlike the hub's table, this one gets no save hook.
    TClientTable table;
    TClientStore store(DataFilePaths(folder).Clients, &table);
    store.LoadClients();
    for (int i = 0; i < table.Count(); ++i) {
        // Each client becomes one JSON object plus a newline, written as raw bytes.
        const QByteArray line = ClientJson(*table.At(i)) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    std::fflush(stdout);
    return 0;
}
