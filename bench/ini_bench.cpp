// Measures the INI document at the size of a full client store: 10,000
// sections of 46 keys. Prints parse and serialise times (processor time), section rewrites
// and in-place value writes per second, and memory per section.
#include "storage/inifile.h"


#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

// With the 46 key names from KeyNames, these sections make a document of 460,000 key lines before
// headers; Rewrites sets the number of section operations in each timed loop.
constexpr int Sections = 10000;
constexpr int Rewrites = 200000;

// These 16 keys are followed by 30 disk keys in KeyNames, 46 in all, so every section holds the
// same 46 keys in the same order.
const char *const Keys[] = {"Name", "Group", "LastSeen", "FirstSeen", "PaketSize", "ClientIp", "LocalIpList",
                            "Session.LastLogout", "Session.LastLogin", "Session.CurrentTime",
                            "Memory.PhysicalAvail", "Memory.PhysicalTotal", "Memory.PagingAvail",
                            "Memory.PagingTotal", "ProcessorLst", "ProcessorAvr"};

QStringList KeyNames()
{
    QStringList keys;
    for (const char *key : Keys)
        keys.append(QString::fromLatin1(key));
    // Ten disks of three keys each, named like "Disk0.Letter" through "Disk9.Size".
    for (int disk = 0; disk < 10; ++disk)
        for (const char *part : {".Letter", ".Free", ".Size"})
            keys.append(QStringLiteral("Disk%1%2").arg(disk).arg(QLatin1StringView(part)));
    return keys;
}

// Values made beforehand, so that the figures are those of the document.
QList<QStringList> MakeValues(const QStringList &keys)
{
    QList<QStringList> values;
    // 64 value rows are shared by all sections through i % 64; a value holds its seed and its
    // key's length, e.g. seed 3 and key "Name" give "value-3-4".
    for (int seed = 0; seed < 64; ++seed) {
        QStringList row;
        for (const QString &key : keys)
            row.append(QStringLiteral("value-%1-%2").arg(seed).arg(key.size()));
        values.append(row);
    }
    return values;
}

// The values list needs at least as many entries as keys; WriteString is called once per key, in
// key order.
void WriteClient(TIniDocument &doc, const QString &section, const QStringList &keys, const QStringList &values)
{
    for (qsizetype k = 0; k < keys.size(); ++k)
        doc.WriteString(section, keys[k], values[k]);
}

// Processor time: the figures hold on a busy machine.
class TCpuTimer
{
public:
    TCpuTimer() { restart(); }
    void restart() { FStart = Now(); }
    // The difference of two readings of the process's processor clock, so time spent waiting or
    // descheduled is not counted.
    qint64 nsecsElapsed() const { return Now() - FStart; }

private:
    static qint64 Now()
    {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 FStart = 0;
};

// The glibc allocator's count of bytes in allocated chunks; the difference of two readings is
// taken as the memory one step kept.
size_t HeapBytes()
{
    return mallinfo2().uordblks;
}

} // namespace

int main()
{
    const QStringList keys = KeyNames();
    const QList<QStringList> values = MakeValues(keys);
    QStringList sections;
    for (int i = 1; i <= Sections; ++i)
        sections.append(QStringLiteral("Client%1").arg(i));

    // The building document lives only in this block, so its memory is released before the heap
    // reading that precedes the parse; only the text stays.
    QByteArray text;
    {
        TIniDocument doc;
        for (int i = 0; i < Sections; ++i)
            WriteClient(doc, sections[i], keys, values[i % 64]);
        text = doc.Serialize();
    }

    const size_t heapBefore = HeapBytes();
    TCpuTimer timer;
    TIniDocument doc = TIniDocument::Parse(text);
    const qint64 parseNs = timer.nsecsElapsed();
    const size_t heapAfter = HeapBytes();

    timer.restart();
    QByteArray serialised = doc.Serialize();
    const qint64 serialiseNs = timer.nsecsElapsed();

    // A report rewrites its client's section: erase, then every key anew.
    timer.restart();
    for (int r = 0; r < Rewrites; ++r) {
        // With r below 200,000 the product stays under 1.6e9, inside int; as 7919 and 10,000 share
        // no factor, every 10,000 consecutive r touch each section once, in scattered order.
        const QString &section = sections[(r * 7919) % Sections];
        doc.EraseSection(section);
        WriteClient(doc, section, keys, values[r % 64]);
    }
    const qint64 rewriteNs = timer.nsecsElapsed();

    // Or it writes every key in place.
    timer.restart();
    // Every key already exists after the rewrite loop, so each write replaces a value; the row (r
    // + 1) % 64 differs from the one the rewrite loop used for the same r.
    for (int r = 0; r < Rewrites; ++r)
        WriteClient(doc, sections[(r * 7919) % Sections], keys, values[(r + 1) % 64]);
    const qint64 inPlaceNs = timer.nsecsElapsed();

    timer.restart();
    QString value;
    qint64 found = 0;
    for (int r = 0; r < Rewrites; ++r)
        for (const QString &key : keys)
            found += doc.Find(sections[(r * 7919) % Sections], key, &value);
    const qint64 readNs = timer.nsecsElapsed();

    std::printf("file: %d sections, %lld lines, %.1f MB\n", Sections, qlonglong(text.count('\n')),
                double(text.size()) / 1e6);
    std::printf("parse: %.1f ms\n", double(parseNs) / 1e6);
    std::printf("serialise: %.1f ms\n", double(serialiseNs) / 1e6);
    std::printf("section rewrites (erase + %lld keys): %.0f per second\n", qlonglong(keys.size()),
                Rewrites / (double(rewriteNs) / 1e9));
    std::printf("in-place section writes (%lld keys): %.0f per second\n", qlonglong(keys.size()),
                Rewrites / (double(inPlaceNs) / 1e9));
    // The found total over the time in microseconds gives millions per second.
    std::printf("key reads: %.1f million per second (%lld found)\n",
                double(found) / (double(readNs) / 1e3), qlonglong(found));
    std::printf("memory: %.0f bytes per section (file text %.0f bytes per section)\n",
                double(heapAfter - heapBefore) / Sections, double(text.size()) / Sections);
    // An empty serialisation makes the exit code 1.
    return serialised.isEmpty() ? 1 : 0;
}
