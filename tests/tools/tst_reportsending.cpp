#include "hubaddress.h"
#include "sender.h"
#include "simulate.h"

#include "clients/reportdecoder.h"
#include "link/datagram.h"

#include <QSet>
#include <QTest>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A plain UDP socket on 127.0.0.1 that collects datagrams until it has been
// quiet for quietRounds times 0.3 s.
class TLoopbackHub
{
public:
    TLoopbackHub()
    {
        FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // A 4 MiB receive buffer to hold bursts from the simulation until Receive reads them.
        int size = 4 << 20;
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        // recv gives up after 0.3 s without data, and Receive counts that as one quiet round.
        timeval tv{0, 300000};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSocket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof FAddress;
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&FAddress), &len);
    }
    ~TLoopbackHub() { ::close(FSocket); }

    const sockaddr_in &Address() const { return FAddress; }

    QList<QByteArray> Receive(int quietRounds = 1)
    {
        QList<QByteArray> got;
        // A datagram larger than this 2048-byte buffer would be cut to fit.
        char buf[2048];
        // The quiet count resets after each datagram, so collecting ends only after quietRounds
        // timeouts in a row; any recv error counts as a timeout.
        for (int quiet = 0; quiet < quietRounds;) {
            const ssize_t n = ::recv(FSocket, buf, sizeof buf, 0);
            if (n < 0) {
                ++quiet;
                continue;
            }
            got.append(QByteArray(buf, n));
            quiet = 0;
        }
        return got;
    }

private:
    int FSocket = -1;
    sockaddr_in FAddress{};
};

struct TReceived {
    TDatagramHeader Header;
    QByteArray Data;
};

TReceived Open(const QByteArray &datagram)
{
    TReceived r;
    // A datagram too short for a header stops the whole test run through qFatal.
    if (!ReadDatagramHeader(datagram.constData(), datagram.size(), &r.Header))
        qFatal("short datagram");
    r.Data = datagram.mid(DatagramHeaderSize);
    return r;
}

} // namespace

class TestReportSending : public QObject
{
    Q_OBJECT

private slots:
    void packetIdsNeverZeroNorRepeated();
    void senderFramesEachReport();
    void simulatedReportsAreWellFormed();
    void simulationSendsToLoopback();
    void simulationStopsWhenAsked();
};

void TestReportSending::packetIdsNeverZeroNorRepeated()
{
    TPacketIds ids;
    uint16_t last = 0;
    // 200000 ids is more than a 16-bit counter holds, so the ids must wrap at least once without
    // giving 0 or repeating the previous id.
    for (int i = 0; i < 200000; ++i) {
        const uint16_t id = ids.Next();
        QVERIFY(id != 0);
        QVERIFY(id != last);
        last = id;
    }
}

void TestReportSending::senderFramesEachReport()
{
    TLoopbackHub hub;
    TReportSender sender;
    QString error;
    QVERIFY(sender.Open(&error));
    // A short report, one of exactly MaxDatagramData bytes, and an empty one, each sent as given.
    const QByteArray report = QByteArray("CN=a\0;", 6) + "\tMP=1,2;";
    QVERIFY2(sender.Send(hub.Address(), report, &error), qPrintable(error));
    QVERIFY2(sender.Send(hub.Address(), QByteArray(MaxDatagramData, 'x'), &error), qPrintable(error));
    QVERIFY2(sender.Send(hub.Address(), QByteArray(), &error), qPrintable(error));
    const QList<QByteArray> got = hub.Receive();
    QCOMPARE(got.size(), 3);
    const TReceived first = Open(got.at(0));
    QVERIFY(first.Header.MagicOk);
    QCOMPARE(first.Header.Fun, ReportFunctionCode);
    QCOMPARE(first.Header.DataLength, report.size());
    QCOMPARE(first.Data, report);
    // Full-size data fills MaxDatagramSize, and empty data leaves only the header.
    QCOMPARE(got.at(1).size(), MaxDatagramSize);
    QCOMPARE(got.at(2).size(), DatagramHeaderSize);
    // Each Send takes a new packet id.
    QVERIFY(Open(got.at(1)).Header.PacketId != first.Header.PacketId);
}

