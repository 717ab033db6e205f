/*
 * Exercises TIniFile against real files in one temporary folder: writes are checked byte for byte
 * on disk, reads of missing or hand-edited files fall back to defaults or pick up the edit, and
 * refused writes throw TIniWriteError while keeping the pending value. It also pins down the text
 * rules behind ReadInteger, ReadInt64, ReadBool, FloatToText and TextToFloat. init and cleanup
 * bracket every test function, so each one starts with the C locale and an empty folder.
 * Data-driven tests pair a _data slot that adds rows with a slot that fetches the columns.
 */
#include "storage/inifile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

// INI files on disk: atomic replacement, refused writes, hand edits, values.
class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void WriteCreatesAndReplacesFile();
    void MissingFileReadsAsDefaults();
    void RefusedWrite_data();
    void RefusedWrite();
    void FailedWriteKeepsOldFileAndPendingValue();
    void HandEditBetweenOperationsIsPickedUp();
    void DeferredFlush();
    void DeleteFile();
    void ReadInteger_data();
    void ReadInteger();
    void FloatText_data();
    void FloatText();
    void TextToFloatRules_data();
    void TextToFloatRules();
    void FloatSurvivesLocaleChange_data();
    void FloatSurvivesLocaleChange();

private:
    // Lives as long as the test object; cleanup empties it between test functions, but the folder
    // itself stays.
    QTemporaryDir FDir;
    // Only builds the name inside FDir; nothing is created on disk.
    QString Path(const QString &name) const { return FDir.filePath(name); }
};

// An unreadable or absent file yields the marker text instead of empty bytes, so comparing against
// expected contents fails visibly.
static QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed check here returns from this helper only; QTest still records the failure against the
// running test.
static void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs before every test function, so a locale left by an earlier test cannot change how floats
// are written.
void TstIniFile::init()
{
    QVERIFY(FDir.isValid());
    QLocale::setDefault(QLocale::c());
}

// Gives owner permissions back before removing, because RefusedWrite leaves a folder without write
// permission that could not be emptied otherwise; Hidden also catches dot-named temporary files.
void TstIniFile::cleanup()
{
    QLocale::setDefault(QLocale::c());
    const QDir dir(FDir.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    }
}

// Every Write call flushes at once, because auto flush is on by default. Sections come out in
// first-write order with keys in write order, a blank line between sections, and true stored as 1.
void TstIniFile::WriteCreatesAndReplacesFile()
{
    const QString path = Path(u"clients.ini"_s);
    {
        TIniFile ini(path);
        QCOMPARE(ini.FileName(), path);
        ini.WriteString(u"Client1"_s, u"Name"_s, u"alpha"_s);
        ini.WriteInteger(u"Client1"_s, u"PaketSize"_s, 512);
        ini.WriteBool(u"Memory"_s, u"Monitor"_s, true);
        QVERIFY(!ini.IsDirty());
    }
    // Read after the inner scope has destroyed the writer, so the bytes come from disk alone.
    QCOMPARE(Contents(path), QByteArray("[Client1]\nName=alpha\nPaketSize=512\n\n[Memory]\nMonitor=1\n"));
    // Each write replaces the file and leaves no temporary file behind.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"clients.ini"_s}));

    TIniFile again(path);
    // Lower-case section and key names still find the value, so lookups ignore case.
    QCOMPARE(again.ReadString(u"client1"_s, u"name"_s, QString()), u"alpha"_s);
    QCOMPARE(again.ReadInteger(u"Client1"_s, u"PaketSize"_s, -1), 512);
    QVERIFY(again.ReadBool(u"Memory"_s, u"Monitor"_s, false));
    QVERIFY(again.SectionExists(u"Client1"_s));
    // Key names come back in file order with their stored case.
    QCOMPARE(again.ReadSection(u"Client1"_s), QStringList({u"Name"_s, u"PaketSize"_s}));
    // Erasing flushes too; the remaining section becomes the first one and gets no leading blank
    // line.
    again.EraseSection(u"Client1"_s);
    QCOMPARE(Contents(path), QByteArray("[Memory]\nMonitor=1\n"));
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"clients.ini"_s}));
}

