#include "storage/clientstore.h"

#include "clients/clienttable.h"
#include "clients/iso8601.h"
#include "clients/reportdecoder.h"
#include "storage/codec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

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


// n for a section name "Client<n>" (any case, n in decimal without leading
// zeros, as SectionName writes it); -1 for any other name.
int ClientNumber(QStringView name)
{
    constexpr QLatin1StringView prefix("client");
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9
        || name.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return -1;
    const QStringView digits = name.sliced(prefix.size());
    if (digits.front() == u'0')
        return -1;
    int n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The section name of a header line, by the INI layer's rule: the trimmed
// line starts with "[" and holds a "]".
bool HeaderName(QByteArrayView line, QString *name)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        ++i;
    if (i < line.size() && line[i] != '[' && static_cast<unsigned char>(line[i]) < 0x80)
        return false; // the usual case, decided without decoding
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.startsWith(u'['))
        return false;
    const qsizetype close = text.indexOf(u']');
    if (close <= 0)
        return false;
    *name = text.mid(1, close - 1).trimmed();
    return true;
}

} // namespace

TClientStore::TClientStore(const QString &path, TClientTable *table, QObject *parent)
    : QObject(parent), FPath(path), FTable(table)
{
    FChunks.push_back(TChunk{});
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
    return !FPending.empty() || FDirty;
}

void TClientStore::ClearClients()
{
    if (FTable)
        FTable->ClearClients();
}

void TClientStore::LoadClients()
{
    ClearClients();
    if (FPending.empty() && !FDirty) {
        ReadFile();
    } else {
        // Loading loses nothing saved: what waits for the disk is loaded too.
        ReloadIfChanged();
        for (const TClient &c : FPending)
            ApplySave(c);
        ReleasePending();
    }

    const TDateTime now = NowLocal();
    FSections.clear();
    int number = 1;
    for (TIniDocument doc; ParseSection(number, &doc); ++number) {
        const TClient client = ReadSection(doc, number, now);
        TKey key{client.Name, client.Group};
        if (!FSections.contains(key)) // a pair found twice keeps its first number
            FSections.insert(std::move(key), number);
        if (FTable)
            FTable->AddClient(client, false);
    }
    FRun = number - 1;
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
    ReleasePending();
    FTimer.stop();
    FSections.clear();
    FRun = 0;
    FChunks.assign(1, TChunk{});
    FFirstChunk.clear();
    FLiveBytes = 0;
    FErased = 0;
    FLoaded = true;

    if (!FTable || FTable->Count() == 0) {
        FDirty = false;
        if (::unlink(QFile::encodeName(FPath).constData()) != 0 && errno != ENOENT) {
            FDirty = true; // the file still holds clients that are gone
            throw TIniWriteError(FPath);
        }
        FUnreadable = false;
        FIdentity = TFileIdentity();
        return;
    }
    for (int i = 0; i < FTable->Count(); ++i) {
        const TClient &c = *FTable->At(i);
        AppendSection(i + 1, c);
        TKey key{c.Name, c.Group};
        if (!FSections.contains(key))
            FSections.insert(std::move(key), i + 1);
    }
    FRun = FTable->Count();
    FDirty = true;
    FUnreadable = false; // the whole file is replaced: nothing of the old one is kept
    // One atomic replace: the old file stays whole until the new one is complete.
    WriteFileAtomic(FPath, Serialize());
    FIdentity = DiskIdentity();
    FDirty = false;
    FFailing = false;
}

// Gives the memory of the waiting copies back: between bursts nothing waits.
void TClientStore::ReleasePending()
{
    std::vector<TClient>().swap(FPending);
    FPendingAt = {};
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

// Applies the pending saves in the order of their first save, then replaces
// the file.
void TClientStore::WritePending()
{
    FTimer.stop();
    if (FPending.empty() && !FDirty)
        return;
    if (FUnreadable)
        RecoverUnreadable();
    ReloadIfChanged();
    for (const TClient &c : FPending)
        ApplySave(c);
    ReleasePending();
    if (FUnreadable)
        throw TIniWriteError(FPath); // a file that could not be read is never overwritten
    WriteFileAtomic(FPath, Serialize());
    FIdentity = DiskIdentity();
    FDirty = false;
}

// The file could not be read at the last attempt. Look again: once it can be
// read (or is gone), it is read anew and every client of the table is written
// into it, so neither what the hub holds nor what the file holds is lost.
void TClientStore::RecoverUnreadable()
{
    ReadFile();
    IndexFrom();
    if (FUnreadable)
        throw TIniWriteError(FPath);
    ReleasePending();
    if (FTable)
        for (int i = 0; i < FTable->Count(); ++i)
            ApplySave(*FTable->At(i));
}

// Re-reads the file when it changed on disk, unless the hub holds changes of
// its own that are not yet written: those win.
void TClientStore::ReloadIfChanged()
{
    if (FLoaded && (FDirty || DiskIdentity() == FIdentity))
        return;
    ReadFile();
    IndexFrom();
}

TClientStore::TFileIdentity TClientStore::DiskIdentity() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(FPath).constData(), &st) != 0)
        return TFileIdentity();
    TFileIdentity id;
    id.Exists = true;
    id.Size = qint64(st.st_size);
    id.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.Inode = quint64(st.st_ino);
    return id;
}

