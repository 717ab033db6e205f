/*
 * Tests SplitCommand, which splits a command template into the program to start and its parameters
 * with the argument put in; ExpandEnvText, which replaces %name% references; and
 * FindInSystemFolders. The TFakeEnvironment holds the variables and gives two temporary
 * directories as the system and Windows folders. initTestCase fills those directories with empty
 * program files and one directory named like a program. Splits covers placeholders, quoting,
 * expansion and bare-name lookup. Expands and the length test fix how ExpandEnvText treats unknown
 * names, stray % signs and overlong results.
 */
#include "desktop/splitcommand.h"
#include "fakeenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// Most rows share this argument, and the expected parameters contain it verbatim, so no escaping
// is applied to "?" or "=".
const QString Url = u"http://example.test/page?a=1"_s;

// Creates an empty file. A failing QVERIFY here returns only from Touch, not from the test that
// called it.
void Touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class TSplitCommandTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FSystem;
    QTemporaryDir FWindows;
    // Filled once in initTestCase and shared by every data row and by Expands.
    TFakeEnvironment FEnv;

  private slots:
    void initTestCase()
    {
        QVERIFY(FSystem.isValid() && FWindows.isValid());
        FEnv.System = FSystem.path();
        FEnv.Windows = FWindows.path();
        FEnv.Set(u"ProgramFiles"_s, u"C:\\Program Files"_s);
        FEnv.Set(u"windir"_s, u"C:\\Windows"_s);
        // rundll32.exe and both.exe go in the system folder, and both.exe and winonly.exe in the
        // Windows folder, which sets up the lookup-order rows.
        Touch(FSystem.filePath(u"rundll32.exe"_s));
        Touch(FSystem.filePath(u"both.exe"_s));
        Touch(FWindows.filePath(u"both.exe"_s));
        Touch(FWindows.filePath(u"winonly.exe"_s));
        // A directory named folder.exe shows that only files count as programs.
        QVERIFY(QDir(FSystem.path()).mkdir(u"folder.exe"_s));
    }

    void Splits_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("parameters");

        // The program is the text inside the first quotes. The rest, with %1 replaced in place and
        // its quotes kept, becomes the parameters.
        QTest::newRow("quoted path with blanks, two options, quoted %1")
            << u"\"C:\\Program Files\\Web Browser\\browser.exe\" -a -b \"%1\""_s << Url
            << u"C:\\Program Files\\Web Browser\\browser.exe"_s << u"-a -b \"%1\""_s.replace(u"%1"_s, Url);
        QTest::newRow("plain path, bare %1")
            << u"C:\\Web\\browser.exe %1"_s << Url << u"C:\\Web\\browser.exe"_s << Url;
        QTest::newRow("quoted path alone: bare argument")
            << u"\"C:\\Program Files\\browser.exe\""_s << Url << u"C:\\Program Files\\browser.exe"_s << Url;
        QTest::newRow("path alone ending in .exe")
            << u"C:\\Web\\browser.exe"_s << Url << u"C:\\Web\\browser.exe"_s << Url;
        // With no placeholder, the argument is appended after a blank and wrapped in quotes.
        QTest::newRow("option without placeholder: argument appended in quotes")
            << u"\"C:\\Web\\browser.exe\" -nohome"_s << Url << u"C:\\Web\\browser.exe"_s
            << u"-nohome \""_s + Url + u"\""_s;
        // Quotes inside an appended argument are doubled: a"b becomes "a""b".
        QTest::newRow("appended argument has its quotes doubled")
            << u"\"C:\\Web\\browser.exe\" -nohome"_s << u"a\"b"_s << u"C:\\Web\\browser.exe"_s
            << u"-nohome \"a\"\"b\""_s;
        QTest::newRow("quoted %1 then %*: the %* goes")
            << u"\"C:\\Web\\browser.exe\" \"%1\" %*"_s << Url << u"C:\\Web\\browser.exe"_s
            << u"\""_s + Url + u"\""_s;
        // The blank before the removed placeholder stays.
        QTest::newRow("further quoted placeholder goes with its quotes")
            << u"\"C:\\Web\\browser.exe\" \"%1\" \"%2\" -x"_s << Url << u"C:\\Web\\browser.exe"_s
            << u"\""_s + Url + u"\"  -x"_s;
        // Any %letter placeholder, here %L, takes the argument when it stands bare.
        QTest::newRow("bare placeholder between options")
            << u"C:\\Web\\browser.exe -url %L -new"_s << Url << u"C:\\Web\\browser.exe"_s
            << u"-url "_s + Url + u" -new"_s;
        QTest::newRow("upper-case .EXE")
            << u"C:\\WEB\\BROWSER.EXE %1"_s << Url << u"C:\\WEB\\BROWSER.EXE"_s << Url;
        // Expansion happens before splitting, so the unquoted path gets a blank from
        // %ProgramFiles% and still ends at .exe.
        QTest::newRow("environment reference expanded first")
            << u"%ProgramFiles%\\Web\\browser.exe -url \"%1\""_s << Url
            << u"C:\\Program Files\\Web\\browser.exe"_s << u"-url \""_s + Url + u"\""_s;
        // Percent signs inside the argument, such as %20, are not taken as placeholders or
        // references.
        QTest::newRow("argument with | and % stays whole")
            << u"\"C:\\Web\\browser.exe\" \"%1\" %*"_s << u"http://h/?q=a|b%20c|d"_s
            << u"C:\\Web\\browser.exe"_s << u"\"http://h/?q=a|b%20c|d\""_s;

        // A bare program name is looked up in the system folder, then the Windows folder.
        QTest::newRow("bare name found in the system folder")
            << u"rundll32.exe url.dll,FileProtocolHandler %1"_s << Url
            << QDir(FSystem.path()).filePath(u"rundll32.exe"_s) << u"url.dll,FileProtocolHandler "_s + Url;
        QTest::newRow("bare name in both: system folder wins")
            << u"both.exe %1"_s << Url << QDir(FSystem.path()).filePath(u"both.exe"_s) << Url;
        QTest::newRow("bare name only in the Windows folder")
            << u"winonly.exe %1"_s << Url << QDir(FWindows.path()).filePath(u"winonly.exe"_s) << Url;
        // When the bare name is found in neither folder, Program is empty but the parameters are
        // still built.
        QTest::newRow("bare name nowhere: no program")
            << u"nowhere.exe -x %1"_s << Url << QString() << u"-x "_s + Url;
        // folder.exe exists only as a directory, so no program is found.
        QTest::newRow("a folder is not a program") << u"folder.exe %1"_s << Url << QString() << Url;

        // Nothing to start.
        QTest::newRow("no .exe") << u"\"C:\\Web\\browser\" %1"_s << Url << QString() << QString();
        QTest::newRow(".exe followed by another character")
            << u"C:\\Web\\app.executor %1"_s << Url << QString() << QString();
        // Only the first .exe is considered. Here it is followed by "." so there is no program,
        // even though b.exe ends properly.
        QTest::newRow("first .exe counts") << u"C:\\x.exe.d\\b.exe %1"_s << Url << QString() << QString();
        QTest::newRow("empty command") << QString() << Url << QString() << QString();
        // When the command has no .exe, an argument that ends in .exe, in any case, becomes the
        // program and the parameters are left empty.
        QTest::newRow("no .exe, argument is a program")
            << u"notepad %1"_s << u"C:\\Tools\\Setup.EXE"_s << u"C:\\Tools\\Setup.EXE"_s << QString();
        // An argument with .exe only partway through its path is not a program.
        QTest::newRow("no .exe, argument .exe only in a folder name")
            << u"notepad %1"_s << u"C:\\a.exe\\readme"_s << QString() << QString();
    }
    void Splits()
    {
        QFETCH(QString, command);
        QFETCH(QString, argument);
        QFETCH(QString, program);
        QFETCH(QString, parameters);
        // FEnv is passed so lookups use the temporary folders and expansions use the variables set
        // above.
        const TSplitCommand split = SplitCommand(command, argument, FEnv);
        QCOMPARE(split.Program, program);
        QCOMPARE(split.Parameters, parameters);
    }

    void Expands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("reference") << u"%windir%\\system32"_s << u"C:\\Windows\\system32"_s;
        QTest::newRow("names without case") << u"%WINDIR%"_s << u"C:\\Windows"_s;
        QTest::newRow("two references") << u"%windir%;%ProgramFiles%"_s << u"C:\\Windows;C:\\Program Files"_s;
        QTest::newRow("unset stays") << u"%nothere%\\x"_s << u"%nothere%\\x"_s;
        // After an unknown name, its closing % is reused as the opening of the next reference:
        // "%nothere" stays and %windir% expands.
        QTest::newRow("closing % opens the next") << u"%nothere%windir%"_s << u"%nothereC:\\Windows"_s;
        // An empty name between two % signs, and a % with no closing partner, are left as written.
        QTest::newRow("double %") << u"100%% %1"_s << u"100%% %1"_s;
        QTest::newRow("lone %") << u"50% off"_s << u"50% off"_s;
        // The expanded result is trimmed of blanks and tabs.
        QTest::newRow("trimmed") << u"  %windir% \t"_s << u"C:\\Windows"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void Expands()
    {
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandEnvText(text, FEnv), expanded);
    }

    void TooLongExpansionLeavesTextUnchanged()
    {
        TFakeEnvironment env;
        env.Set(u"big"_s, QString(1000, u'x'));
        // The leading blank counts: the expansion is measured before trimming.
        const int fill = MaxExpandedText - 1 - 1001;
        const QString fits = u" %big%"_s + QString(fill, u'y'); // expands to 1023 characters
        // The leading blank is trimmed only after the length check passes.
        QCOMPARE(ExpandEnvText(fits, env), QString(1000, u'x') + QString(fill, u'y'));
        const QString tooLong = u" %big%"_s + QString(fill + 1, u'y'); // expands to 1024 characters
        QCOMPARE(ExpandEnvText(tooLong, env), tooLong);
    }

    void FindInSystemFoldersWithoutFolders()
    {
        TFakeEnvironment env; // neither folder known
        // With neither folder known, the lookup gives an empty string.
        QCOMPARE(FindInSystemFolders(u"rundll32.exe"_s, env), QString());
        // An empty name finds nothing, even when both folders are known.
        QCOMPARE(FindInSystemFolders(QString(), FEnv), QString());
    }
};

QTEST_GUILESS_MAIN(TSplitCommandTest)
#include "tst_splitcommand.moc"