// No read and no erase creates the file; each read returns the default it was given.
void TstIniFile::MissingFileReadsAsDefaults()
{
    const QString path = Path(u"monitor.ini"_s);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString(u"Disk"_s, u"Monitor"_s, u"d"_s), u"d"_s);
    QCOMPARE(ini.ReadInteger(u"Disk"_s, u"Medium"_s, 70), 70);
    QCOMPARE(ini.ReadFloat(u"Client1"_s, u"LastSeen"_s, 1.5), 1.5);
    QVERIFY(!ini.SectionExists(u"Disk"_s));
    QVERIFY(ini.ReadSection(u"Disk"_s).isEmpty());
    QVERIFY(!QFile::exists(path));
    // Erasing in a missing file creates nothing.
    ini.EraseSection(u"Disk"_s);
    QVERIFY(!QFile::exists(path));
}

// Three ways a file cannot be written at that path: a folder stands there, the parent is a regular
// file, or the parent folder refuses writes.
void TstIniFile::RefusedWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("target is a folder") << u"folder"_s;
    QTest::newRow("parent is a file") << u"parent file"_s;
    QTest::newRow("read-only folder") << u"read-only"_s;
}

void TstIniFile::RefusedWrite()
{
    QFETCH(QString, kind);
    QString path;
    // The folder has content, so a file cannot replace it.
    if (kind == u"folder"_s) {
        path = Path(u"zevoro.ini"_s);
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
    } else if (kind == u"parent file"_s) {
        Put(Path(u"data"_s), "not a folder");
        path = Path(u"data/zevoro.ini"_s);
    } else {
        // The old file exists, but the folder is read-only, so nothing new can be created beside
        // it.
        const QString folder = Path(u"locked"_s);
        QVERIFY(QDir().mkpath(folder));
        path = folder + u"/zevoro.ini"_s;
        Put(path, "[Configuration]\nPort=6000\n");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        Put(folder + u"/probe"_s, "x"); // fails unless the user ignores permissions
        if (QFile::exists(folder + u"/probe"_s))
            QSKIP("this user can write into a read-only folder");
    }

    // The write must throw, and the error carries the path, the message and the same text as UTF-8
    // through what().
    TIniFile ini(path);
    try {
        ini.WriteString(u"Configuration"_s, u"Port"_s, u"7000"_s);
        QFAIL("the write was not refused");
    } catch (const TIniWriteError &error) {
        QCOMPARE(error.Path(), path);
        QCOMPARE(error.Message(), u"Unable to write to "_s + path);
        QCOMPARE(QString::fromUtf8(error.what()), u"Unable to write to "_s + path);
    }
    // After the throw the value stays in the document and it is still marked dirty.
    QVERIFY(ini.IsDirty());
    // Only this case has an existing file whose old bytes can be checked.
    if (kind == u"read-only"_s)
        QCOMPARE(Contents(path), QByteArray("[Configuration]\nPort=6000\n"));
    // No temporary file is left anywhere.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).filter(u"tmp"_s), QStringList());
    // In the parent-file case the parent path is a regular file, so there is no folder to list.
    if (kind != u"parent file"_s) {
        const QString folder = QFileInfo(path).absolutePath();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(u"tmp"_s), QStringList());
    }
}

// The old file is 35 bytes and the rewritten one with beta would be 34, both above the 16-byte
// limit set below, so writing the replacement fails partway.
void TstIniFile::FailedWriteKeepsOldFileAndPendingValue()
{
    // A file size limit refuses the write even for root.
    const QString path = Path(u"clients.ini"_s);
    const QByteArray old = "[Client1]\nName=alpha\nPaketSize=512\n";
    Put(path, old);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString(u"Client1"_s, u"Name"_s, QString()), u"alpha"_s);

    rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit is lowered, so an unprivileged process can raise it back to the saved
    // value.
    tight.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool refused = false;
    try {
        ini.WriteString(u"Client1"_s, u"Name"_s, u"beta"_s);
    } catch (const TIniWriteError &) {
        refused = true;
    }
    // Restored before any check, because a failed QVERIFY returns at once and would leave the
    // limit and the signal setting in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(refused);
    QCOMPARE(Contents(path), old);
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"clients.ini"_s}));
    // The document kept the new value; the next write carries both.
    QVERIFY(ini.IsDirty());
    QCOMPARE(ini.ReadString(u"Client1"_s, u"Name"_s, QString()), u"beta"_s);
    // The next successful flush writes the whole document, so the earlier refused Name=beta lands
    // together with the new PaketSize.
    ini.WriteInteger(u"Client1"_s, u"PaketSize"_s, 600);
    QVERIFY(!ini.IsDirty());
    QCOMPARE(Contents(path), QByteArray("[Client1]\nName=beta\nPaketSize=600\n"));
}