// Reads the file into the text model.
void TClientStore::ReadFile()
{
    FLoaded = true;
    FUnreadable = false;
    FDirty = false;
    QFile file(FPath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        // The identity first: a change made while reading shows at the next check.
        FIdentity = DiskIdentity();
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            FUnreadable = true;
            bytes.clear();
        }
    } else {
        FIdentity = DiskIdentity();
        FUnreadable = FIdentity.Exists;
    }
    SetText(bytes);
}

// Splits the text into chunks at the section headers, by the INI layer's rule.
void TClientStore::SetText(const QByteArray &bytes)
{
    FChunks.assign(1, TChunk{});
    FFirstChunk.clear();
    FLiveBytes = bytes.size();
    FErased = 0;
    FCrlf = false;

    qsizetype pos = 0;
    bool eolSeen = false;
    QString name;
    while (pos < bytes.size()) {
        qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        const QByteArrayView line(bytes.constData() + pos, (lf < 0 ? bytes.size() : lf) - pos);
        if (lf >= 0 && !eolSeen) {
            eolSeen = true;
            FCrlf = line.endsWith('\r');
        }
        if (HeaderName(line, &name)) {
            TChunk chunk;
            chunk.Number = ClientNumber(name);
            const qsizetype index = qsizetype(FChunks.size());
            if (chunk.Number > 0) {
                const auto first = FFirstChunk.constFind(chunk.Number);
                if (first == FFirstChunk.cend()) {
                    FFirstChunk.insert(chunk.Number, index);
                } else {
                    qsizetype last = *first;
                    while (FChunks[size_t(last)].NextSame >= 0)
                        last = FChunks[size_t(last)].NextSame;
                    FChunks[size_t(last)].NextSame = index;
                }
            }
            FChunks.push_back(std::move(chunk));
        }
        FChunks.back().Text.append(bytes.constData() + pos, end - pos);
        pos = end;
    }
    // A last line without its line end gets one, as a rewrite of the file would give it.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        FChunks.back().Text.append(FCrlf ? "\r\n" : "\n");
        FLiveBytes += FCrlf ? 2 : 1;
    }
    for (TChunk &chunk : FChunks)
        chunk.Text.squeeze();
}

QByteArray TClientStore::Serialize() const
{
    QByteArray out;
    out.reserve(FLiveBytes);
    for (const TChunk &chunk : FChunks)
        if (!chunk.Erased)
            out += chunk.Text;
    return out;
}

// The section Client<n> as the INI layer reads it: the first section of that
// name, present only when it holds a key. Parsed on its own, it reads as it
// does within the file.
bool TClientStore::ParseSection(int number, TIniDocument *doc) const
{
    const qsizetype index = FFirstChunk.value(number, -1);
    if (index < 0)
        return false;
    *doc = TIniDocument::Parse(FChunks[size_t(index)].Text);
    return doc->SectionExists(SectionName(number));
}

// Erases every section of that number, duplicates included, so that no stale
// key of a later duplicate shows through once the first is rewritten.
void TClientStore::EraseNumber(int number)
{
    qsizetype index = FFirstChunk.value(number, -1);
    FFirstChunk.remove(number);
    while (index >= 0) {
        TChunk &chunk = FChunks[size_t(index)];
        FLiveBytes -= chunk.Text.size();
        index = chunk.NextSame;
        chunk = TChunk{};
        chunk.Erased = true;
        ++FErased;
    }
}

