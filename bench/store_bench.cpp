// Measures the report path without the network: decoding, the client table
// and the client store on a real clients.ini, for 10,000 distinct clients.
// Prints reports per second, the time to load the file, and memory per client.
#include "clients/clienttable.h"
#include "clients/datetime.h"
#include "clients/reportdecoder.h"
#include "storage/clientstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

constexpr int Clients = 10000;

QByteArray Entry(const char *key, const QByteArray &value)
{
    return QByteArray(key) + '=' + value + '\0';
}

QByteArray Wide(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// A report as a Windows workstation sends it: name, group, three time stamps,
// memory, paging file, processor, two or three disks, addresses.
QByteArray MakeReport(int client, int round)
{
    QList<QByteArray> e;
    e << Entry("CN", Wide(QStringLiteral("WS-%1").arg(client, 5, 10, QLatin1Char('0'))) + '\0');
    e << Entry("GN", Wide(QStringLiteral("Floor%1").arg(client % 12)) + '\0');
    e << Entry("LI", "2015-01-05T08:02:11+01:00");
    e << Entry("LO", "2015-01-04T17:45:00+01:00");
    e << Entry("CU", QByteArray("2015-01-05T10:20:") + QByteArray::number(10 + round % 50) + "+01:00");
    e << Entry("MP", QByteArray::number(2048 + (client + round) % 4096) + ",8192");
    e << Entry("MF", QByteArray::number(4096 + round % 1000) + ",16384");
    e << Entry("CP", QByteArray::number(round % 100) + ',' + QByteArray::number((round + client) % 100));
    e << Entry("DF", "C," + QByteArray::number(40000 + round % 777) + ",238000");
    e << Entry("DF", "D," + QByteArray::number(120000 + client) + ",953000");
    if (client % 3 == 0)
        e << Entry("DF", "E,5000,30000");
    e << Entry("IP", "10." + QByteArray::number(client / 256 % 256) + '.' + QByteArray::number(client % 256)
                         + ".7;192.168.56.1");
    return e.join('\t');
}

// Bytes the allocator has handed out and not taken back: the live heap.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long RssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Hook(TClientTable &table, TClientStore &store)
{
    table.SetSaveHook([&store](const TClient &c) { store.SaveClient(c); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Usage: store_bench [REPORTS] (default 2,000,000)
    const int Reports = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clients.ini"));
    const QString sender = QStringLiteral("10.0.0.1");

    // Reports of every client for a few rounds, made before timing.
    constexpr int Rounds = 4;
    std::vector<QByteArray> reports;
    reports.reserve(size_t(Clients) * Rounds);
    for (int r = 0; r < Rounds; ++r)
        for (int c = 0; c < Clients; ++c)
            reports.push_back(MakeReport(c, r));

    // 1. A clients.ini of 10,000 clients, as the hub writes it.
    {
        TClientTable table;
        TClientStore store(path, &table);
        Hook(table, store);
        for (int c = 0; c < Clients; ++c)
            HandleReport(&table, 1, reports[size_t(c)], sender, NowLocal());
        store.FlushNow();
    }
    malloc_trim(0);
    const long rssBefore = RssKb();
    const size_t heapBefore = HeapInUse();

    // 2. Loading it.
    TClientTable table;
    TClientStore store(path, &table);
    Hook(table, store);
    QElapsedTimer load;
    load.start();
    const double loadCpu0 = CpuSeconds();
    store.LoadClients();
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    const double loadCpuMs = (CpuSeconds() - loadCpu0) * 1e3;
    malloc_trim(0);
    const long rssLoaded = RssKb();
    const size_t heapLoaded = HeapInUse();
    if (table.Count() != Clients) {
        std::fprintf(stderr, "loaded %d clients, expected %d\n", table.Count(), Clients);
        return 1;
    }

    // 3. Reports from the 10,000 clients in turn, the event loop running
    //    between batches so that the store's one-second writes happen as in the hub.
    QElapsedTimer ingest;
    ingest.start();
    const double ingestCpu0 = CpuSeconds();
    for (int i = 0; i < Reports; ++i) {
        HandleReport(&table, 1, reports[size_t(i) % reports.size()], sender, NowLocal());
        if (i % 2000 == 1999)
            app.processEvents();
    }
    store.FlushNow();
    const double ingestSecs = double(ingest.nsecsElapsed()) / 1e9;
    const double ingestCpu = CpuSeconds() - ingestCpu0;
    malloc_trim(0);
    const long rssRunning = RssKb();
    const size_t heapRunning = HeapInUse();
    if (table.Count() != Clients) {
        std::fprintf(stderr, "table holds %d clients, expected %d\n", table.Count(), Clients);
        return 1;
    }

    // 4. The once-a-second write at saturation: every client saved once (a
    //    report each), then one flush. The two parts are timed apart.
    constexpr int Flushes = 10;
    double saveCpu = 0, flushCpu = 0, flushWall = 0;
    for (int f = 0; f < Flushes; ++f) {
        const double save0 = CpuSeconds();
        for (int c = 0; c < Clients; ++c) {
            TClient *record = table.At(c);
            record->LastSeen += 1.0 / 86400;
            table.UpdateClientAt(c, *record);
        }
        const double flush0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        store.FlushNow();
        flushWall += double(wall.nsecsElapsed()) / 1e6;
        flushCpu += (CpuSeconds() - flush0) * 1e3;
        saveCpu += (flush0 - save0) * 1e3;
    }

    // Wall-clock figures are what an administrator sees; the CPU-time figures
    // show the cost when other work shares the two cores.
    std::printf("clients.ini: %d clients, %lld bytes\n", Clients, QFile(path).size());
    std::printf("reports (decode + table + store): %.0f reports/s wall, %.0f reports/s per CPU second"
                " (%d reports in %.2f s, %.2f s CPU)\n",
                Reports / ingestSecs, Reports / ingestCpu, Reports, ingestSecs, ingestCpu);
    std::printf("saving %d changed clients: %.1f ms CPU; writing them: %.1f ms CPU, %.1f ms wall (mean of %d)\n",
                Clients, saveCpu / Flushes, flushCpu / Flushes, flushWall / Flushes, Flushes);
    std::printf("load of %d clients: %.0f ms wall, %.0f ms CPU\n", Clients, loadMs, loadCpuMs);
    std::printf("memory per client after load: %.0f bytes heap, %.0f bytes VmRSS\n",
                double(heapLoaded - heapBefore) / Clients, double(rssLoaded - rssBefore) * 1024.0 / Clients);
    std::printf("memory per client while running: %.0f bytes heap, %.0f bytes VmRSS\n",
                double(heapRunning - heapBefore) / Clients, double(rssRunning - rssBefore) * 1024.0 / Clients);
    return 0;
}