// Each operation rereads the file when it changed on disk; a write then keeps the hand-written
// comment and key order and appends the new key at the end of its section.
void TstIniFile::HandEditBetweenOperationsIsPickedUp()
{
    const QString path = Path(u"monitor.ini"_s);
    TIniFile ini(path);
    ini.WriteInteger(u"Disk"_s, u"Medium"_s, 70);
    QCOMPARE(ini.ReadInteger(u"Disk"_s, u"Medium"_s, 0), 70);

    Put(path, "; edited by hand\n[Disk]\nMedium=65\nHigh=95\n");
    QCOMPARE(ini.ReadInteger(u"Disk"_s, u"Medium"_s, 0), 65);
    ini.WriteInteger(u"Disk"_s, u"Monitor"_s, 1);
    QCOMPARE(Contents(path), QByteArray("; edited by hand\n[Disk]\nMedium=65\nHigh=95\nMonitor=1\n"));

    // A file removed by hand reads as empty, and the next write creates it.
    QVERIFY(QFile::remove(path));
    // Once the file is gone the document reads as empty, so the later write holds only High, not
    // the earlier Medium or Monitor.
    QCOMPARE(ini.ReadInteger(u"Disk"_s, u"High"_s, 90), 90);
    ini.WriteInteger(u"Disk"_s, u"High"_s, 80);
    QCOMPARE(Contents(path), QByteArray("[Disk]\nHigh=80\n"));

    // Returns false while the disk matches what was last read or written, and true once the bytes
    // change; Document() then shows the new value as text.
    QVERIFY(!ini.ReloadIfChanged());
    Put(path, "[Disk]\nHigh=85\n");
    QVERIFY(ini.ReloadIfChanged());
    QCOMPARE(ini.Document().ReadString(u"Disk"_s, u"High"_s, QString()), u"85"_s);
}

// With auto flush off, writes stay in memory until Flush. Changes made through Document() directly
// are also marked dirty and go out in the same flush.
void TstIniFile::DeferredFlush()
{
    const QString path = Path(u"clients.ini"_s);
    TIniFile ini(path);
    ini.SetAutoFlush(false);
    ini.WriteString(u"Client1"_s, u"Name"_s, u"a"_s);
    ini.Document().WriteString(u"Client2"_s, u"Name"_s, u"b"_s);
    QVERIFY(ini.IsDirty());
    QVERIFY(!QFile::exists(path));
    ini.Flush();
    QVERIFY(!ini.IsDirty());
    QCOMPARE(Contents(path), QByteArray("[Client1]\nName=a\n\n[Client2]\nName=b\n"));

    // A change on disk does not throw away writes not yet flushed.
    ini.WriteString(u"Client1"_s, u"Name"_s, u"c"_s);
    Put(path, "[Other]\nk=v\n");
    QVERIFY(!ini.ReloadIfChanged());
    ini.Flush();
    QCOMPARE(Contents(path), QByteArray("[Client1]\nName=c\n\n[Client2]\nName=b\n"));
    ini.Flush(); // nothing changed: no write
    // The listing shows that the second flush left no extra file beside the target.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"clients.ini"_s}));
}

