#include "storage/clientstore.h"

#include "clients/clienttable.h"
#include "clients/iso8601.h"
#include "clients/reportdecoder.h"
#include "storage/codec.h"

// The keys of a client section, in the order they are written. The disk keys
// run Disk0.Letter, Disk0.Free, Disk0.Size, ... Disk9.Size and are written up
// to the first empty disk entry.
namespace {

struct TKeys {
    QString Name = QStringLiteral("Name");
    QString Group = QStringLiteral("Group");
    QString LastSeen = QStringLiteral("LastSeen");
    QString FirstSeen = QStringLiteral("FirstSeen");
    QString PaketSize = QStringLiteral("PaketSize");
    QString ClientIp = QStringLiteral("ClientIp");
    QString LocalIpList = QStringLiteral("LocalIpList");
    QString LastLogout = QStringLiteral("Session.LastLogout");
    QString LastLogin = QStringLiteral("Session.LastLogin");
    QString CurrentTime = QStringLiteral("Session.CurrentTime");
    QString PhysicalAvail = QStringLiteral("Memory.PhysicalAvail");
    QString PhysicalTotal = QStringLiteral("Memory.PhysicalTotal");
    QString PagingAvail = QStringLiteral("Memory.PagingAvail");
    QString PagingTotal = QStringLiteral("Memory.PagingTotal");
    QString ProcessorLst = QStringLiteral("ProcessorLst");
    QString ProcessorAvr = QStringLiteral("ProcessorAvr");
    QString DiskLetter[MaxDisks];
    QString DiskFree[MaxDisks];
    QString DiskSize[MaxDisks];

    TKeys()
    {
        for (int i = 0; i < MaxDisks; ++i) {
            const QString disk = QStringLiteral("Disk") + QString::number(i);
            DiskLetter[i] = disk + QStringLiteral(".Letter");
            DiskFree[i] = disk + QStringLiteral(".Free");
            DiskSize[i] = disk + QStringLiteral(".Size");
        }
    }
};

const TKeys &Keys()
{
    static const TKeys keys;
    return keys;
}

QString SectionName(int number)
{
    return QStringLiteral("Client") + QString::number(number);
}

// Name and group are stored as codec text, which is plain ASCII; narrowing
// keeps it, and anything else becomes a character outside the codec alphabet.
QString DecodeStored(const QString &value)
{
    return DecodeWide(value.toLatin1());
}

QString Read(const TIniDocument &doc, const QString &section, const QString &key)
{
    QString value;
    doc.Find(section, key, &value);
    return value;
}

int64_t Read64(const TIniDocument &doc, const QString &section, const QString &key)
{
    return ReportNumber64(Read(doc, section, key).toLatin1());
}

int32_t Read32(const TIniDocument &doc, const QString &section, const QString &key)
{
    return ReportNumber32(Read(doc, section, key).toLatin1());
}

TDateTime ReadTime(const TIniDocument &doc, const QString &section, const QString &key, TDateTime def)
{
    double value = 0;
    return TextToFloat(Read(doc, section, key), &value) ? value : def;
}

// Erases every section of that name, duplicates included, so that no stale key
// of a later duplicate shows through once the first is rewritten.
void EraseAll(TIniDocument &doc, const QString &section)
{
    quint64 before;
    do {
        before = doc.Revision();
        doc.EraseSection(section);
    } while (doc.Revision() != before);
}

} // namespace

TClientStore::TClientStore(const QString &path, TClientTable *table, QObject *parent)
    : QObject(parent), FFile(path), FTable(table)
{
    FFile.SetAutoFlush(false);
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TClientStore::OnFlushTimer);
}

TClientStore::~TClientStore()
{
    try {
        WritePending();
    } catch (const TIniWriteError &) {
        // Nobody is left to tell; the file keeps its last good state.
    }
}

void TClientStore::SetFlushDelay(int msecs)
{
    FFlushDelay = msecs;
}

bool TClientStore::HasPendingWrites() const
{
    return !FPending.empty() || FFile.IsDirty();
}

void TClientStore::ClearClients()
{
    if (FTable)
        FTable->ClearClients();
}

