/*
 * Tests the two layers that put a program path into a desktop entry's Exec key. QuoteExecArgument
 * and SplitExecArguments handle the command-line quoting. EscapeDesktopString and
 * UnescapeDesktopString handle the string escaping of the file. RoundTrips applies the layers in
 * writing order, undoes them in reverse, and expects the path and /autorun back.
 */
#include "desktop/desktopexec.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TDesktopExecTest : public QObject
{
    Q_OBJECT

  private slots:
    void Quotes_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"/usr/bin/zevoro"_s << u"\"/usr/bin/zevoro\""_s;
        QTest::newRow("blanks") << u"/opt/my hub/zevoro"_s << u"\"/opt/my hub/zevoro\""_s;
        // A double quote, backtick, dollar sign or backslash inside the quotes each gets a
        // backslash in front.
        QTest::newRow("four reserved") << u"a\"b`c$d\\e"_s << u"\"a\\\"b\\`c\\$d\\\\e\""_s;
        // A single percent sign is written as %%, and splitting turns %% back into one.
        QTest::newRow("percent doubled") << u"/opt/100%/zevoro"_s << u"\"/opt/100%%/zevoro\""_s;
        QTest::newRow("empty") << QString() << u"\"\""_s;
    }
    void Quotes()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteExecArgument(argument), quoted);
    }

    void StringEscapes()
    {
        // The backslash of the quoting layer is escaped once more in the file.
        QCOMPARE(EscapeDesktopString(u"\"a\\\"b\" /autorun"_s), u"\"a\\\\\"b\" /autorun"_s);
        // A leading blank becomes \s, and tab, line feed and carriage return become \t, \n and \r,
        // so the value stays on one line.
        QCOMPARE(EscapeDesktopString(u" x\ty\nz\r"_s), u"\\sx\\ty\\nz\\r"_s);
        QCOMPARE(UnescapeDesktopString(u"\\sx\\ty\\nz\\r\\\\"_s), u" x\ty\nz\r\\"_s);
        QCOMPARE(UnescapeDesktopString(u"a\\qb\\"_s), u"a\\qb\\"_s); // unknown escapes stay
    }

    void Splits_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("bare words") << u"zevoro  /autorun"_s << true
                                    << QStringList{u"zevoro"_s, u"/autorun"_s};
        QTest::newRow("quoted with blanks")
            << u"\"/opt/a b/z\" /autorun"_s << true << QStringList{u"/opt/a b/z"_s, u"/autorun"_s};
        QTest::newRow("escapes in quotes")
            << u"\"a\\\"b\\`c\\$d\\\\e\\x\""_s << true << QStringList{u"a\"b`c$d\\e\\x"_s};
        QTest::newRow("percent") << u"\"100%%\" 5%%"_s << true << QStringList{u"100%"_s, u"5%"_s};
        // An empty pair of quotes yields an empty argument rather than no argument.
        QTest::newRow("empty quoted") << u"\"\" x"_s << true << QStringList{QString(), u"x"_s};
        // An unclosed quote makes the split fail, and the result list is then not compared.
        QTest::newRow("quote left open") << u"\"/opt/a b/z /autorun"_s << false << QStringList();
        QTest::newRow("nothing") << QString() << true << QStringList();
    }
    void Splits()
    {
        QFETCH(QString, exec);
        QFETCH(bool, ok);
        QFETCH(QStringList, arguments);
        QStringList result;
        QCOMPARE(SplitExecArguments(exec, &result), ok);
        if (ok)
            QCOMPARE(result, arguments);
    }

    void RoundTrips_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks and a quote") << u"/home/a user/My \"Hub\" apps/zevoro"_s;
        QTest::newRow("every reserved character") << u"/opt/$HOME/`id`/back\\slash/100%/it's/zevoro"_s;
        QTest::newRow("tab and line break") << u"/opt/a\tb/c\nd/zevoro"_s;
        QTest::newRow("leading blank") << u" /opt/zevoro"_s;
        QTest::newRow("non-ASCII") << u"/home/jürgen/Programme/zevoro"_s;
        QTest::newRow("trailing backslash") << u"/opt/z\\"_s;
    }
    void RoundTrips()
    {
        QFETCH(QString, path);
        const QString line = EscapeDesktopString(QuoteExecArgument(path) + u" /autorun"_s);
        // Line breaks in the path must be escaped away, or the Exec value would spill onto another
        // line of the file.
        QVERIFY(!line.contains(u'\n') && !line.contains(u'\r'));
        QStringList arguments;
        QVERIFY(SplitExecArguments(UnescapeDesktopString(line), &arguments));
        QCOMPARE(arguments, (QStringList{path, u"/autorun"_s}));
    }
};

QTEST_GUILESS_MAIN(TDesktopExecTest)
#include "tst_desktopexec.moc"
