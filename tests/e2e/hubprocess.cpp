/*
 * Drives the zevoro program for end-to-end tests. THubProcess starts it headless on one data
 * folder, waits for "receiving on UDP port" on its standard error, stops it with SIGINT and kills
 * it if it is still running at destruction. It keeps the collected error output in FErr. Static
 * helpers find binaries under ZEVORO_BIN_DIR, run one-off commands such as --list-clients and pick
 * a free UDP port. WriteSettings writes zevoro.ini into a data folder, and ReportDatagram builds a
 * client report passed through EncodeDatagram.
 */
#include "hubprocess.h"

#include "link/datagram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

QString THubProcess::Binary()
{
    // If ZEVORO_BIN_DIR is unset, the path becomes "/zevoro".
    return qEnvironmentVariable("ZEVORO_BIN_DIR") + QStringLiteral("/zevoro");
}

QString THubProcess::ReportBinary()
{
    return qEnvironmentVariable("ZEVORO_BIN_DIR") + QStringLiteral("/zevoro-report");
}

QList<QJsonObject> THubProcess::ListClients(const QString &dataDir)
{
    QByteArray out;
    // Any nonzero result, including -1 and -2 from Run, gives an empty list.
    if (Run({QStringLiteral("--list-clients"), QStringLiteral("--data-dir"), dataDir}, &out) != 0)
        return {};
    QList<QJsonObject> clients;
    // Each non-empty output line is parsed as one JSON object, and a line that is not an object
    // gives an empty QJsonObject.
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            clients << QJsonDocument::fromJson(line).object();
    return clients;
}

quint16 THubProcess::FreePort()
{
    QUdpSocket s;
    // Port 0 lets the system choose an unused port. The socket closes when s goes out of scope,
    // leaving the number for the caller.
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

THubProcess::THubProcess(const QString &dataDir) : FDataDir(dataDir)
{
    FProcess.setProgram(Binary());
}

THubProcess::~THubProcess()
{
    // A hub that is still running is killed, with up to five seconds to exit.
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool THubProcess::Start(const QStringList &extra)
{
    // The extra arguments come after the fixed --headless and --data-dir pair.
    FProcess.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--data-dir"), FDataDir} + extra);
    FProcess.start();
    if (!FProcess.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    // Polls in 100 ms steps for up to 10 s. Standard error is added to FErr so the marker is found
    // even when it arrives over several reads, and an early exit gives false.
    while (!deadline.hasExpired()) {
        FProcess.waitForReadyRead(100);
        FErr += FProcess.readAllStandardError();
        if (FErr.contains("receiving on UDP port"))
            return true;
        if (FProcess.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

int THubProcess::Stop()
{
    // If the hub has already stopped, its earlier exit code is reported, or -1 if it crashed.
    if (FProcess.state() == QProcess::NotRunning)
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    ::kill(pid_t(FProcess.processId()), SIGINT);
    if (!FProcess.waitForFinished(10000))
        return -2;
    FErr += FProcess.readAllStandardError();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

int THubProcess::Run(const QStringList &arguments, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.start(Binary(), arguments);
    // waitForFinished also returns false when the program never started, so -2 covers both that
    // and a timeout.
    if (!p.waitForFinished(15000))
        return -2;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void WriteSettings(const QString &dataDir, const QByteArray &configurationLines)
{
    QDir().mkpath(dataDir);
    QFile f(dataDir + QStringLiteral("/zevoro.ini"));
    // Truncate replaces any earlier file. The configuration lines are written as given after the
    // [Configuration] header.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("[zevoro]\nVersion=011000\n[Configuration]\n" + configurationLines);
}

QByteArray ReportDatagram(const QString &name, const QString &group)
{
    // Copies each UTF-16 code unit as two raw bytes in the machine's byte order, so "ab" becomes
    // four bytes.
    auto wide = [](const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); };
    // Each field ends with ";" and every field after the first starts with a tab; MP is always
    // 512,2048.
    QByteArray report = "CN=" + wide(name) + ";\tMP=512,2048;";
    if (!group.isEmpty())
        report += "\tGN=" + wide(group) + ";";
    // The finished report is wrapped by EncodeDatagram before it is returned.
    return EncodeDatagram(1, 0, report);
}