void TClientStore::LoadClients()
{
    ClearClients();
    ReloadIfChanged();
    if (!FPending.empty()) {
        // Loading loses nothing saved: pending saves go into the text first.
        for (const TClient &c : FPending)
            ApplySave(c);
        FPending.clear();
        FPendingAt.clear();
    }

    const TIniDocument &doc = FFile.Document();
    const TDateTime now = NowLocal();
    FSections.clear();
    int number = 1;
    for (; doc.SectionExists(SectionName(number)); ++number) {
        const TClient client = ReadSection(doc, number, now);
        TKey key{client.Name, client.Group};
        if (!FSections.contains(key)) // a duplicate pair keeps its first number
            FSections.insert(std::move(key), number);
        if (FTable)
            FTable->AddClient(client, false);
    }
    FRun = number - 1;
    FIndexed = true;
}

void TClientStore::SaveClient(const TClient &client)
{
    TKey key{client.Name, client.Group};
    const auto it = FPendingAt.constFind(key);
    if (it != FPendingAt.cend()) {
        FPending[*it] = client;
    } else {
        FPendingAt.insert(std::move(key), FPending.size());
        FPending.push_back(client);
    }
    if (!FTimer.isActive()) {
        FOldestPending.start();
        FTimer.start(FFlushDelay);
    } else if (FOldestPending.elapsed() >= FFlushDelay) {
        OnFlushTimer(); // the event loop is too busy to run the timer in time
    }
}

void TClientStore::SaveClients()
{
    FPending.clear();
    FPendingAt.clear();
    FTimer.stop();
    FSections.clear();
    FRun = 0;
    FIndexed = true;

    if (!FTable || FTable->Count() == 0) {
        FFile.DeleteFile();
        return;
    }
    // The new text replaces the old in one atomic write: the old file stays
    // whole until the new one is complete.
    TIniDocument &doc = FFile.Document();
    for (const QString &section : doc.Sections())
        EraseAll(doc, section);
    for (int i = 0; i < FTable->Count(); ++i) {
        const TClient &c = *FTable->At(i);
        WriteSection(doc, i + 1, c);
        TKey key{c.Name, c.Group};
        if (!FSections.contains(key))
            FSections.insert(std::move(key), i + 1);
    }
    FRun = FTable->Count();
    FFile.Flush();
    FFailing = false;
}

void TClientStore::FlushNow()
{
    WritePending();
    FFailing = false;
}

void TClientStore::OnFlushTimer()
{
    try {
        WritePending();
        FFailing = false;
    } catch (const TIniWriteError &e) {
        // Reported once; the next change tries again.
        if (!FFailing) {
            FFailing = true;
            emit WriteFailed(e.Message());
        }
    }
}

// Applies the pending saves to the document in the order of their first
// save, then replaces the file.
void TClientStore::WritePending()
{
    FTimer.stop();
    if (FPending.empty() && !FFile.IsDirty())
        return;
    ReloadIfChanged();
    for (const TClient &c : FPending)
        ApplySave(c);
    FPending.clear();
    FPendingAt.clear();
    FFile.Flush();
}

void TClientStore::ReloadIfChanged()
{
    if (FFile.ReloadIfChanged())
        FIndexed = false;
}

// Walks Client1, Client2, ... to the first absent section, as a search for a
// client's section would.
void TClientStore::RebuildIndex()
{
    FSections.clear();
    FRun = 0;
    ExtendRun();
    FIndexed = true;
}

// Takes in the sections that follow the run without a gap, such as those
// behind a gap that a new section has just filled.
void TClientStore::ExtendRun()
{
    const TIniDocument &doc = FFile.Document();
    while (doc.SectionExists(SectionName(FRun + 1))) {
        ++FRun;
        TKey key = ReadKey(doc, FRun);
        if (!FSections.contains(key))
            FSections.insert(std::move(key), FRun);
    }
}

TClientStore::TKey TClientStore::ReadKey(const TIniDocument &doc, int number) const
{
    const QString section = SectionName(number);
    return TKey{DecodeStored(Read(doc, section, Keys().Name)), DecodeStored(Read(doc, section, Keys().Group))};
}

// Writes a client into its own section (the lowest number with its name and
// group among the run) or, without one, into the first free number.
void TClientStore::ApplySave(const TClient &c)
{
    if (!FIndexed)
        RebuildIndex();
    TKey key{c.Name, c.Group};
    const auto it = FSections.constFind(key);
    if (it != FSections.cend()) {
        WriteSection(FFile.Document(), *it, c);
        return;
    }
    const int number = FRun + 1;
    WriteSection(FFile.Document(), number, c);
    FSections.insert(std::move(key), number);
    FRun = number;
    ExtendRun(); // the new section may close a gap
}

