// Soak run of the hub: a THub (the same one `zevoro --headless` runs) receives
// simulated reports from zevoro-report over loopback for a long time while
// clients are deleted through the hub's own operation and come back with their
// next report. Meanwhile clients.ini is loaded again and again with
// `zevoro --list-clients` as it is being rewritten. Prints resident memory over
// time and ends with: datagrams sent, received, lost; listings checked and
// how many were broken; memory growth after warm-up.
//
// Usage: soak_bench --bin DIR [--seconds 600] [--rate 20000] [--clients 10000]
//                   [--delete-every 10] [--delete 200] [--warmup 60]
// Exit code 0 when nothing was lost, every listing was whole and memory stayed flat.
#include "app/hub.h"
#include "clients/clienttable.h"
#include "link/lancom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <vector>

namespace {

// Defaults hold when a flag is absent; Bin has none and must be given; times are in seconds.
struct TOptions {
    QString Bin;
    int Seconds = 600;
    int Rate = 20000;
    int Clients = 10000;
    int DeleteEvery = 10;
    int Delete = 200;
    int Warmup = 60;
};

// Arguments are read as name and value pairs from index 1; an unknown name or a value toInt cannot
// read fails. A trailing name without value makes the argument count even, which the final check
// refuses. Zero or negative numbers are accepted as they are.
bool ParseOptions(const QStringList &args, TOptions *o)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        bool ok = true;
        if (name == u"--bin")
            o->Bin = value;
        else if (name == u"--seconds")
            o->Seconds = value.toInt(&ok);
        else if (name == u"--rate")
            o->Rate = value.toInt(&ok);
        else if (name == u"--clients")
            o->Clients = value.toInt(&ok);
        else if (name == u"--delete-every")
            o->DeleteEvery = value.toInt(&ok);
        else if (name == u"--delete")
            o->Delete = value.toInt(&ok);
        else if (name == u"--warmup")
            o->Warmup = value.toInt(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return !o->Bin.isEmpty() && args.size() % 2 == 1;
}

// A status line like "VmRSS:   51200 kB" gives 51200, the value in kB; -1 when the file cannot be
// opened or no line starts with the key.
qint64 StatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The file has two lines starting "Udp: ", column names first and numbers second; the RcvbufErrors
// column of the names picks the field of the numbers. The counter is for the whole machine, not
// this process; -1 when it cannot be read.
qint64 KernelRcvbufErrors()
{
    QFile f(QStringLiteral("/proc/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QList<QByteArray> names;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.startsWith("Udp: "))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const qsizetype at = names.indexOf("RcvbufErrors");
        return at >= 0 && at < fields.size() ? fields[at].toLongLong() : -1;
    }
    return -1;
}

void Print(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    // Flushed at once so that progress shows while output goes to a pipe or file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TOptions o;
    if (!ParseOptions(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: soak_bench --bin DIR [--seconds S] [--rate R] [--clients N] "
                             "[--delete-every S] [--delete N] [--warmup S]\n");
        return 2;
    }

    QTemporaryDir work;
    // Settings looked up through XDG_CONFIG_HOME then resolve into the temporary directory.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    const QString data = work.filePath(QStringLiteral("data")) + u'/';
    QDir().mkpath(data);
    quint16 port = 0;
    {
        // Port 0 lets the system choose a free local port; the socket is closed at the end of the
        // block so the hub can bind the same number.
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
    }
    {
        // The configuration with the chosen port is written before hub.Initialise is given this
        // folder.
        QFile ini(data + QStringLiteral("zevoro.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[Configuration]\nPort=" + QByteArray::number(port) + "\n");
    }

    THub hub;
    int writeFailures = 0;
    QObject::connect(&hub, &THub::WriteFailed, [&](const QString &message) {
        ++writeFailures;
        Print(QStringLiteral("write failed: ") + message);
    });
    hub.Initialise(data, false);
    // The hub must be listening before the sender starts, or its first datagrams go nowhere.
    if (hub.StartStopSystem() != StartOk) {
        std::fprintf(stderr, "the hub did not start on port %u\n", unsigned(port));
        return 1;
    }
    Print(QStringLiteral("soak: %1 s at %2 reports/s from %3 clients, %4 clients deleted every %5 s, port %6")
              .arg(o.Seconds)
              .arg(o.Rate)
              .arg(o.Clients)
              .arg(o.Delete)
              .arg(o.DeleteEvery)
              .arg(port));

    // A baseline, so the final figure counts only drops during this run.
    const qint64 drops0 = KernelRcvbufErrors();
    QElapsedTimer clock;
    clock.start();

    // The load.
    QProcess sender;
    // The sender's standard output is collected for its closing "sent N" line, read after the run.
    QByteArray senderOut;
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&sender, &QProcess::readyReadStandardOutput, [&] { senderOut += sender.readAllStandardOutput(); });
    sender.start(o.Bin + QStringLiteral("/zevoro-report"),
                 {QStringLiteral("--simulate"), QString::number(o.Clients), QStringLiteral("--rate"),
                  QString::number(o.Rate), QStringLiteral("--duration"), QString::number(o.Seconds),
                  QStringLiteral("--hub"), QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!sender.waitForStarted(5000)) {
        std::fprintf(stderr, "zevoro-report did not start\n");
        return 1;
    }

    // The settle tick, as the headless runner has it.
    QTimer settle;
    // The hub as context object ties the connection to the hub's lifetime.
    QObject::connect(&settle, &QTimer::timeout, &hub, [&hub] { hub.SettleTick(); });
    settle.start(1000);

    // Deletions through the hub: the deleted clients come back with their next report.
    quint64 deleted = 0;
    QTimer deleter;
    // Indexes are drawn independently, so one client can be picked twice in a round and deleted
    // counts picks, not distinct clients; picking stops early once the table is empty.
    QObject::connect(&deleter, &QTimer::timeout, [&] {
        TClientTable *table = hub.ClientList();
        QList<std::pair<QString, QString>> victims;
        for (int i = 0; i < o.Delete && table->Count() > 0; ++i) {
            const TClient *c = table->At(int(QRandomGenerator::global()->bounded(table->Count())));
            victims.append({c->Name, c->Group});
        }
        hub.DeleteClients(victims);
        deleted += quint64(victims.size());
    });
    deleter.start(o.DeleteEvery * 1000);

    // clients.ini loaded while it is written, over and over.
    int listings = 0, broken = 0;
    QProcess lister;
    QByteArray listed;
    QObject::connect(&lister, &QProcess::readyReadStandardOutput, [&] { listed += lister.readAllStandardOutput(); });
    // A listing is whole when the lister exits normally with code 0, every non-empty line is a
    // JSON object whose Name starts with "sim-" and appears once, and the count lies between 1 and
    // the number of simulated clients. A line that is not JSON gives an empty name and breaks the
    // listing.
    QObject::connect(&lister, &QProcess::finished, [&](int code, QProcess::ExitStatus status) {
        listed += lister.readAllStandardOutput();
        ++listings;
        int count = 0;
        bool whole = status == QProcess::NormalExit && code == 0;
        QSet<QByteArray> names;
        for (const QByteArray &line : listed.split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject c = QJsonDocument::fromJson(line).object();
            const QByteArray name = c.value(QStringLiteral("Name")).toString().toUtf8();
            whole = whole && name.startsWith("sim-") && !names.contains(name);
            names.insert(name);
            ++count;
        }
        // Deleted clients may be missing; nothing else may be.
        whole = whole && count > 0 && count <= o.Clients;
        if (!whole) {
            ++broken;
            Print(QStringLiteral("BROKEN listing at %1 s: %2 clients").arg(clock.elapsed() / 1000).arg(count));
        }
        // Cleared so the next run's output is checked on its own.
        listed.clear();
    });
    QTimer listTimer;
    QObject::connect(&listTimer, &QTimer::timeout, [&] {
        // One listing at a time, and none in the first two seconds, before the first rewrite of
        // clients.ini.
        if (lister.state() == QProcess::NotRunning && clock.elapsed() > 2000)
            lister.start(o.Bin + QStringLiteral("/zevoro"),
                         {QStringLiteral("--list-clients"), QStringLiteral("--data-dir"), data});
    });
    listTimer.start(3000);

    // Memory and progress.
    std::vector<qint64> rssAfterWarmup;
    QTimer sampler;
    // Every ten seconds; only samples from the warm-up time on count toward the memory verdict.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 rss = StatusKb("VmRSS:");
        const qint64 seconds = clock.elapsed() / 1000;
        if (seconds >= o.Warmup)
            rssAfterWarmup.push_back(rss);
        Print(QStringLiteral("%1 s: RSS %2 MB, %3 clients, %4 received, %5 deleted, listings %6 (%7 broken)")
                  .arg(seconds, 4)
                  .arg(double(rss) / 1024, 0, 'f', 1)
                  .arg(hub.ClientList()->Count())
                  .arg(hub.DatagramsReceived())
                  .arg(deleted)
                  .arg(listings)
                  .arg(broken));
    });
    sampler.start(10000);

    // The run ends one second after the sender exits, not at a fixed time, so a slow sender still
    // has all its reports counted.
    QObject::connect(&sender, &QProcess::finished, [&] {
        // What is still in the socket buffer is read before the count is taken.
        QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    });
    app.exec();

    deleter.stop();
    listTimer.stop();
    sampler.stop();
    // A listing still running gets up to 30 seconds to end before the hub closes.
    if (lister.state() != QProcess::NotRunning)
        lister.waitForFinished(30000);
    senderOut += sender.readAllStandardOutput();
    const qint64 drops = KernelRcvbufErrors() - drops0;
    hub.Close();

    const QList<QByteArray> words = senderOut.simplified().split(' ');
    // Without a leading "sent N" in the sender's output sent stays 0, which fails the run.
    const quint64 sent = words.size() > 1 && words[0] == "sent" ? words[1].toULongLong() : 0;
    const quint64 received = hub.DatagramsReceived();
    // Signed, so more datagrams received than sent shows as a negative loss rather than wrapping.
    const qint64 lost = qint64(sent) - qint64(received);
    qint64 low = 0, high = 0, first = 0, last = 0;
    if (!rssAfterWarmup.empty()) {
        low = *std::min_element(rssAfterWarmup.begin(), rssAfterWarmup.end());
        high = *std::max_element(rssAfterWarmup.begin(), rssAfterWarmup.end());
        // The level of the first and of the last three samples: single samples
        // swing with the buffer of each rewrite of clients.ini.
        const size_t n = std::min<size_t>(3, rssAfterWarmup.size());
        for (size_t i = 0; i < n; ++i) {
            first += rssAfterWarmup[i] / qint64(n);
            last += rssAfterWarmup[rssAfterWarmup.size() - 1 - i] / qint64(n);
        }
    }
    // Flat: the level at the end is within 5% (at least 4 MB) of the level after warm-up.
    const bool flat = last - first <= std::max<qint64>(first / 20, 4096);
    Print(QString::fromUtf8(senderOut.trimmed()));
    Print(QStringLiteral("sent %1, received %2, lost %3, kernel drops %4, deleted %5, write failures %6")
              .arg(sent)
              .arg(received)
              .arg(lost)
              .arg(drops)
              .arg(deleted)
              .arg(writeFailures));
    Print(QStringLiteral("listings of clients.ini: %1, broken %2").arg(listings).arg(broken));
    Print(QStringLiteral("RSS after warm-up: %1 to %2 MB, level %3 MB at first and %4 MB at the end (peak %5 MB): %6")
              .arg(double(low) / 1024, 0, 'f', 1)
              .arg(double(high) / 1024, 0, 'f', 1)
              .arg(double(first) / 1024, 0, 'f', 1)
              .arg(double(last) / 1024, 0, 'f', 1)
              .arg(double(StatusKb("VmHWM:")) / 1024, 0, 'f', 1)
              .arg(flat ? QStringLiteral("flat") : QStringLiteral("GROWING")));
    // Passing needs at least one datagram sent, none lost, at least one listing and none broken,
    // flat memory and no failed writes.
    const bool ok = sent > 0 && lost == 0 && broken == 0 && listings > 0 && flat && writeFailures == 0;
    Print(ok ? QStringLiteral("soak passed") : QStringLiteral("soak FAILED"));
    return ok ? 0 : 1;
}
