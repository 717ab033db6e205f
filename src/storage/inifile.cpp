/*
 * Keeps one INI file on disk in step with an in-memory TIniDocument. TIniFile forwards every call
 * to its TData, whose Prepare re-reads the file when its stat identity differs from the one
 * recorded at the last read or write, unless unsaved edits are pending. Edits go through Change,
 * which prepares, edits the document and, with auto-flush on, writes the whole text atomically at
 * once. A revision counter, compared with the revision last read or written, tells whether the
 * document is dirty, and a file that exists but cannot be read is never overwritten.
 */
#include "storage/inifile.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What identifies one version of the file on disk.
struct TFileIdentity
{
    // False for a missing file, so a missing file compares equal to the default identity that
    // DiskIdentity returns when stat fails.
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    // The status-change time catches a rewrite that keeps the size and resets the modification
    // time.
    qint64 ChangedNs = 0;
    // Inode and device change when a file is replaced by rename, as an atomic write does, even
    // when size and times match.
    quint64 Inode = 0;
    quint64 Device = 0;

    bool operator==(const TFileIdentity &) const = default;
};

TFileIdentity IdentityOf(const struct stat &st)
{
    TFileIdentity id;
    id.Exists = true;
    id.Size = qint64(st.st_size);
    // Seconds and nanoseconds are combined into one count, e.g. 5 s and 250 ns give 5000000250.
    id.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.Inode = quint64(st.st_ino);
    id.Device = quint64(st.st_dev);
    return id;
}

// Trimmed decimal with an optional sign; anything else, or an overflow, fails.
bool TextToInt64(const QString &text, qint64 *value)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    // A lone sign or empty text fails.
    if (i == t.size())
        return false;
    quint64 magnitude = 0;
    // A negative number may reach one past LLONG_MAX, so "-9223372036854775808" parses while
    // "9223372036854775808" fails.
    const quint64 limit = negative ? quint64(LLONG_MAX) + 1 : quint64(LLONG_MAX);
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const unsigned digit = unsigned(c - u'0');
        // Tests magnitude*10+digit <= limit without overflowing: with limit 9223372036854775807,
        // magnitude 922337203685477580 and digit 8, (limit-8)/10 is 922337203685477579, so the
        // parse fails.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

} // namespace

struct TIniFile::TData
{
    QString Path;
    TIniDocument Document;
    TFileIdentity Identity;
    bool Loaded = false;
    bool Unreadable = false; // the file exists but could not be read: never overwrite it
    bool AutoFlush = true;
    quint64 SavedRevision = 0; // the document's revision that the file holds

    // Any edit after the last load or flush moves the revision away from SavedRevision.
    bool Dirty() const { return Document.Revision() != SavedRevision; }

    // Reads the file; a missing file is an empty document.
    void Load()
    {
        Loaded = true;
        Unreadable = false;
        Document = TIniDocument();
        Identity = TFileIdentity();
        // The fresh empty document counts as saved, so a missing file is not dirty and Flush
        // writes nothing until an edit.
        SavedRevision = Document.Revision();
        QFile file(Path);
        // When open fails, stat tells a missing file (default identity, empty writable document)
        // from one that exists but cannot be opened (Unreadable, identity recorded so a later
        // change is noticed).
        if (!file.open(QIODevice::ReadOnly)) {
            struct stat st {};
            if (::stat(QFile::encodeName(Path).constData(), &st) == 0) {
                Identity = IdentityOf(st);
                Unreadable = true;
            }
            return;
        }
        // Identity first: a change made while reading shows at the next check.
        struct stat st {};
        if (::fstat(file.handle(), &st) == 0)
            Identity = IdentityOf(st);
        const QByteArray bytes = file.readAll();
        // A read error leaves the document empty but marks it Unreadable, so a later flush throws
        // instead of replacing the file.
        if (file.error() != QFileDevice::NoError) {
            Unreadable = true;
            return;
        }
        Document = TIniDocument::Parse(bytes);
        SavedRevision = Document.Revision();
    }