// Erases the section, then writes every key in order.
void TClientStore::WriteSection(TIniDocument &doc, int number, const TClient &c)
{
    const TKeys &k = Keys();
    const QString section = SectionName(number);
    EraseAll(doc, section);
    doc.WriteString(section, k.Name, QString::fromLatin1(EncodeWide(c.Name)));
    doc.WriteString(section, k.Group, QString::fromLatin1(EncodeWide(c.Group)));
    doc.WriteString(section, k.LastSeen, FloatToText(c.LastSeen));
    doc.WriteString(section, k.FirstSeen, FloatToText(c.FirstSeen));
    doc.WriteString(section, k.PaketSize, QString::number(c.PaketSize));
    doc.WriteString(section, k.ClientIp, c.ClientIp);
    doc.WriteString(section, k.LocalIpList, c.LocalIpList);
    doc.WriteString(section, k.LastLogout, FormatIso8601(c.Session.LastLogout));
    doc.WriteString(section, k.LastLogin, FormatIso8601(c.Session.LastLogin));
    doc.WriteString(section, k.CurrentTime, FormatIso8601(c.Session.CurrentTime));
    doc.WriteString(section, k.PhysicalAvail, QString::number(c.Memory.PhysicalAvail));
    doc.WriteString(section, k.PhysicalTotal, QString::number(c.Memory.PhysicalTotal));
    doc.WriteString(section, k.PagingAvail, QString::number(c.Memory.PagingAvail));
    doc.WriteString(section, k.PagingTotal, QString::number(c.Memory.PagingTotal));
    doc.WriteString(section, k.ProcessorLst, QString::number(c.ProcessorLst));
    doc.WriteString(section, k.ProcessorAvr, QString::number(c.ProcessorAvr));
    for (int i = 0; i < MaxDisks; ++i) {
        const TDisk &disk = c.Disks[size_t(i)];
        if (disk.Letter.isNull())
            break;
        doc.WriteString(section, k.DiskLetter[i], QString(disk.Letter));
        doc.WriteString(section, k.DiskFree[i], QString::number(disk.Free));
        doc.WriteString(section, k.DiskSize[i], QString::number(disk.Size));
    }
}

TClient TClientStore::ReadSection(const TIniDocument &doc, int number, TDateTime now) const
{
    const TKeys &k = Keys();
    const QString section = SectionName(number);
    TClient c;
    c.Name = DecodeStored(Read(doc, section, k.Name));
    c.Group = DecodeStored(Read(doc, section, k.Group));
    c.Alive = AliveTimedOut;
    c.LastSeen = ReadTime(doc, section, k.LastSeen, now);
    c.FirstSeen = ReadTime(doc, section, k.FirstSeen, now);
    c.PaketSize = Read32(doc, section, k.PaketSize);
    c.ClientIp = Read(doc, section, k.ClientIp);
    c.LocalIpList = Read(doc, section, k.LocalIpList);
    c.Session.LastLogout = ParseIso8601(Read(doc, section, k.LastLogout));
    c.Session.LastLogin = ParseIso8601(Read(doc, section, k.LastLogin));
    c.Session.CurrentTime = ParseIso8601(Read(doc, section, k.CurrentTime));
    c.Memory.PhysicalAvail = Read64(doc, section, k.PhysicalAvail);
    c.Memory.PhysicalTotal = Read64(doc, section, k.PhysicalTotal);
    c.Memory.PagingAvail = Read64(doc, section, k.PagingAvail);
    c.Memory.PagingTotal = Read64(doc, section, k.PagingTotal);
    c.ProcessorLst = Read32(doc, section, k.ProcessorLst);
    c.ProcessorAvr = Read32(doc, section, k.ProcessorAvr);
    for (int i = 0; i < MaxDisks; ++i) {
        // Each entry on its own: an empty letter leaves just this one empty.
        const QString letter = Read(doc, section, k.DiskLetter[i]);
        if (letter.isEmpty())
            continue;
        TDisk &disk = c.Disks[size_t(i)];
        disk.Letter = letter.front();
        disk.Free = Read64(doc, section, k.DiskFree[i]);
        disk.Size = Read64(doc, section, k.DiskSize[i]);
    }
    DerivePercentages(c);
    return c;
}
