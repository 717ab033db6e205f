// "AllowedSenders" on the real binary: datagrams from other senders are
// dropped before decoding and before forwarding, and counted.
#include "hubprocess.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

// Each row starts a central hub and a branch hub that forwards to it, gives only the branch an
// AllowedSenders list, and sends the branch twenty reports from loopback; the row says whether
// loopback falls inside that list.
class TestAllowedSenders : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;

private slots:
    void initTestCase()
    {
        // Points XDG_CONFIG_HOME at a temporary folder, which the started hubs inherit in place of
        // the user's own configuration home.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
        QVERIFY2(QFileInfo::exists(THubProcess::Binary()), "the zevoro binary is built");
    }

    void refusedSendersAreNeitherStoredNorForwarded_data()
    {
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("another network") << QByteArray("192.0.2.0/24") << false << QByteArray();
        QTest::newRow("loopback range") << QByteArray("192.0.2.0/24, 127.0.0.0/8") << true << QByteArray();
        // A prefix of 33 bits cannot exist in IPv4: the branch must warn at start and still refuse
        // every sender rather than accept all.
        QTest::newRow("mistyped list stays closed")
            << QByteArray("127.0.0.1/33") << false << QByteArray("AllowedSenders: \"127.0.0.1/33\" is not");
    }

    void refusedSendersAreNeitherStoredNorForwarded()
    {
        QFETCH(QByteArray, rules);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, warning);

        QTemporaryDir central, branch;
        const quint16 centralPort = THubProcess::FreePort();
        const quint16 branchPort = THubProcess::FreePort();
        WriteSettings(central.path(), "Port=" + QByteArray::number(centralPort) + "\n");
        // Only the branch filters, so the central hub's counts show just what the branch passed on
        // after its own check.
        WriteSettings(branch.path(), "Interface=127.0.0.1\nPort=" + QByteArray::number(branchPort) +
                                         "\nForwardHost=127.0.0.1\nForwardPort=" + QByteArray::number(centralPort) +
                                         "\nForwardActivate=1\nAllowedSenders=" + rules + "\n");
        THubProcess c(central.path()), b(branch.path());
        QVERIFY(c.Start());
        QVERIFY(b.Start());
        // The warning is printed while the hub starts, so it is already in what Start captured.
        if (!warning.isEmpty())
            QVERIFY2(b.Stderr().contains(warning), b.Stderr().constData());
        QUdpSocket s;
        for (int i = 0; i < 20; ++i)
            s.writeDatagram(ReportDatagram(QStringLiteral("pc-%1").arg(i)), QHostAddress::LocalHost, branchPort);
        // When accepted, the central clients.ini appearing marks the end; a refusal leaves nothing
        // to wait for, so a fixed pause stands in.
        if (accepted)
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(central.filePath(QStringLiteral("clients.ini"))), 5000);
        else
            QTest::qWait(1500); // time enough for anything forwarded to arrive and be stored
        QCOMPARE(b.Stop(), 0);
        QCOMPARE(c.Stop(), 0);
        // Refused datagrams are counted apart from received ones and never become clients; these
        // summaries are printed at stop, so they are read only after Stop.
        const QByteArray branchSummary = accepted ? "20 datagrams received, 0 refused, 20 clients known"
                                                  : "0 datagrams received, 20 refused, 0 clients known";
        const QByteArray centralSummary = accepted ? "20 datagrams received" : "0 datagrams received";
        QVERIFY2(b.Stderr().contains(branchSummary), b.Stderr().constData());
        QVERIFY2(c.Stderr().contains(centralSummary), c.Stderr().constData());
        // With nothing accepted, neither hub ever writes a clients.ini.
        QCOMPARE(QFileInfo::exists(branch.filePath(QStringLiteral("clients.ini"))), accepted);
        QCOMPARE(QFileInfo::exists(central.filePath(QStringLiteral("clients.ini"))), accepted);
    }
};

QTEST_GUILESS_MAIN(TestAllowedSenders)
#include "tst_allowedsenders.moc"