    TFileIdentity DiskIdentity() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(Path).constData(), &st) != 0)
            return TFileIdentity();
        return IdentityOf(st);
    }

    // Pending writes are kept over a change on disk: they are the hub's own data.
    bool ReloadIfChanged()
    {
        // The first call always loads.
        if (!Loaded) {
            Load();
            return true;
        }
        // Unsaved edits win over a change on disk; otherwise a reload happens only when stat gives
        // a different identity.
        if (Dirty() || DiskIdentity() == Identity)
            return false;
        Load();
        return true;
    }

    void Prepare()
    {
        // With auto-flush off, a loaded document is not re-read, so edits between flushes work on
        // one snapshot.
        if (AutoFlush || !Loaded)
            ReloadIfChanged();
    }

    void Flush()
    {
        // Nothing is written when nothing changed, so an unreadable file can still be read through
        // an object that makes no edits.
        if (!Dirty())
            return;
        // Throws before touching the disk; the edits stay pending and the document stays dirty.
        if (Unreadable)
            throw TIniWriteError(Path);
        WriteFileAtomic(Path, Document.Serialize());
        // Recording the new identity keeps this object's own write from looking like an outside
        // change at the next Prepare.
        Identity = DiskIdentity();
        SavedRevision = Document.Revision();
    }

    // Runs one edit of the document and writes the file when auto-flushing.
    template <typename Edit>
    void Change(Edit edit)
    {
        // Reloading first makes the edit land on the current disk text, so hand edits are kept.
        Prepare();
        edit(Document);
        if (AutoFlush)
            Flush();
    }
};

TIniFile::TIniFile(const QString &path) : D(std::make_unique<TData>())
{
    D->Path = path;
}

TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const
{
    return D->Path;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def)
{
    D->Prepare();
    return D->Document.ReadString(section, key, def);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def)
{
    const qint64 value = ReadInt64(section, key, def);
    // Values outside the int range give def, e.g. "3000000000" returns def rather than a truncated
    // number.
    return value >= INT_MIN && value <= INT_MAX ? int(value) : def;
}

qint64 TIniFile::ReadInt64(const QString &section, const QString &key, qint64 def)
{
    QString text;
    D->Prepare();
    qint64 value = 0;
    // A missing key or text that is not a plain decimal, such as "12abc" or "0x10", gives def.
    if (D->Document.Find(section, key, &text) && TextToInt64(text, &value))
        return value;
    return def;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def)
{
    QString text;
    D->Prepare();
    double value = 0;
    if (D->Document.Find(section, key, &text) && TextToFloat(text, &value))
        return value;
    return def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def)
{
    // Any non-zero integer is true; text that is not an integer gives def, e.g. "yes" falls back.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString &section)
{
    D->Prepare();
    return D->Document.SectionKeys(section);
}

bool TIniFile::SectionExists(const QString &section)
{
    D->Prepare();
    return D->Document.SectionExists(section);
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    D->Change([&](TIniDocument &doc) { doc.WriteString(section, key, value); });
}

void TIniFile::WriteInteger(const QString &section, const QString &key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToText(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString &section)
{
    D->Change([&](TIniDocument &doc) { doc.EraseSection(section); });
}

void TIniFile::SetAutoFlush(bool on)
{
    D->AutoFlush = on;
}

bool TIniFile::IsDirty() const
{
    return D->Dirty();
}

void TIniFile::Flush()
{
    D->Flush();
}

bool TIniFile::ReloadIfChanged()
{
    return D->ReloadIfChanged();
}

void TIniFile::DeleteFile()
{
    const QByteArray name = QFile::encodeName(D->Path);
    // A file already gone counts as deleted; any other failure throws and leaves the object
    // unchanged.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        throw TIniWriteError(D->Path);
    D->Document = TIniDocument();
    D->Identity = TFileIdentity();
    // Loaded with a default identity matches a missing file, so the next Prepare does not reload
    // until the file reappears.
    D->Loaded = true;
    D->Unreadable = false;
    D->SavedRevision = D->Document.Revision();
}

TIniDocument &TIniFile::Document()
{
    // Edits made through the returned reference change the revision but reach the disk only at a
    // later Flush, or at a later auto-flushing write through Change.
    D->Prepare();
    return D->Document;
}
