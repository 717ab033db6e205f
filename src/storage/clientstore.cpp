#include "storage/clientstore.h"

#include "clients/clienttable.h"
#include "clients/iso8601.h"
#include "clients/reportdecoder.h"
#include "storage/codec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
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

// Writes a section into a buffer sized beforehand for the longest text it can
// take: keys and numbers are copied with no growth checks.
class TSectionWriter
{
public:
    TSectionWriter(char *begin, bool crlf) : P(begin), Crlf(crlf) {}
    char *End() const { return P; }

    void Eol()
    {
        if (Crlf)
            *P++ = '\r';
        *P++ = '\n';
    }
    template <size_t N>
    void Raw(const char (&text)[N])
    {
        std::memcpy(P, text, N - 1);
        P += N - 1;
    }
    void Raw(QByteArrayView bytes)
    {
        std::memcpy(P, bytes.data(), size_t(bytes.size()));
        P += bytes.size();
    }
    template <typename T>
    void Number(T value)
    {
        P = std::to_chars(P, P + 24, value).ptr;
    }
    // A value as the INI layer writes it: line breaks and NULs become spaces,
    // the text UTF-8. ASCII, the usual case, is copied unit by unit.
    void Text(QStringView value)
    {
        char *const start = P;
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == u'\r' || u == u'\n' || u == u'\0') {
                P = start;
                Raw(IniSafeText(value.toString()).toUtf8());
                return;
            }
            *P++ = char(u);
        }
    }

    template <size_t N>
    void TextLine(const char (&key)[N], QStringView value)
    {
        Raw(key);
        Text(value);
        Eol();
    }
    template <size_t N>
    void BytesLine(const char (&key)[N], QByteArrayView value)
    {
        Raw(key);
        Raw(value);
        Eol();
    }
    template <size_t N, typename T>
    void NumberLine(const char (&key)[N], T value)
    {
        Raw(key);
        Number(value);
        Eol();
    }

private:
    char *P;
    bool Crlf;
};

// Appends the section Client<number> with every key of the client, in the
// order of TKeys, straight as UTF-8 bytes.
void RenderSection(QByteArray &out, int number, const TClient &c, bool crlf, bool separate)
{
    const QByteArray name = EncodeWide(c.Name);
    const QByteArray group = EncodeWide(c.Group);
    // The day count follows the locale's decimal point, as the INI layer writes floats.
    const QString lastSeen = FloatToText(c.LastSeen);
    const QString firstSeen = FloatToText(c.FirstSeen);
    const QString lastLogout = FormatIso8601(c.Session.LastLogout);
    const QString lastLogin = FormatIso8601(c.Session.LastLogin);
    const QString currentTime = FormatIso8601(c.Session.CurrentTime);
    // Header, keys, line ends, numbers and disk letters take under 2 KiB; a
    // UTF-16 unit takes at most three bytes of UTF-8.
    const qsizetype room = 4096 + name.size() + group.size()
        + 3 * (lastSeen.size() + firstSeen.size() + c.ClientIp.size() + c.LocalIpList.size() + lastLogout.size()
               + lastLogin.size() + currentTime.size());
    const qsizetype start = out.size();
    out.resize(start + room);
    TSectionWriter w(out.data() + start, crlf);
    if (separate)
        w.Eol();
    w.Raw("[Client");
    w.Number(number);
    w.Raw("]");
    w.Eol();
    // The codec alphabet is plain ASCII without line breaks.
    w.BytesLine("Name=", name);
    w.BytesLine("Group=", group);
    w.TextLine("LastSeen=", lastSeen);
    w.TextLine("FirstSeen=", firstSeen);
    w.NumberLine("PaketSize=", c.PaketSize);
    w.TextLine("ClientIp=", c.ClientIp);
    w.TextLine("LocalIpList=", c.LocalIpList);
    w.TextLine("Session.LastLogout=", lastLogout);
    w.TextLine("Session.LastLogin=", lastLogin);
    w.TextLine("Session.CurrentTime=", currentTime);
    w.NumberLine("Memory.PhysicalAvail=", c.Memory.PhysicalAvail);
    w.NumberLine("Memory.PhysicalTotal=", c.Memory.PhysicalTotal);
    w.NumberLine("Memory.PagingAvail=", c.Memory.PagingAvail);
    w.NumberLine("Memory.PagingTotal=", c.Memory.PagingTotal);
    w.NumberLine("ProcessorLst=", c.ProcessorLst);
    w.NumberLine("ProcessorAvr=", c.ProcessorAvr);
    for (int i = 0; i < MaxDisks; ++i) {
        const TDisk &disk = c.Disks[size_t(i)];
        if (disk.Letter.isNull())
            break;
        const char digit[2] = {char('0' + i), '\0'};
        w.Raw("Disk");
        w.Raw(digit);
        w.Raw(".Letter=");
        w.Text(QStringView(&disk.Letter, 1));
        w.Eol();
        w.Raw("Disk");
        w.Raw(digit);
        w.NumberLine(".Free=", disk.Free);
        w.Raw("Disk");
        w.Raw(digit);
        w.NumberLine(".Size=", disk.Size);
    }
    out.truncate(w.End() - out.constData());
}