// Writes every key of the client, in order, as a new section at the end.
void TClientStore::AppendSection(int number, const TClient &c)
{
    const QLatin1StringView eol(FCrlf ? "\r\n" : "\n");
    const TKeys &k = Keys();
    QString text;
    text.reserve(1024);
    if (FLiveBytes > 0)
        text += eol;
    text += u'[' + SectionName(number) + u']' + eol;
    const auto put = [&](const QString &key, const QString &value) {
        text += key;
        text += u'=';
        text += IniSafeText(value);
        text += eol;
    };
    put(k.Name, QString::fromLatin1(EncodeWide(c.Name)));
    put(k.Group, QString::fromLatin1(EncodeWide(c.Group)));
    put(k.LastSeen, FloatToText(c.LastSeen));
    put(k.FirstSeen, FloatToText(c.FirstSeen));
    put(k.PaketSize, QString::number(c.PaketSize));
    put(k.ClientIp, c.ClientIp);
    put(k.LocalIpList, c.LocalIpList);
    put(k.LastLogout, FormatIso8601(c.Session.LastLogout));
    put(k.LastLogin, FormatIso8601(c.Session.LastLogin));
    put(k.CurrentTime, FormatIso8601(c.Session.CurrentTime));
    put(k.PhysicalAvail, QString::number(c.Memory.PhysicalAvail));
    put(k.PhysicalTotal, QString::number(c.Memory.PhysicalTotal));
    put(k.PagingAvail, QString::number(c.Memory.PagingAvail));
    put(k.PagingTotal, QString::number(c.Memory.PagingTotal));
    put(k.ProcessorLst, QString::number(c.ProcessorLst));
    put(k.ProcessorAvr, QString::number(c.ProcessorAvr));
    for (int i = 0; i < MaxDisks; ++i) {
        const TDisk &disk = c.Disks[size_t(i)];
        if (disk.Letter.isNull())
            break;
        put(k.DiskLetter[i], QString(disk.Letter));
        put(k.DiskFree[i], QString::number(disk.Free));
        put(k.DiskSize[i], QString::number(disk.Size));
    }

    TChunk chunk;
    chunk.Text = text.toUtf8();
    chunk.Text.squeeze(); // the conversion leaves room for three bytes a character
    chunk.Number = number;
    FLiveBytes += chunk.Text.size();
    FFirstChunk.insert(number, qsizetype(FChunks.size()));
    FChunks.push_back(std::move(chunk));
    FDirty = true;
}

// Drops erased chunks once they outnumber the live ones, so that rewriting
// sections costs amortised constant time.
void TClientStore::CompactIfWorthIt()
{
    if (FErased < 1024 || size_t(FErased) * 2 < FChunks.size())
        return;
    std::vector<qsizetype> newIndex(FChunks.size(), -1);
    std::vector<TChunk> live;
    live.reserve(FChunks.size() - size_t(FErased));
    for (size_t i = 0; i < FChunks.size(); ++i) {
        if (FChunks[i].Erased && i > 0)
            continue;
        newIndex[i] = qsizetype(live.size());
        live.push_back(std::move(FChunks[i]));
    }
    for (TChunk &chunk : live)
        if (chunk.NextSame >= 0)
            chunk.NextSame = newIndex[size_t(chunk.NextSame)];
    for (auto it = FFirstChunk.begin(); it != FFirstChunk.end(); ++it)
        *it = newIndex[size_t(*it)];
    FChunks = std::move(live);
    FErased = 0;
}

// Walks Client1, Client2, ... to the first absent section, as a search for a
// client's section would.
void TClientStore::IndexFrom()
{
    FSections.clear();
    FRun = 0;
    ExtendRun();
}

// Takes in the sections that follow the run without a gap, such as those
// behind a gap that a new section has just filled.
void TClientStore::ExtendRun()
{
    TIniDocument doc;
    while (ParseSection(FRun + 1, &doc)) {
        ++FRun;
        const QString section = SectionName(FRun);
        TKey key{DecodeStored(Read(doc, section, Keys().Name)), DecodeStored(Read(doc, section, Keys().Group))};
        if (!FSections.contains(key))
            FSections.insert(std::move(key), FRun);
    }
}

// Writes a client into its own section (the lowest number with its name and
// group in the run) or, without one, into the first free number.
void TClientStore::ApplySave(const TClient &c)
{
    TKey key{c.Name, c.Group};
    const auto it = FSections.constFind(key);
    const int number = it != FSections.cend() ? *it : FRun + 1;
    EraseNumber(number);
    AppendSection(number, c);
    if (number == FRun + 1) {
        FSections.insert(std::move(key), number);
        FRun = number;
        ExtendRun(); // the new section may close a gap
    }
    CompactIfWorthIt();
}

TClient TClientStore::ReadSection(const TIniDocument &doc, int number, TDateTime now)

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