void TestReportSending::simulatedReportsAreWellFormed()
{
    // Nine clients, enough for all four group names to appear.
    const QList<QByteArray> reports = BuildSimulatedReports(9, 1797499230);
    QCOMPARE(reports.size(), 9);
    QSet<QString> groups;
    for (int i = 0; i < reports.size(); ++i) {
        QVERIFY(reports.at(i).size() <= MaxDatagramData);
        const TClient c = DecodeReport(reports.at(i), u"127.0.0.1"_s, 0);
        // Names are "sim-" followed by the 1-based index padded to five digits, for example
        // sim-00001.
        QCOMPARE(c.Name, u"sim-%1"_s.arg(i + 1, 5, 10, QLatin1Char('0')));
        groups.insert(c.Group);
        QVERIFY(c.Memory.PhysicalTotal > 0 && c.Memory.PhysicalAvail >= 0);
        QVERIFY(c.Memory.PhysicalAvail <= c.Memory.PhysicalTotal);
        QVERIFY(c.ProcessorAvr >= 0 && c.ProcessorAvr <= 100);
        QVERIFY(c.ProcessorLst >= 0 && c.ProcessorLst <= 100);
        QVERIFY(c.Session.CurrentTime.Exists && c.Session.LastLogin.Exists && c.Session.LastLogout.Exists);
        QCOMPARE(c.Disks[0].Letter, QChar(u'C'));
        QVERIFY(c.Disks[0].Free <= c.Disks[0].Size);
        QVERIFY(c.LocalIpList.startsWith(u"10."));
    }
    QCOMPARE(groups, (QSet<QString>{u"sim-group-1"_s, u"sim-group-2"_s, u"sim-group-3"_s, u"sim-group-4"_s}));
    // The same index gives the same figures.
    QCOMPARE(BuildSimulatedReports(3, 1797499230), reports.mid(0, 3));
}

void TestReportSending::simulationSendsToLoopback()
{
    TLoopbackHub hub;
    const QList<QByteArray> reports = BuildSimulatedReports(3, 1797499230);
    std::atomic<bool> stop{false};
    TSimulationResult result;
    // RunSimulation runs on its own thread with 300 and 1 while this thread receives; stop is
    // never set, so it must end by itself.
    std::thread sender([&] { result = RunSimulation(hub.Address(), reports, 300, 1, stop); });
    // Three quiet rounds: receiving ends after 0.9 s without data.
    const QList<QByteArray> got = hub.Receive(3);
    sender.join();

    // Paced: never more than the rate allows over the duration.
    QVERIFY(result.Sent > 0);
    QVERIFY(result.Sent <= 300);
    QCOMPARE(result.Failed, 0u);
    // Datagrams may go missing, so fewer can arrive than were sent, but never more.
    QVERIFY(uint64_t(got.size()) <= result.Sent);
    QVERIFY(got.size() > 0);
    QSet<QString> names;
    uint16_t lastId = 0;
    for (int i = 0; i < got.size(); ++i) {
        const TReceived r = Open(got.at(i));
        QVERIFY(r.Header.MagicOk);
        QCOMPARE(int(r.Header.DataLength), r.Data.size());
        QVERIFY(r.Header.PacketId != 0 && r.Header.PacketId != lastId);
        lastId = r.Header.PacketId;
        // Round robin over the clients.
        QCOMPARE(r.Data, reports.at(i % 3));
        names.insert(DecodeReport(r.Data, u"127.0.0.1"_s, 0).Name);
    }
    // All three names are required only when at least three datagrams arrived.
    if (got.size() >= 3)
        QCOMPARE(names.size(), 3);
}

void TestReportSending::simulationStopsWhenAsked()
{
    TLoopbackHub hub;
    std::atomic<bool> stop{true};
    // stop is already true and the duration is 60, so RunSimulation must return before sending
    // anything.
    const TSimulationResult result = RunSimulation(hub.Address(), BuildSimulatedReports(2, 0), 0, 60, stop);
    QCOMPARE(result.Sent, 0u);
    QVERIFY(hub.Receive().isEmpty());
}

QTEST_GUILESS_MAIN(TestReportSending)
#include "tst_reportsending.moc"