// DeleteFile removes the file and empties the document; a second call with no file present throws
// nothing, and a later write recreates the file with only the new value.
void TstIniFile::DeleteFile()
{
    const QString path = Path(u"clients.ini"_s);
    TIniFile ini(path);
    ini.WriteString(u"Client1"_s, u"Name"_s, u"a"_s);
    QVERIFY(QFile::exists(path));
    ini.DeleteFile();
    QVERIFY(!QFile::exists(path));
    QVERIFY(!ini.SectionExists(u"Client1"_s));
    ini.DeleteFile(); // no file: nothing to do
    ini.WriteString(u"Client1"_s, u"Name"_s, u"b"_s);
    QCOMPARE(Contents(path), QByteArray("[Client1]\nName=b\n"));
}

// Blanks around the value and surrounding double quotes are dropped and one sign is allowed;
// anything else that is not plain decimal digits gives the default. ReadBool is true for a
// non-zero integer and false for zero.
void TstIniFile::ReadInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("asInt");   // ReadInteger with default -1
    QTest::addColumn<qint64>("asInt64"); // ReadInt64 with default -1
    QTest::addColumn<bool>("asBool");    // ReadBool with default false
    QTest::newRow("plain") << QByteArray("42") << qint64(42) << qint64(42) << true;
    QTest::newRow("blanks") << QByteArray("  42 ") << qint64(42) << qint64(42) << true;
    QTest::newRow("quoted") << QByteArray("\"7\"") << qint64(7) << qint64(7) << true;
    QTest::newRow("plus") << QByteArray("+7") << qint64(7) << qint64(7) << true;
    QTest::newRow("minus") << QByteArray("-1") << qint64(-1) << qint64(-1) << true;
    QTest::newRow("zero") << QByteArray("0") << qint64(0) << qint64(0) << false;
    QTest::newRow("minus zero") << QByteArray("-0") << qint64(0) << qint64(0) << false;
    QTest::newRow("empty") << QByteArray("") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("sign alone") << QByteArray("-") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("junk") << QByteArray("yes") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("trailing junk") << QByteArray("12a") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("inner blank") << QByteArray("1 2") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("hex") << QByteArray("0x10") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("fraction") << QByteArray("1.5") << qint64(-1) << qint64(-1) << false;
    // One past INT_MAX: ReadInteger falls back to -1, ReadInt64 reads it, and ReadBool does not
    // count it as non-zero.
    QTest::newRow("beyond int") << QByteArray("2147483648") << qint64(-1) << qint64(2147483648LL) << false;
    QTest::newRow("int minimum") << QByteArray("-2147483648") << qint64(INT_MIN) << qint64(INT_MIN) << true;
    QTest::newRow("int64 maximum") << QByteArray("9223372036854775807") << qint64(-1)
                                   << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("int64 minimum") << QByteArray("-9223372036854775808") << qint64(-1)
                                   << std::numeric_limits<qint64>::min() << false;
    // One past the int64 maximum, so both integer reads fall back.
    QTest::newRow("beyond int64") << QByteArray("9223372036854775808") << qint64(-1) << qint64(-1) << false;
    QTest::newRow("far beyond") << QByteArray("99999999999999999999999") << qint64(-1) << qint64(-1) << false;
}

void TstIniFile::ReadInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, asInt);
    QFETCH(qint64, asInt64);
    QFETCH(bool, asBool);
    const QString path = Path(u"zevoro.ini"_s);
    Put(path, "[S]\nk=" + text + "\n");
    TIniFile ini(path);
    // The cast lets one qint64 column serve both the int and the int64 result.
    QCOMPARE(qint64(ini.ReadInteger(u"S"_s, u"k"_s, -1)), asInt);
    QCOMPARE(ini.ReadInt64(u"S"_s, u"k"_s, -1), asInt64);
    // A value that is no integer gives the default: true here, so the
    // outcome of an integer value shows, and a default of false for the rest.
    QCOMPARE(ini.ReadBool(u"S"_s, u"k"_s, false), asBool);
    if (asInt == -1 && asInt64 == -1)
        QVERIFY(ini.ReadBool(u"S"_s, u"k"_s, true));
}

