/*
 * Tests ParseOptions on command lines for the reporting tool's modes, ResolveHub on host texts,
 * and the built program's exit codes and error text. goodCommandLines checks defaults and parsed
 * values in report, print, simulate, help and version modes. badCommandLines requires each
 * rejected line to produce an error containing the given text. programExitCodes runs the
 * executable and checks its exit code, its stderr and, on success, its stdout.
 */
#include "hubaddress.h"
#include "options.h"

#include <QProcess>
#include <QTest>

#include <arpa/inet.h>

using namespace Qt::StringLiterals;

class TestReportOptions : public QObject
{
    Q_OBJECT

private slots:
    void goodCommandLines();
    void badCommandLines_data();
    void badCommandLines();
    void resolvesNumericAddressesWithoutLookup_data();
    void resolvesNumericAddressesWithoutLookup();
    void programExitCodes_data();
    void programExitCodes();
};

void TestReportOptions::goodCommandLines()
{
    TOptionsResult r = ParseOptions({u"--hub"_s, u"192.0.2.7"_s});
    // The error text is used as the failure message, so a failing check shows why parsing refused.
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QCOMPARE(r.Options.Mode, TRunMode::Report);
    QCOMPARE(r.Options.HubHost, u"192.0.2.7"_s);
    // Without :PORT the hub port is DefaultHubPort; the interval defaults to 10 seconds, and
    // group, once and print are off.
    QCOMPARE(r.Options.HubPort, DefaultHubPort);
    QCOMPARE(r.Options.IntervalSecs, 10);
    QVERIFY(!r.Options.Group && !r.Options.Once && !r.Options.Print);

    // Both "--opt value" and "--opt=value" are accepted, and HOST:PORT is split at the colon.
    r = ParseOptions({u"--hub=hub.example:6100"_s, u"--group"_s, u"Büro"_s, u"--interval=30"_s, u"--once"_s});
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QCOMPARE(r.Options.HubHost, u"hub.example"_s);
    QCOMPARE(r.Options.HubPort, 6100);
    QCOMPARE(r.Options.Group.value_or(QString()), u"Büro"_s);
    QCOMPARE(r.Options.IntervalSecs, 30);
    QVERIFY(r.Options.Once);

    r = ParseOptions({u"--print"_s});
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QVERIFY(r.Options.Print);

    // A rate of 0 is accepted in simulate mode, but a negative rate is refused.
    r = ParseOptions({u"--simulate"_s, u"500"_s, u"--rate"_s, u"0"_s, u"--duration"_s, u"3"_s, u"--hub"_s,
                      u"127.0.0.1:6001"_s});
    QVERIFY2(r.Error.isEmpty(), qPrintable(r.Error));
    QCOMPARE(r.Options.Mode, TRunMode::Simulate);
    QCOMPARE(r.Options.SimulatedClients, 500);
    QCOMPARE(r.Options.Rate, 0);
    QCOMPARE(r.Options.DurationSecs, 3);
    QCOMPARE(r.Options.HubPort, 6001);

    // --help gives Help mode even when a valid hub comes before it.
    QCOMPARE(ParseOptions({u"--hub"_s, u"x"_s, u"--help"_s}).Options.Mode, TRunMode::Help);
    QCOMPARE(ParseOptions({u"--version"_s}).Options.Mode, TRunMode::Version);
}

