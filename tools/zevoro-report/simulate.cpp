/*
 * Runs a load test. BuildSimulatedReports derives each made-up client's figures from a hash of its
 * index and builds its report once. RunSimulation then sends those prepared reports round-robin
 * over its own UDP socket, paced against the monotonic clock. At each step it works out how many
 * datagrams should have gone by now and either sends up to Batch of them in one sendmmsg call or
 * sleeps until the next one is due. Each datagram is two pieces, a freshly written header and the
 * shared report bytes.
 */
#include "simulate.h"

#include "reportbuilder.h"
#include "sender.h"

#include "link/datagram.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Batch = 64;

uint64_t Mix(uint64_t x)
{
    // splitmix64: a cheap, well-spread hash of the client's index.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Splits s into whole seconds and nanoseconds, so 1.25 becomes {1, 250000000}. A sleep cut short
// by a signal is not resumed.
void SleepSeconds(double s)
{
    if (s <= 0)
        return;
    timespec ts{time_t(s), long((s - double(time_t(s))) * 1e9)};
    nanosleep(&ts, nullptr);
}

} // namespace

QList<QByteArray> BuildSimulatedReports(int clients, int64_t nowUtcSecs)
{
    static constexpr int64_t Memories[] = {2048, 4096, 8192, 16384, 32768, 65536};
    QList<QByteArray> reports;
    reports.reserve(clients);
    for (int i = 0; i < clients; ++i) {
        // h starts from the index's hash, and each next() rehashes it, so the draws depend only on
        // i and their order. next(r) gives 0 to r-1.
        uint64_t h = Mix(uint64_t(i));
        auto next = [&h](uint64_t range) {
            h = Mix(h);
            return int64_t(h % range);
        };
        TReportFigures f;
        f.ComputerName = QString::asprintf("sim-%05d", i + 1);
        f.Group = QString::asprintf("sim-group-%d", i % 4 + 1);
        // Gives zones of -120, -60, 0, 60 or 120 minutes.
        const int zone = int(next(5) * 60) - 120;
        f.LastLogin = TReportTime{nowUtcSecs - next(86400 * 3), zone};
        // The login lies within the last three days, and the logout at least one hour and under 25
        // hours before it.
        f.LastLogout = TReportTime{f.LastLogin->UtcSecs - 3600 - next(86400), zone};
        f.CurrentTime = TReportTime{nowUtcSecs, zone};
        const int64_t memory = Memories[next(std::size(Memories))];
        f.Physical = TAmount{next(uint64_t(memory)), memory};
        // Swap total is half the memory. With 8192 MB, free swap ranges from 2049 to 4096.
        f.Paging = TAmount{memory / 2 - next(uint64_t(memory / 4)), memory / 2};
        const int average = int(next(101));
        // The last reading is the average moved by -20 to +20 and clamped to 0..100.
        f.Processor = TProcessorLoad{std::clamp(average + int(next(41)) - 20, 0, 100), average};
        const int disks = 1 + int(next(3));
        for (int d = 0; d < disks; ++d) {
            const int64_t size = 20000 + next(2000000);
            // Disk letters are C, D and E in turn, with sizes from 20000 to 2019999 MB.
            f.Disks.append(TReportDisk{char('C' + d), next(uint64_t(size)), size, QString()});
        }
        // The low 24 bits of the index make the address, so index 300 gives 10.0.1.44.
        f.Addresses.append(QString::asprintf("10.%d.%d.%d", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF));
        reports.append(BuildReport(f, MaxDatagramData));
    }
    return reports;
}

TSimulationResult RunSimulation(const sockaddr_in &hub, const QList<QByteArray> &reports, int rate,
                                int durationSecs, const std::atomic<bool> &stop)
{
    TSimulationResult result;
    if (reports.isEmpty())
        return result;
    // An empty table or a socket failure returns all-zero counts.
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return result;

    // Each message: its own header, then the client's report from the table.
    std::vector<char> headers(size_t(Batch) * DatagramHeaderSize);
    std::vector<iovec> iov(size_t(Batch) * 2);
    std::vector<mmsghdr> messages(Batch);
    TPacketIds ids;
    // Rate 1000 for 10 seconds targets 10000 datagrams. Rate 0 sets no count and ends on time or
    // on stop.
    const uint64_t target = rate > 0 ? uint64_t(rate) * uint64_t(durationSecs) : UINT64_MAX;
    size_t nextReport = 0;

    const double start = Now();
    const double end = start + durationSecs;
    uint64_t done = 0; // sent + failed
    while (!stop.load(std::memory_order_relaxed) && done < target) {
        const double now = Now();
        // At the end, what is still due goes out in one last batch; a sender
        // that fell further behind stops there.
        const bool last = now >= end;
        if (last && rate == 0)
            break;
        // With a rate, due is the number that should have gone by now, plus one: 0.5 s at 1000/s
        // gives 501, capped at target. Without a rate, due is always a full batch ahead.
        const uint64_t due =
            rate > 0 ? std::min<uint64_t>(target, uint64_t((std::min(now, end) - start) * rate) + 1) : done + Batch;
        if (due <= done) {
            if (last)
                break;
            // Waits until start + done/rate, but not past end: with done 501 at 1000/s, that is
            // 0.501 s after start.
            SleepSeconds(std::min(end, start + double(done) / rate) - now);
            continue;
        }
        const int count = int(std::min<uint64_t>(due - done, Batch));
        for (int k = 0; k < count; ++k) {
            const QByteArray &report = reports.at(qsizetype((nextReport + size_t(k)) % size_t(reports.size())));
            char *header = headers.data() + size_t(k) * DatagramHeaderSize;
            WriteDatagram(header, ids.Next(), ReportFunctionCode, nullptr, 0);
            // The header's length field: the report follows in the second piece.
            header[8] = char(report.size() & 0xFF);
            header[9] = char(report.size() >> 8);
            iov[size_t(k) * 2] = iovec{header, DatagramHeaderSize};
            iov[size_t(k) * 2 + 1] = iovec{const_cast<char *>(report.constData()), size_t(report.size())};
            msghdr &m = messages[size_t(k)].msg_hdr;
            m = msghdr{};
            m.msg_name = const_cast<sockaddr_in *>(&hub);
            m.msg_namelen = sizeof hub;
            m.msg_iov = &iov[size_t(k) * 2];
            m.msg_iovlen = 2;
        }
        // sendmmsg may send fewer than count. The rest stays due and goes out in the next round.
        const int n = ::sendmmsg(sock, messages.data(), unsigned(count), 0);
        if (n > 0) {
            result.Sent += uint64_t(n);
            done += uint64_t(n);
            nextReport += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The first message of the batch was refused (ENOBUFS, no route):
            // count it and go on with the next.
            ++result.Failed;
            ++done;
            ++nextReport;
        }
        if (last)
            break;
    }
    result.Seconds = Now() - start;
    ::close(sock);
    return result;
}
