// The report client against the real hub: zevoro --headless receives,
// zevoro-report sends, zevoro --list-clients shows what was stored.

#include "collector.h"
#include "meminfo.h"
#include "netaddrs.h"

#include "../e2e/hubprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Starts the report client and waits up to 60 s. Returns -1 on a timeout or an abnormal exit,
// otherwise the exit code; stdout is handed back through out only when out is given.
int RunReport(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(THubProcess::ReportBinary(), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Folds only A to Z to lower case and leaves every other character alone. The first test expects
// the stored client name to equal the host name folded this way.
QString AsciiLower(QString s)
{
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

} // namespace

class TestReportToHub : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;

private slots:
    // The child processes inherit this environment, so any configuration they read or write under
    // XDG_CONFIG_HOME lands in a temporary directory that the test owns.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        QVERIFY2(QFileInfo::exists(THubProcess::Binary()), "the zevoro binary is built");
        QVERIFY2(QFileInfo::exists(THubProcess::ReportBinary()), "the zevoro-report binary is built");
    }

    // A hub is given a free port through its settings, and one report is sent with --once. The
    // stored client is then checked against figures that this process collects itself at about the
    // same time.
    void thisMachineAppearsWithItsFigures()
    {
        QTemporaryDir dir;
        const quint16 port = THubProcess::FreePort();
        WriteSettings(dir.path(), "Port=" + QByteArray::number(port) + "\n");
        THubProcess hub(dir.path());
        QVERIFY(hub.Start());
        // The group is sent as "E2E Lab", and below it is expected back as "e2e lab".
        QCOMPARE(RunReport({u"--hub"_s, u"127.0.0.1:%1"_s.arg(port), u"--once"_s, u"--group"_s, u"E2E Lab"_s}), 0);
        // What this machine says about itself while the report travels.
        const TReportFigures here = CollectFigures(u"E2E Lab"_s, TCpuSampler());
        // The pause gives the hub time to take in the datagram before it is stopped and its stored
        // clients are listed.
        QTest::qWait(300);
        QCOMPARE(hub.Stop(), 0);

        const QList<QJsonObject> clients = THubProcess::ListClients(dir.path());
        QCOMPARE(clients.size(), 1);
        const QJsonObject c = clients.first();
        QCOMPARE(c.value(u"Name").toString(), AsciiLower(QSysInfo::machineHostName()));
        QCOMPARE(c.value(u"Group").toString(), u"e2e lab"_s);
        QCOMPARE(c.value(u"ClientIp").toString(), u"127.0.0.1"_s);
        QCOMPARE(c.value(u"LocalIpList").toString(), LocalIPv4Addresses().join(u", "));

        const QJsonObject memory = c.value(u"Memory").toObject();
        // Only totals are compared for memory, because available memory changes between the
        // client's reading and this one.
        QVERIFY(here.Physical);
        QCOMPARE(memory.value(u"PhysicalTotal").toInteger(), here.Physical->TotalMB);
        QVERIFY(memory.value(u"PhysicalAvail").toInteger() >= 0);
        // When this machine yields no paging pair, the hub is expected to show -1 for the paging
        // total.
        QCOMPARE(memory.value(u"PagingTotal").toInteger(), here.Paging ? here.Paging->TotalMB : -1);

        const qint64 last = c.value(u"ProcessorLst").toInteger(), average = c.value(u"ProcessorAvr").toInteger();
        // Processor load varies from run to run, so only the 0..100 range is checked.
        QVERIFY2(last >= 0 && last <= 100 && average >= 0 && average <= 100, qPrintable(QString::number(last)));

        const QJsonArray disks = c.value(u"Disks").toArray();
        QCOMPARE(disks.size(), here.Disks.size());
        for (qsizetype i = 0; i < disks.size(); ++i) {
            const QJsonObject d = disks.at(i).toObject();
            // Both sides choose disks from the same mount table on the same machine, so letters
            // and sizes match in order; free space is not compared.
            QCOMPARE(d.value(u"Letter").toString(), QString(QLatin1Char(here.Disks.at(i).Letter)));
            QCOMPARE(d.value(u"Size").toInteger(), here.Disks.at(i).SizeMB);
        }

        const QJsonObject session = c.value(u"Session").toObject();
        QVERIFY(session.value(u"CurrentTime").isString());
        // Session times are checked only for presence, and they must be present exactly when the
        // local login records give a login or a logout.
        QCOMPARE(session.value(u"LastLogin").isString(), here.LastLogin.has_value());
        QCOMPARE(session.value(u"LastLogout").isString(), here.LastLogout.has_value());
    }

    // Forty made-up clients are sent at 400 datagrams a second for one second. The summary line on
    // stdout is checked, then the names and groups that reached the hub.
    void loadModeFillsTheHub()
    {
        QTemporaryDir dir;
        const quint16 port = THubProcess::FreePort();
        WriteSettings(dir.path(), "Port=" + QByteArray::number(port) + "\n");
        THubProcess hub(dir.path());
        QVERIFY(hub.Start());
        QByteArray out;
        QCOMPARE(RunReport({u"--simulate"_s, u"40"_s, u"--rate"_s, u"400"_s, u"--duration"_s, u"1"_s, u"--hub"_s,
                            u"127.0.0.1:%1"_s.arg(port)},
                           &out),
                 0);
        QVERIFY2(out.startsWith("sent ") && out.contains(" datagrams in "), out.constData());
        QTest::qWait(300);
        QCOMPARE(hub.Stop(), 0);

        QSet<QString> names, groups;
        for (const QJsonObject &c : THubProcess::ListClients(dir.path())) {
            names.insert(c.value(u"Name").toString());
            groups.insert(c.value(u"Group").toString());
        }
        // Each made-up client sent about ten reports; every one of them arrived at least once.
        QCOMPARE(names.size(), 40);
        QVERIFY(names.contains(u"sim-00001"_s) && names.contains(u"sim-00040"_s));
        // The test expects the made-up clients to be spread over four distinct groups.
        QCOMPARE(groups.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestReportToHub)
#include "tst_reporttohub.moc"
