#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the real zevoro binary of this build (ZEVORO_BIN_DIR) for black-box tests.
class THubProcess
{
public:
    static QString Binary();
    // The zevoro-report binary of the same build.
    static QString ReportBinary();
    // A UDP port that was free a moment ago on 127.0.0.1.
    static quint16 FreePort();

    explicit THubProcess(const QString &dataDir);
    ~THubProcess();

    // Starts `zevoro --headless --data-dir DIR` and waits for its start line.
    bool Start(const QStringList &extra = {});
    // SIGINT, then waits for the end; returns the exit code (-1 on a crash).
    int Stop();
    QByteArray Stderr() const { return FErr; }
    QProcess &Process() { return FProcess; }

    // Runs zevoro with arguments to its end; returns exit code, output in *out and *err.
    static int Run(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr);
    // The clients `zevoro --list-clients --data-dir DIR` prints, one object per line.
    static QList<QJsonObject> ListClients(const QString &dataDir);

private:
    QString FDataDir;
    QProcess FProcess;
    QByteArray FErr;
};

// Writes a zevoro.ini of the current layout with the given configuration lines.
void WriteSettings(const QString &dataDir, const QByteArray &configurationLines);
// A report datagram as a client service sends it.
QByteArray ReportDatagram(const QString &name, const QString &group = QString());