// At most 15 significant digits, no trailing zeros and an exponent written as e+20, with the
// decimal separator of the default locale. Example: 46008.123456789012345 keeps 46008.1234567890,
// then the trailing zero is dropped, giving 46008.123456789.
void TstIniFile::FloatText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("german");
    QTest::newRow("day count") << 42005.4313657407 << u"42005.4313657407"_s << u"42005,4313657407"_s;
    QTest::newRow("15 digits") << 46008.123456789012345 << u"46008.123456789"_s << u"46008,123456789"_s;
    QTest::newRow("whole") << 45000.0 << u"45000"_s << u"45000"_s;
    QTest::newRow("half") << 0.5 << u"0.5"_s << u"0,5"_s;
    QTest::newRow("negative") << -2.25 << u"-2.25"_s << u"-2,25"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s << u"0"_s;
    QTest::newRow("large") << 1e20 << u"1e+20"_s << u"1e+20"_s;
}

// The German locale is set second; cleanup restores C for the next row.
void TstIniFile::FloatText()
{
    QFETCH(double, value);
    QFETCH(QString, c);
    QFETCH(QString, german);
    QCOMPARE(FloatToText(value), c);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FloatToText(value), german);
}

// Either a point or a comma is accepted as separator, but not both in one text. Blanks are
// trimmed, one sign is allowed and the exponent may be upper or lower case. NaN, infinity,
// overflow and non-ASCII digits are refused.
void TstIniFile::TextToFloatRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << u"1.5"_s << true << 1.5;
    QTest::newRow("comma") << u"1,5"_s << true << 1.5;
    QTest::newRow("blanks") << u" 2 "_s << true << 2.0;
    QTest::newRow("plus") << u"+3.25"_s << true << 3.25;
    QTest::newRow("minus") << u"-3,25"_s << true << -3.25;
    QTest::newRow("exponent") << u"1e+20"_s << true << 1e20;
    QTest::newRow("capital exponent") << u"2.5E-3"_s << true << 2.5e-3;
    QTest::newRow("two separators") << u"1,234.5"_s << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("junk") << u"now"_s << false << 0.0;
    QTest::newRow("trailing junk") << u"1.5x"_s << false << 0.0;
    QTest::newRow("two signs") << u"+-1"_s << false << 0.0;
    QTest::newRow("not a number") << u"nan"_s << false << 0.0;
    QTest::newRow("infinity") << u"-inf"_s << false << 0.0;
    QTest::newRow("overflow") << u"1e999"_s << false << 0.0;
    QTest::newRow("non-ASCII digit") << u"\u0661.5"_s << false << 0.0;
}

void TstIniFile::TextToFloatRules()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // Starting at -7 shows that a refused text leaves the output untouched.
    double read = -7;
    QCOMPARE(TextToFloat(text, &read), ok);
    QCOMPARE(read, ok ? value : -7.0);
}

// The stored text uses the writer's separator, and the reader under the other locale must still
// get the exact value back.
void TstIniFile::FloatSurvivesLocaleChange_data()
{
    QTest::addColumn<QLocale>("writer");
    QTest::addColumn<QLocale>("reader");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("German then C") << QLocale(QLocale::German, QLocale::Germany) << QLocale::c()
                                   << QByteArray("LastSeen=42005,4313657407");
    QTest::newRow("C then German") << QLocale::c() << QLocale(QLocale::German, QLocale::Germany)
                                   << QByteArray("LastSeen=42005.4313657407");
}

void TstIniFile::FloatSurvivesLocaleChange()
{
    QFETCH(QLocale, writer);
    QFETCH(QLocale, reader);
    QFETCH(QByteArray, stored);
    const QString path = Path(u"clients.ini"_s);
    QLocale::setDefault(writer);
    // A temporary object writes and flushes at once, then is destroyed at the end of the
    // statement.
    TIniFile(path).WriteFloat(u"Client1"_s, u"LastSeen"_s, 42005.4313657407);
    QVERIFY(Contents(path).contains(stored));
    QLocale::setDefault(reader);
    // Exact equality holds because the literal has 15 significant digits, so the stored text
    // parses to the same double.
    QCOMPARE(TIniFile(path).ReadFloat(u"Client1"_s, u"LastSeen"_s, -1), 42005.4313657407);
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
