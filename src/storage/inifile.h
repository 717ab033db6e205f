#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// A refused write: "Unable to write to <path>". The one error the hub raises;
// it is caught by the handler that started the work.
class TIniWriteError : public std::runtime_error
{
public:
    explicit TIniWriteError(const QString &path);
    QString Path() const { return FPath; }
    QString Message() const; // "Unable to write to <path>"

private:
    QString FPath;
};

// The text with every CR, LF and NUL turned into a blank: what an INI value,
// key or section name may hold without changing the file's structure.
QString IniSafeText(const QString &text);

// Writes bytes to path atomically: temporary file in the same folder, fsync,
// rename over the old file. Throws TIniWriteError when refused.
void WriteFileAtomic(const QString &path, const QByteArray &bytes);

// The parsed text of an INI file, as the classic profile functions read it:
// section and key names case-insensitive and trimmed, values trimmed and
// unquoted (one pair of surrounding double quotes removed), lines starting with
// ";" are comments, CRLF or LF line ends, the first of duplicate keys or
// sections wins, values read back cut at 2047 characters. Edits keep the order
// of keys and every untouched line. Pure: no file access.
class TIniDocument
{
public:
    TIniDocument();
    ~TIniDocument();
    TIniDocument(const TIniDocument &);
    TIniDocument &operator=(const TIniDocument &);
    TIniDocument(TIniDocument &&) noexcept;
    TIniDocument &operator=(TIniDocument &&) noexcept;

    static TIniDocument Parse(const QByteArray &bytes); // UTF-8; total
    QByteArray Serialize() const;                       // UTF-8, the file's own line ends (LF for a new file)

    // Value of the first matching key of the first matching section.
    bool Find(const QString &section, const QString &key, QString *value) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;

    // Replaces the value of the key in place, or appends the key at the end of
    // the section, or the section at the end of the text. CR, LF and NUL in the
    // value become blanks, so a value never changes the file's structure. A key
    // that is empty, holds "=" or starts with ";" or "[", or a section name
    // holding "]", cannot be stored: such a write is ignored.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void EraseSection(const QString &section); // the first section of that name, with its lines
    QStringList SectionKeys(const QString &section) const; // in file order, first section of that name
    bool SectionExists(const QString &section) const;       // holds at least one key
    QStringList Sections() const;                           // names in file order, duplicates once
    bool IsEmpty() const;                                   // no section with a key
    quint64 Revision() const; // changes with every edit that changes the text

private:
    struct TData;
    std::unique_ptr<TData> D;
};

// An INI file on disk, read and written key by key. Each write replaces the
// whole file atomically (or, with SetAutoFlush(false), at the next Flush()).
// The file is re-read before an operation when it changed on disk since this
// object last read or wrote it, so hand edits made while the hub runs survive.
class TIniFile
{
public:
    explicit TIniFile(const QString &path);
    ~TIniFile();
    QString FileName() const;

    QString ReadString(const QString &section, const QString &key, const QString &def);
    int ReadInteger(const QString &section, const QString &key, int def);         // decimal, sign allowed
    qint64 ReadInt64(const QString &section, const QString &key, qint64 def);
    double ReadFloat(const QString &section, const QString &key, double def);     // "." or "," separator
    bool ReadBool(const QString &section, const QString &key, bool def);          // integer, non-zero true
    QStringList ReadSection(const QString &section);                              // key names
    bool SectionExists(const QString &section);

    // Writes throw TIniWriteError when the file cannot be replaced.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint64 value);
    void WriteFloat(const QString &section, const QString &key, double value);   // locale separator, 15 digits
    void WriteBool(const QString &section, const QString &key, bool value);      // "1" / "0"
    void EraseSection(const QString &section);

    // With auto-flush off, writes only change the document in memory until
    // Flush() (the client store coalesces its writes this way).
    void SetAutoFlush(bool on);
    bool IsDirty() const;
    void Flush();               // throws TIniWriteError; a no-op when nothing changed
    bool ReloadIfChanged();     // true when the file changed on disk and was re-read
    void DeleteFile();          // removes the file and empties the document

    TIniDocument &Document();   // the parsed text, for bulk work

private:
    struct TData;
    std::unique_ptr<TData> D;
};

// Text of a float as the hub writes it: general notation, up to 15
// significant digits, no trailing zeros, the user's locale decimal separator.
QString FloatToText(double value);
// Reads a float written with "." or "," as the decimal separator.
bool TextToFloat(const QString &text, double *value);