// A record copied from another shares its texts: equal without a comparison.
bool SameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Whether two records hold the same stored fields (all but Alive and the
// derived percentages).
bool SameStored(const TClient &a, const TClient &b)
{
    if (&a == &b)
        return true;
    if (!SameText(a.Name, b.Name) || !SameText(a.Group, b.Group) || a.LastSeen != b.LastSeen
        || a.FirstSeen != b.FirstSeen || a.PaketSize != b.PaketSize || !SameText(a.ClientIp, b.ClientIp)
        || !SameText(a.LocalIpList, b.LocalIpList)
        || !(a.Session == b.Session) || a.Memory.PhysicalAvail != b.Memory.PhysicalAvail
        || a.Memory.PhysicalTotal != b.Memory.PhysicalTotal || a.Memory.PagingAvail != b.Memory.PagingAvail
        || a.Memory.PagingTotal != b.Memory.PagingTotal || a.ProcessorLst != b.ProcessorLst
        || a.ProcessorAvr != b.ProcessorAvr)
        return false;
    for (size_t i = 0; i < size_t(MaxDisks); ++i) {
        const TDisk &x = a.Disks[i];
        const TDisk &y = b.Disks[i];
        if (x.Letter != y.Letter || x.Size != y.Size || x.Free != y.Free)
            return false;
    }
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
    if (FTable) {
        FPendingOfRow.assign(size_t(FTable->Count()), -1);
        connect(FTable, &TClientTable::ClientAdded, this, &TClientStore::OnClientAdded);
        connect(FTable, &TClientTable::ClientUpdated, this, &TClientStore::OnClientUpdated);
        connect(FTable, &TClientTable::ClientAboutToBeRemoved, this, &TClientStore::OnClientAboutToBeRemoved);
        connect(FTable, &TClientTable::ClientsAboutToBeCleared, this, &TClientStore::OnClientsAboutToBeCleared);
    }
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
        for (const TPending &p : FPending)
            ApplySave(p.Client());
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
    FTouchedRow = -1; // those adds save nothing
}

void TClientStore::SaveClient(const TClient &client)
{
    const int row = SavedRow(client);
    if (row >= 0) {
        // The table's record holds what is saved: remember the record.
        qsizetype &at = FPendingOfRow[size_t(row)];
        if (at < 0) {
            const auto it = FPendingAt.isEmpty() ? FPendingAt.end() : FPendingAt.find(TKey{client.Name, client.Group});
            if (it != FPendingAt.end()) { // a copy of the pair waits: the record takes its place
                at = qsizetype(*it);
                FPendingAt.erase(it);
                FPending[size_t(at)].Copy.reset();
            } else {
                at = qsizetype(FPending.size());
                FPending.emplace_back();
            }
            FPending[size_t(at)].Record = FTable->At(row);
        }
    } else {
        TKey key{client.Name, client.Group};
        const int tableRow = FTable ? FTable->FindClientRow(key.Name, key.Group) : -1;
        const qsizetype recorded = tableRow >= 0 ? FPendingOfRow[size_t(tableRow)] : -1;
        const auto it = recorded >= 0 ? FPendingAt.end() : FPendingAt.find(key);
        if (recorded >= 0) { // the record of the pair waits: this copy takes its place
            FPendingOfRow[size_t(tableRow)] = -1;
            FPending[size_t(recorded)].Record = nullptr;
            FPending[size_t(recorded)].Copy = std::make_unique<TClient>(client);
            FPendingAt.insert(std::move(key), size_t(recorded));
        } else if (it != FPendingAt.end()) {
            *FPending[*it].Copy = client;
        } else {
            FPendingAt.insert(std::move(key), FPending.size());
            FPending.emplace_back().Copy = std::make_unique<TClient>(client);
        }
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

// The table row of the record that holds exactly what this save stores: the
// one the table has just updated, or added as the first of its pair; -1 for
// a record of anyone else.
int TClientStore::SavedRow(const TClient &client)
{
    const int row = FTouchedRow;
    FTouchedRow = -1;
    if (row < 0 || !FTable || row >= FTable->Count() || size_t(row) >= FPendingOfRow.size())
        return -1;
    const TClient &record = *FTable->At(row);
    if (!SameStored(record, client))
        return -1;
    if (FTouchedAdded && FTable->FindClientRow(record.Name, record.Group) != row)
        return -1; // a duplicate of its pair: saved as a copy, as the pair's section takes it
    return row;
}

void TClientStore::OnClientAdded(int row)
{
    if (size_t(row) <= FPendingOfRow.size())
        FPendingOfRow.insert(FPendingOfRow.begin() + row, -1);
    FTouchedRow = row;
    FTouchedAdded = true;
}

void TClientStore::OnClientUpdated(int row)
{
    FTouchedRow = row;
    FTouchedAdded = false;
}

// A record that goes while its save waits leaves a copy behind: a save is never lost.
void TClientStore::CopyPending(int row)
{
    qsizetype &at = FPendingOfRow[size_t(row)];
    if (at < 0)
        return;
    TPending &p = FPending[size_t(at)];
    p.Copy = std::make_unique<TClient>(*p.Record);
    p.Record = nullptr;
    FPendingAt.insert(TKey{p.Copy->Name, p.Copy->Group}, size_t(at));
    at = -1;
}

void TClientStore::OnClientAboutToBeRemoved(int row)
{
    FTouchedRow = -1;
    if (row < 0 || size_t(row) >= FPendingOfRow.size())
        return;
    CopyPending(row);
    FPendingOfRow.erase(FPendingOfRow.begin() + row);
}

void TClientStore::OnClientsAboutToBeCleared()
{
    FTouchedRow = -1;
    for (size_t row = 0; row < FPendingOfRow.size(); ++row)
        CopyPending(int(row));
    FPendingOfRow.clear();
}

// Gives the memory of the waiting copies back: between bursts nothing waits.
void TClientStore::ReleasePending()
{
    if (!FPending.empty())
        std::fill(FPendingOfRow.begin(), FPendingOfRow.end(), -1);
    std::vector<TPending>().swap(FPending);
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
    for (const TPending &p : FPending)
        ApplySave(p.Client());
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
    // Rendered into a buffer kept from section to section, then copied at its size.
    FScratch.resize(0);
    RenderSection(FScratch, number, c, FCrlf, FLiveBytes > 0);
    TChunk chunk;
    chunk.Text = QByteArray(FScratch.constData(), FScratch.size());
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
