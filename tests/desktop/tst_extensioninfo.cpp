/*
 * Tests how GetShellOpenCommand and GetAssociation find an extension's open command, using the
 * in-memory fake registry instead of the system one. The cases show GetShellOpenCommand picking
 * the shell key's default verb, otherwise open, otherwise opennew, and reading that verb's command
 * default. GetAssociation tries up to four class names in a fixed order and uses the first one
 * that gives a command. The cases mark an extension Known when the user's FileExts key or the
 * extension's classes key is present, even if no command comes out of either.
 */
#include "desktop/extensioninfo.h"
#include "fakeregistry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// The extension is appended to this per-user path to reach its FileExts key.
const QString UserExts = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\"_s;
constexpr auto HKCU = TRegistryRoot::CurrentUser;
constexpr auto HKCR = TRegistryRoot::ClassesRoot;
} // namespace

class TExtensionInfoTest : public QObject
{
    Q_OBJECT

  private slots:
    void ShellOpenCommandVerb()
    {
        TFakeRegistry reg;
        // Each step adds one more key, showing which missing piece still leaves the command empty.
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), QString()); // no class key

        reg.AddKey(HKCR, u"htmlfile"_s);
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), QString()); // no shell subkey

        reg.AddKey(HKCR, u"htmlfile\\shell\\print"_s);
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), QString()); // no default verb, no open, no opennew

        reg.AddOpenCommand(u"htmlfile"_s, u"opennew"_s, u"new.exe %1"_s);
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), u"new.exe %1"_s);

        reg.AddOpenCommand(u"htmlfile"_s, u"open"_s, u"open.exe %1"_s); // "open" before "opennew"
        // An upper-case class name still matches, because the fake compares keys lowercased.
        QCOMPARE(GetShellOpenCommand(reg, u"HTMLFILE"_s), u"open.exe %1"_s);

        reg.AddOpenCommand(u"htmlfile"_s, u"print"_s, u"print.exe %1"_s);
        reg.SetDefault(HKCR, u"htmlfile\\shell"_s, u"print"_s); // the default verb wins
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), u"print.exe %1"_s);

        // A default verb without a command key gives an empty result instead of falling back to
        // open or opennew.
        reg.SetDefault(HKCR, u"htmlfile\\shell"_s, u"edit"_s); // named verb without a command key
        reg.AddKey(HKCR, u"htmlfile\\shell\\edit"_s);
        QCOMPARE(GetShellOpenCommand(reg, u"htmlfile"_s), QString());
    }

    void UnknownExtension()
    {
        TFakeRegistry reg;
        reg.AddOpenCommand(u"htmlfile"_s, u"open"_s, u"x.exe"_s);
        const TAssociation a = GetAssociation(reg, u".htm"_s);
        QVERIFY(!a.Known);
        QVERIFY(a.Command.isEmpty());
        // An empty extension is not known.
        QVERIFY(!GetAssociation(reg, QString()).Known);
    }

    void KnownWithoutCommand()
    {
        TFakeRegistry reg;
        reg.AddKey(HKCU, UserExts + u".htm"_s); // known to the user, nothing usable
        TAssociation a = GetAssociation(reg, u".htm"_s);
        QVERIFY(a.Known);
        QVERIFY(a.Command.isEmpty());

        TFakeRegistry classes;
        classes.SetDefault(HKCR, u".htm"_s, u"missingclass"_s);
        a = GetAssociation(classes, u".htm"_s);
        QVERIFY(a.Known);
        QVERIFY(a.Command.isEmpty());
    }

    // The first non-empty of: user Application, user ProgID, file type, perceived type.
    void CandidateOrder_data()
    {
        // Bit 0 stands for Application, bit 1 for ProgID, bit 2 for the .htm default (the file
        // type), and bit 3 for PerceivedType. For example, 0xA sets ProgID and PerceivedType, so
        // ProgID wins.
        QTest::addColumn<int>("present"); // bit mask of the four sources set up
        QTest::addColumn<QString>("command");
        QTest::newRow("all four: Application wins") << 0xF << u"app.exe %1"_s;
        QTest::newRow("ProgID before the classes") << 0xE << u"prog.exe %1"_s;
        QTest::newRow("file type before perceived") << 0xC << u"type.exe %1"_s;
        QTest::newRow("perceived type alone") << 0x8 << u"perceived.exe %1"_s;
        QTest::newRow("Application alone") << 0x1 << u"app.exe %1"_s;
        QTest::newRow("ProgID and perceived") << 0xA << u"prog.exe %1"_s;
    }
    void CandidateOrder()
    {
        QFETCH(int, present);
        QFETCH(QString, command);
        TFakeRegistry reg;
        // Every class has a command; only the values pointing at them vary.
        reg.AddOpenCommand(u"Applications\\browser.exe"_s, u"open"_s, u"app.exe %1"_s);
        reg.AddOpenCommand(u"BrowserHTML"_s, u"open"_s, u"prog.exe %1"_s);
        reg.AddOpenCommand(u"htmlfile"_s, u"open"_s, u"type.exe %1"_s);
        reg.AddOpenCommand(u"SystemFileAssociations\\text"_s, u"open"_s, u"perceived.exe %1"_s);
        if (present & 1)
            reg.SetValue(HKCU, UserExts + u".htm"_s, u"Application"_s, u"browser.exe"_s);
        if (present & 2)
            reg.SetValue(HKCU, UserExts + u".htm"_s, u"ProgID"_s, u"BrowserHTML"_s);
        if (present & 4)
            reg.SetDefault(HKCR, u".htm"_s, u"htmlfile"_s);
        if (present & 8)
            reg.SetValue(HKCR, u".htm"_s, u"PerceivedType"_s, u"text"_s);
        const TAssociation a = GetAssociation(reg, u".htm"_s);
        QVERIFY(a.Known);
        QCOMPARE(a.Command, command);
    }

    void EmptyCandidateFallsThrough()
    {
        TFakeRegistry reg;
        // The user's Application names a class without a command: the file type is used.
        reg.SetValue(HKCU, UserExts + u".htm"_s, u"Application"_s, u"gone.exe"_s);
        // The shell key exists but has no verbs, so this candidate gives no command and the file
        // type is tried next.
        reg.AddKey(HKCR, u"Applications\\gone.exe\\shell"_s);
        reg.SetDefault(HKCR, u".htm"_s, u"htmlfile"_s);
        reg.AddOpenCommand(u"htmlfile"_s, u"open"_s, u"type.exe %1"_s);
        QCOMPARE(GetAssociation(reg, u".htm"_s).Command, u"type.exe %1"_s);
    }
};

QTEST_GUILESS_MAIN(TExtensionInfoTest)
#include "tst_extensioninfo.moc"
