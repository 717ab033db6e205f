/*
 * Starts the real hub headless in temporary data folders and checks it from outside. Reports reach
 * clients.ini without a stop and are restored by the next start, an older settings file is
 * rewritten to the current version marker, and a second instance or a busy port is a start error.
 * Two hubs are chained by forwarding, and bad or informational command lines give their exit
 * codes. THubProcess starts and stops the long-running hub, Run covers one-shot invocations, and
 * ListClients reads the stored clients back through the binary itself.
 */
#include "hubprocess.h"

#include "storage/inifile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

class TestHeadless : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;

    // A fresh socket per datagram, sent to the hub's port on loopback; no reply is read.
    static void SendTo(quint16 port, const QByteArray &datagram)
    {
        QUdpSocket s;
        s.writeDatagram(datagram, QHostAddress::LocalHost, port);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        QVERIFY2(QFileInfo::exists(THubProcess::Binary()), "the zevoro binary is built");
    }

    void reportsAreStoredAndRestoredTimedOut()
    {
        QTemporaryDir dir;
        const quint16 port = THubProcess::FreePort();
        WriteSettings(dir.path(), "Port=" + QByteArray::number(port) + "\n");
        {
            THubProcess hub(dir.path());
            QVERIFY(hub.Start());
            // Name and group go out in mixed case, and the listing below expects both lower-cased.
            SendTo(port, ReportDatagram(u"PC-01"_qs, u"Office"_qs));
            SendTo(port, ReportDatagram(u"pc-02"_qs));
            // Changes reach clients.ini within a second, without a stop.
            QTRY_VERIFY_WITH_TIMEOUT(TIniFile(dir.filePath(u"clients.ini"_qs)).SectionExists(u"Client2"_qs), 3000);
            QCOMPARE(hub.Stop(), 0);
            QVERIFY(hub.Stderr().contains("2 datagrams received"));
        }
        // Read after the hub has stopped, so the listing sees the final file.
        const QList<QJsonObject> clients = THubProcess::ListClients(dir.path());
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients[0][u"Name"_qs].toString(), u"pc-01"_qs);
        QCOMPARE(clients[0][u"Group"_qs].toString(), u"office"_qs);
        QCOMPARE(clients[0][u"Memory"_qs].toObject()[u"PhysicalVal"_qs].toInt(), 75);
        // The second report had no group, so it is stored under "default".
        QCOMPARE(clients[1][u"Group"_qs].toString(), u"default"_qs);

        // The restart loads both clients from clients.ini; neither reports again, so at stop both
        // are known but none is on-line.
        THubProcess again(dir.path());
        QVERIFY(again.Start());
        QVERIFY(again.Stderr().contains("2 clients stored"));
        QCOMPARE(again.Stop(), 0);
        QVERIFY2(again.Stderr().contains("2 clients known, 0 on-line"), again.Stderr().constData());
    }

    void versionMarkerRewrite()
    {
        QTemporaryDir dir;
        const quint16 port = THubProcess::FreePort();
        QFile f(dir.filePath(u"zevoro.ini"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An older layout: version marker 010900 and an unknown key Old. One start and stop must
        // raise the marker to 011000, keep Port and drop Old.
        f.write("[zevoro]\nVersion=010900\n[Configuration]\nPort=" + QByteArray::number(port) + "\nOld=1\n");
        f.close();
        THubProcess hub(dir.path());
        QVERIFY(hub.Start());
        QCOMPARE(hub.Stop(), 0);
        TIniFile ini(dir.filePath(u"zevoro.ini"_qs));
        QCOMPARE(ini.ReadString(u"zevoro"_qs, u"Version"_qs, QString()), u"011000"_qs);
        QCOMPARE(ini.ReadInteger(u"Configuration"_qs, u"Port"_qs, 0), int(port));
        QCOMPARE(ini.ReadString(u"Configuration"_qs, u"Old"_qs, u"none"_qs), u"none"_qs);
    }

    void secondInstanceIsRefused()
    {
        QTemporaryDir dir;
        WriteSettings(dir.path(), "Port=" + QByteArray::number(THubProcess::FreePort()) + "\n");
        THubProcess first(dir.path());
        QVERIFY(first.Start());
        // Taken while the first hub runs; the refused second run must not write zevoro.ini, so
        // this time stays the same.
        const QDateTime stamp = QFileInfo(dir.filePath(u"zevoro.ini"_qs)).lastModified();
        QByteArray err;
        // Run waits for the second process to end, so the refusal comes before any receiving.
        const int code = THubProcess::Run({u"--headless"_qs, u"--data-dir"_qs, dir.path()}, nullptr, &err);
        QVERIFY(code != 0);
        QVERIFY2(err.contains("ZEVoro is already running. Cannot continue."), err.constData());
        QCOMPARE(QFileInfo(dir.filePath(u"zevoro.ini"_qs)).lastModified(), stamp);
        QCOMPARE(first.Process().state(), QProcess::Running);
        QCOMPARE(first.Stop(), 0);
    }

    void portInUseIsAStartError()
    {
        QTemporaryDir dir;
        QUdpSocket taken;
        // Port 0 lets the system choose a free port, which this socket then holds for the whole
        // test, so the hub cannot bind it and exits with 1.
        QVERIFY(taken.bind(QHostAddress::AnyIPv4, 0));
        WriteSettings(dir.path(), "Port=" + QByteArray::number(taken.localPort()) + "\n");
        QByteArray err;
        QCOMPARE(THubProcess::Run({u"--headless"_qs, u"--data-dir"_qs, dir.path()}, nullptr, &err), 1);
        QVERIFY2(err.contains("Error, unable to start the receiver."), err.constData());
    }

    void forwardingBetweenTwoHubs()
    {
        QTemporaryDir central, branch;
        const quint16 centralPort = THubProcess::FreePort();
        const quint16 branchPort = THubProcess::FreePort();
        WriteSettings(central.path(), "Port=" + QByteArray::number(centralPort) + "\n");
        WriteSettings(branch.path(), "Interface=127.0.0.1\nPort=" + QByteArray::number(branchPort) +
                                         "\nForwardHost=127.0.0.1\nForwardPort=" + QByteArray::number(centralPort) +
                                         "\nForwardActivate=1\n");
        THubProcess c(central.path()), b(branch.path());
        QVERIFY(c.Start());
        QVERIFY(b.Start());
        for (int i = 0; i < 50; ++i)
            SendTo(branchPort, ReportDatagram(u"pc-%1"_qs.arg(i)));
        // Sections are numbered from 1 in arrival order, so Client50 marks that all fifty
        // forwarded reports are stored.
        QTRY_VERIFY_WITH_TIMEOUT(TIniFile(central.filePath(u"clients.ini"_qs)).SectionExists(u"Client50"_qs), 5000);
        QCOMPARE(b.Stop(), 0);
        QCOMPARE(c.Stop(), 0);
        QVERIFY2(c.Stderr().contains("50 datagrams received"), c.Stderr().constData());
        const QList<QJsonObject> clients = THubProcess::ListClients(central.path());
        QCOMPARE(clients.size(), 50);
        // The central hub sees the forwarding hub as the sender.
        QCOMPARE(clients[0][u"ClientIp"_qs].toString(), u"127.0.0.1"_qs);
    }

    void commandLineErrors()
    {
        QByteArray err;
        // An unknown option exits with 2; --version exits with 0 and prints exactly one line.
        QCOMPARE(THubProcess::Run({u"--bogus"_qs}, nullptr, &err), 2);
        QVERIFY(err.contains("unknown option: --bogus"));
        QByteArray out;
        QCOMPARE(THubProcess::Run({u"--version"_qs}, &out), 0);
        QCOMPARE(out, QByteArray("zevoro 1.1 (build 011000)\n"));
    }
};

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