void TestReportOptions::badCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    // error is matched as a substring, so some rows give only the start of the message.
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << u"--hub HOST[:PORT] is required"_s;
    QTest::newRow("unknown option") << QStringList{u"--hub"_s, u"h"_s, u"--frob"_s} << u"unknown option '--frob'"_s;
    QTest::newRow("stray argument") << QStringList{u"h"_s} << u"unexpected argument 'h'"_s;
    QTest::newRow("hub without value") << QStringList{u"--hub"_s} << u"--hub needs a value"_s;
    // Ports outside 1..65535 are refused, and so are empty text, non-digits and a leading sign.
    QTest::newRow("port 0") << QStringList{u"--hub"_s, u"h:0"_s} << u"bad port '0'"_s;
    QTest::newRow("port too big") << QStringList{u"--hub"_s, u"h:65536"_s} << u"bad port '65536'"_s;
    QTest::newRow("port not a number") << QStringList{u"--hub=h:http"_s} << u"bad port 'http'"_s;
    QTest::newRow("port empty") << QStringList{u"--hub=h:"_s} << u"bad port ''"_s;
    QTest::newRow("port with sign") << QStringList{u"--hub=h:+80"_s} << u"bad port '+80'"_s;
    QTest::newRow("no host") << QStringList{u"--hub=:6000"_s} << u"--hub needs a host name"_s;
    // A host with more than one colon, bare or bracketed, is refused as IPv6 rather than split
    // into host and port.
    QTest::newRow("IPv6") << QStringList{u"--hub=::1"_s} << u"IPv6 is not supported"_s;
    QTest::newRow("IPv6 bracketed") << QStringList{u"--hub=[::1]:6000"_s} << u"IPv6 is not supported"_s;
    QTest::newRow("interval 0") << QStringList{u"--hub=h"_s, u"--interval=0"_s} << u"--interval needs"_s;
    QTest::newRow("interval text") << QStringList{u"--hub=h"_s, u"--interval"_s, u"often"_s} << u"--interval needs"_s;
    QTest::newRow("empty group") << QStringList{u"--hub=h"_s, u"--group="_s} << u"--group needs a name"_s;
    QTest::newRow("long group") << QStringList{u"--hub=h"_s, u"--group"_s, QString(65, u'g')} << u"--group needs"_s;
    QTest::newRow("flag with value") << QStringList{u"--hub=h"_s, u"--once=yes"_s} << u"--once takes no value"_s;
    // --rate without --simulate is an error even when everything else is valid.
    QTest::newRow("rate alone") << QStringList{u"--hub=h"_s, u"--rate=5"_s} << u"--rate works only with --simulate"_s;
    QTest::newRow("simulate without hub") << QStringList{u"--simulate=5"_s} << u"--simulate needs --hub"_s;
    QTest::newRow("simulate zero") << QStringList{u"--simulate=0"_s, u"--hub=h"_s} << u"--simulate needs a number"_s;
    // Zero simulated clients is refused in the row above, and 100001 is over the limit.
    QTest::newRow("simulate too many") << QStringList{u"--simulate=100001"_s, u"--hub=h"_s} << u"--simulate needs"_s;
    QTest::newRow("simulate and once") << QStringList{u"--simulate=5"_s, u"--hub=h"_s, u"--once"_s}
                                       << u"--simulate cannot be combined with --once"_s;
    QTest::newRow("negative rate") << QStringList{u"--simulate=5"_s, u"--hub=h"_s, u"--rate=-1"_s} << u"--rate needs"_s;
    QTest::newRow("duration 0") << QStringList{u"--simulate=5"_s, u"--hub=h"_s, u"--duration=0"_s}
                                << u"--duration needs"_s;
}

void TestReportOptions::badCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const TOptionsResult r = ParseOptions(args);
    QVERIFY2(r.Error.contains(error), qPrintable(r.Error));
}

void TestReportOptions::resolvesNumericAddressesWithoutLookup_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("result"); // address text, or the error
    QTest::newRow("loopback") << u"127.0.0.1"_s << u"127.0.0.1:6000"_s;
    // Each octet must lie in 0..255, there must be exactly four, and no trailing dot is allowed.
    QTest::newRow("octet too big") << u"300.1.1.1"_s << u"bad IPv4 address '300.1.1.1'"_s;
    QTest::newRow("three parts") << u"10.1.1"_s << u"bad IPv4 address '10.1.1'"_s;
    QTest::newRow("trailing dot") << u"10.1.1.1."_s << u"bad IPv4 address '10.1.1.1.'"_s;
    // localhost is not numeric, so this row depends on the test machine resolving it to 127.0.0.1.
    QTest::newRow("localhost from the hosts file") << u"localhost"_s << u"127.0.0.1:6000"_s;
}

void TestReportOptions::resolvesNumericAddressesWithoutLookup()
{
    QFETCH(QString, host);
    QFETCH(QString, result);
    sockaddr_in address{};
    QString error;
    const bool ok = ResolveHub(host, 6000, &address, &error);
    // On success the address text, with the port appended, is compared; on failure the whole error
    // text is compared, not a substring.
    QCOMPARE(ok ? AddressText(address) : error, result);
}

void TestReportOptions::programExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderrText");
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << QString();
    // A bad option gives exit code 2 and the message with the program name in front.
    QTest::newRow("bad option") << QStringList{u"--bogus"_s} << 2 << u"zevoro-report: unknown option '--bogus'"_s;
    QTest::newRow("bad port") << QStringList{u"--hub"_s, u"127.0.0.1:99999"_s} << 2 << u"bad port '99999'"_s;
    // An out-of-range octet also gives exit code 2.
    QTest::newRow("bad address") << QStringList{u"--hub"_s, u"127.0.0.256"_s, u"--once"_s} << 2
                                 << u"bad IPv4 address '127.0.0.256'"_s;
}

void TestReportOptions::programExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, stderrText);
    QProcess p;
    // The executable is looked up in the directory named by an environment variable.
    p.start(qEnvironmentVariable("ZEVORO_BIN_DIR") + u"/zevoro-report"_s, args);
    // Waits up to 20 s; a hang fails the row, and a crash fails the NormalExit check.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(stderrText), qPrintable(err));
    // On success the usage text must be on stdout.
    if (code == 0)
        QVERIFY(p.readAllStandardOutput().contains("--hub HOST[:PORT]"));
}

QTEST_GUILESS_MAIN(TestReportOptions)
#include "tst_reportoptions.moc"
