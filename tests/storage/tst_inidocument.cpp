#include "storage/inifile.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The parsed text of an INI file: reading rules and edits, without files.
class TstIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void Reading_data();
    void Reading();
    void EditsKeepUntouchedLines();
    void WrittenValueCannotChangeStructure_data();
    void WrittenValueCannotChangeStructure();
    void NamesTheFileCannotHoldAreNotWritten();
    void DuplicatesFirstWins();
    void EraseSection();
    void EraseAndReAddManySections();
    void SectionPresence();
    void ReadsCutAt2047();
    void CrlfFileStaysCrlf();
    void SectionKeysInFileOrder();
};

static TIniDocument Doc(const char *text)
{
    return TIniDocument::Parse(QByteArray(text));
}

void TstIniDocument::Reading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    const auto row = [](const char *name, const QByteArray &file, const QString &section, const QString &key,
                        bool found, const QString &value = QString()) {
        QTest::newRow(name) << file << section << key << found << value;
    };
    row("plain", "[S]\nk=v\n", u"S"_s, u"k"_s, true, u"v"_s);
    row("names case-insensitive", "[Sec]\nKey=v\n", u"sEC"_s, u"kEY"_s, true, u"v"_s);
    row("non-ASCII names case-insensitive", "[\xc3\x84rger]\nSchl\xc3\xbcssel=wert\n", u"\u00e4RGER"_s,
        u"SCHL\u00dcSSEL"_s, true, u"wert"_s);
    row("everything trimmed", "  [ Sec ]  \n  Key  =  v a  \n", u"Sec"_s, u"Key"_s, true, u"v a"_s);
    row("names given untrimmed", "[Sec]\nKey=v\n", u" Sec "_s, u"\tKey "_s, true, u"v"_s);
    row("tabs trimmed", "[S]\nk=\tv\t\n", u"S"_s, u"k"_s, true, u"v"_s);
    row("quotes removed", "[S]\nk=\"  v  \"\n", u"S"_s, u"k"_s, true, u"  v  "_s);
    row("one pair of quotes only", "[S]\nk=\"\"v\"\"\n", u"S"_s, u"k"_s, true, u"\"v\""_s);
    row("opening quote alone kept", "[S]\nk=\"v\n", u"S"_s, u"k"_s, true, u"\"v"_s);
    row("lone quote kept", "[S]\nk=\"\n", u"S"_s, u"k"_s, true, u"\""_s);
    row("empty quotes", "[S]\nk=\"\"\n", u"S"_s, u"k"_s, true, QString());
    row("empty value is present", "[S]\nk=\n", u"S"_s, u"k"_s, true, QString());
    row("split at the first equals sign", "[S]\nk=a=b\n", u"S"_s, u"k"_s, true, u"a=b"_s);
    row("inline semicolon is value text", "[S]\nk=1 ; note\n", u"S"_s, u"k"_s, true, u"1 ; note"_s);
    row("comment line", "[S]\n;k=v\n", u"S"_s, u"k"_s, false);
    row("indented comment line", "[S]\n   ;k=v\n", u"S"_s, u"k"_s, false);
    row("CRLF line ends", "[S]\r\nk=v\r\nj=w\r\n", u"S"_s, u"j"_s, true, u"w"_s);
    row("lone CR is a character", "[S]\nk=a\rb\n", u"S"_s, u"k"_s, true, u"a\rb"_s);
    row("last line without line end", "[S]\nk=v", u"S"_s, u"k"_s, true, u"v"_s);
    row("text after the bracket ignored", "[S] junk ]\nk=v\n", u"S"_s, u"k"_s, true, u"v"_s);
    row("header without bracket is no header", "[S]\nk=1\n[T\nk=2\n", u"S"_s, u"k"_s, true, u"1"_s);
    row("line without equals sign is no key", "[S]\nk\n", u"S"_s, u"k"_s, false);
    row("empty key is no key", "[S]\n=v\n", u"S"_s, QString(), false);
    row("keys before any section ignored", "k=v\n[S]\n", QString(), u"k"_s, false);
    row("missing section", "[S]\nk=v\n", u"T"_s, u"k"_s, false);
    row("first duplicate key wins", "[S]\nk=1\nK=2\n", u"S"_s, u"k"_s, true, u"1"_s);
    row("first duplicate section wins", "[S]\nk=1\n[s]\nk=2\n", u"S"_s, u"k"_s, true, u"1"_s);
    row("later duplicate section not searched", "[S]\nk=1\n[S]\nj=2\n", u"S"_s, u"j"_s, false);
    row("invalid UTF-8 replaced", "[S]\nk=\xff\xfe\n", u"S"_s, u"k"_s, true,
        QString(2, QChar::ReplacementCharacter));
    row("NUL is a character", QByteArray("[S]\nk=a\0b\n", 10), u"S"_s, u"k"_s, true, QString::fromUtf8("a\0b", 3));
    row("empty file", "", u"S"_s, u"k"_s, false);
}

void TstIniDocument::Reading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    const TIniDocument doc = TIniDocument::Parse(file);
    QString read;
    QCOMPARE(doc.Find(section, key, &read), found);
    if (found)
        QCOMPARE(read, value);
    QCOMPARE(doc.ReadString(section, key, u"default"_s), found ? value : u"default"_s);
    // The text written back reads the same.
    QCOMPARE(TIniDocument::Parse(doc.Serialize()).ReadString(section, key, u"default"_s),
             found ? value : u"default"_s);
}

void TstIniDocument::EditsKeepUntouchedLines()
{
    TIniDocument doc = Doc("; head\n[A]\nx = 1 ; c\n; note\ny=2\n\n[B]\nz=3\n; tail of B\n");
    doc.WriteString(u"a"_s, u"Y"_s, u"5"_s);
    doc.WriteString(u"A"_s, u"new"_s, u"6"_s);
    doc.WriteString(u"B"_s, u"z"_s, u"4"_s);
    doc.WriteString(u"B"_s, u"w"_s, u"7"_s);
    doc.WriteString(u"C"_s, u"k"_s, u"1"_s);
    doc.WriteString(u"C"_s, u"j"_s, u" spaced "_s);
    QCOMPARE(doc.Serialize(), QByteArray("; head\n[A]\nx = 1 ; c\n; note\ny=5\nnew=6\n\n[B]\nz=4\nw=7\n; tail of B\n"
                                         "\n[C]\nk=1\nj= spaced \n"));
    QCOMPARE(doc.ReadString(u"C"_s, u"j"_s, QString()), u"spaced"_s);
    QCOMPARE(doc.Sections(), QStringList({u"A"_s, u"B"_s, u"C"_s}));

    // A value written into a key line with odd spacing replaces the line.
    TIniDocument spaced = Doc("[S]\n  key =  old  \n");
    spaced.WriteString(u"S"_s, u"KEY"_s, u"new"_s);
    QCOMPARE(spaced.Serialize(), QByteArray("[S]\nkey=new\n"));

    // The first section of a new file has no blank line before it.
    TIniDocument fresh;
    fresh.WriteString(u"S"_s, u"k"_s, u"v"_s);
    QCOMPARE(fresh.Serialize(), QByteArray("[S]\nk=v\n"));

    // Writing a value that is already there changes nothing.
    const quint64 revision = fresh.Revision();
    fresh.WriteString(u"s"_s, u"K"_s, u"v"_s);
    QCOMPARE(fresh.Revision(), revision);
}

void TstIniDocument::WrittenValueCannotChangeStructure_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("CRLF section injection") << u"a\r\n[Client9]\r\nName=x"_s << u"a  [Client9]  Name=x"_s;
    QTest::newRow("LF key injection") << u"1\nProcessorAvr=0"_s << u"1 ProcessorAvr=0"_s;
    QTest::newRow("lone CR") << u"1\r[X]"_s << u"1 [X]"_s;
    QTest::newRow("NUL") << QString::fromUtf8("a\0b", 3) << u"a b"_s;
}

void TstIniDocument::WrittenValueCannotChangeStructure()
{
    QFETCH(QString, value);
    QFETCH(QString, readBack);

    TIniDocument doc = Doc("[Client1]\nName=a\nLocalIpList=1\n");
    doc.WriteString(u"Client1"_s, u"LocalIpList"_s, value);
    doc.WriteString(u"Client1"_s, u"New"_s, value);
    const TIniDocument reread = TIniDocument::Parse(doc.Serialize());
    QCOMPARE(reread.Sections(), QStringList({u"Client1"_s}));
    QCOMPARE(reread.SectionKeys(u"Client1"_s), QStringList({u"Name"_s, u"LocalIpList"_s, u"New"_s}));
    QCOMPARE(reread.ReadString(u"Client1"_s, u"LocalIpList"_s, QString()), readBack);
    QCOMPARE(reread.ReadString(u"Client1"_s, u"New"_s, QString()), readBack);

    // Names are cleaned the same way.
    doc.WriteString(u"Client2\n[Client3"_s, u"a\nb"_s, u"c=v"_s);
    const TIniDocument names = TIniDocument::Parse(doc.Serialize());
    QCOMPARE(names.Sections(), QStringList({u"Client1"_s, u"Client2 [Client3"_s}));
    QCOMPARE(names.ReadString(u"Client2 [Client3"_s, u"a b"_s, QString()), u"c=v"_s);
}

void TstIniDocument::NamesTheFileCannotHoldAreNotWritten()
{
    TIniDocument doc = Doc("[S]\nk=1\n");
    // Each would read back as another key, a comment or another section.
    doc.WriteString(u"S"_s, u"a=b"_s, u"v"_s);
    doc.WriteString(u"S"_s, u"[X]"_s, u"v"_s);
    doc.WriteString(u"S"_s, u";c"_s, u"v"_s);
    doc.WriteString(u"S"_s, u"  "_s, u"v"_s);
    doc.WriteString(u"T]U"_s, u"k"_s, u"v"_s);
    QCOMPARE(doc.Serialize(), QByteArray("[S]\nk=1\n"));
    QCOMPARE(doc.Revision(), quint64(0));
}

void TstIniDocument::DuplicatesFirstWins()
{
    TIniDocument doc = Doc("[S]\nk=1\nK=2\n[s]\nk=3\nj=4\n");
    doc.WriteString(u"S"_s, u"k"_s, u"9"_s);
    doc.WriteString(u"S"_s, u"j"_s, u"5"_s);
    QCOMPARE(doc.Serialize(), QByteArray("[S]\nk=9\nK=2\nj=5\n[s]\nk=3\nj=4\n"));
    QCOMPARE(doc.ReadString(u"s"_s, u"J"_s, QString()), u"5"_s);
    QCOMPARE(doc.Sections(), QStringList({u"S"_s}));
    QCOMPARE(doc.SectionKeys(u"S"_s), QStringList({u"k"_s, u"j"_s}));
}

void TstIniDocument::EraseSection()
{
    TIniDocument doc = Doc("[A]\na=1\n; about A\n[B]\nb=1\n[a]\na=2\n");
    doc.EraseSection(u"a"_s);
    QCOMPARE(doc.Serialize(), QByteArray("[B]\nb=1\n[a]\na=2\n"));
    // The later duplicate is now the first.
    QCOMPARE(doc.ReadString(u"A"_s, u"a"_s, QString()), u"2"_s);
    doc.EraseSection(u"A"_s);
    QVERIFY(!doc.SectionExists(u"A"_s));
    QCOMPARE(doc.Serialize(), QByteArray("[B]\nb=1\n"));
    doc.EraseSection(u"missing"_s);
    // Re-adding appends the section at the end.
    doc.WriteString(u"A"_s, u"a"_s, u"3"_s);
    QCOMPARE(doc.Serialize(), QByteArray("[B]\nb=1\n\n[A]\na=3\n"));
    doc.EraseSection(u"B"_s);
    doc.EraseSection(u"A"_s);
    QVERIFY(doc.IsEmpty());
    QCOMPARE(doc.Serialize(), QByteArray());
}

void TstIniDocument::EraseAndReAddManySections()
{
    // The client store erases and rewrites one section per report; erased
    // sections are dropped from the index now and then, which must not
    // disturb the order of the others nor their duplicates.
    QByteArray text = "[Dup]\nk=first\n";
    for (int i = 1; i <= 600; ++i)
        text += "[Client" + QByteArray::number(i) + "]\nName=c" + QByteArray::number(i) + "\n";
    text += "[dup]\nk=second\n";
    TIniDocument doc = TIniDocument::Parse(text);
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i <= 600; i += 1 + round) {
            const QString section = u"Client"_s + QString::number(i);
            doc.EraseSection(section);
            doc.WriteString(section, u"Name"_s, u"r"_s + QString::number(round));
            doc.WriteString(section, u"Size"_s, QString::number(i));
        }
    }
    doc.EraseSection(u"DUP"_s);
    const TIniDocument reread = TIniDocument::Parse(doc.Serialize());
    for (const TIniDocument *d : {static_cast<const TIniDocument *>(&doc), &reread}) {
        QCOMPARE(d->Sections().size(), 601);
        QCOMPARE(d->ReadString(u"Dup"_s, u"k"_s, QString()), u"second"_s);
        for (int i = 1; i <= 600; ++i) {
            const QString section = u"Client"_s + QString::number(i);
            const int round = i % 3 == 1 ? 2 : i % 2 == 1 ? 1 : 0;
            QCOMPARE(d->ReadString(section, u"Name"_s, QString()), u"r"_s + QString::number(round));
            QCOMPARE(d->ReadString(section, u"Size"_s, QString()), QString::number(i));
        }
    }
}

void TstIniDocument::SectionPresence()
{
    const TIniDocument doc = Doc("[Empty]\n; only a comment\n\n[Full]\nf=1\n[Keyless]\nno key here\n");
    QVERIFY(!doc.SectionExists(u"Empty"_s));
    QVERIFY(!doc.SectionExists(u"Keyless"_s));
    QVERIFY(doc.SectionExists(u"full"_s));
    QVERIFY(!doc.SectionExists(u"Missing"_s));
    QCOMPARE(doc.Sections(), QStringList({u"Empty"_s, u"Full"_s, u"Keyless"_s}));
    QVERIFY(!doc.IsEmpty());
    QVERIFY(Doc("; nothing\n[A]\n[B]\nx\n").IsEmpty());
    QVERIFY(Doc("k=v\n").IsEmpty());
}

void TstIniDocument::ReadsCutAt2047()
{
    TIniDocument doc;
    doc.WriteString(u"S"_s, u"long"_s, QString(3000, u'x'));
    doc.WriteString(u"S"_s, u"exact"_s, QString(2047, u'y'));
    doc.WriteString(u"S"_s, u"quoted"_s, u'"' + QString(2047, u'z') + u'"');
    // A character outside the BMP across the limit is not split.
    doc.WriteString(u"S"_s, u"pair"_s, QString(2046, u'p') + u"\U0001F600"_s);
    const TIniDocument reread = TIniDocument::Parse(doc.Serialize());
    QCOMPARE(reread.ReadString(u"S"_s, u"long"_s, QString()), QString(2047, u'x'));
    QCOMPARE(reread.ReadString(u"S"_s, u"exact"_s, QString()), QString(2047, u'y'));
    QCOMPARE(reread.ReadString(u"S"_s, u"quoted"_s, QString()), QString(2047, u'z'));
    QCOMPARE(reread.ReadString(u"S"_s, u"pair"_s, QString()), QString(2046, u'p'));
    // The file keeps the whole value.
    QVERIFY(doc.Serialize().contains(QString(3000, u'x').toUtf8()));
}

void TstIniDocument::CrlfFileStaysCrlf()
{
    TIniDocument doc = Doc("[A]\r\na=1\r\n\r\n; c\nb=2");
    doc.WriteString(u"A"_s, u"a"_s, u"5"_s);
    doc.WriteString(u"A"_s, u"c"_s, u"3"_s);
    doc.WriteString(u"N"_s, u"n"_s, u"1"_s);
    QCOMPARE(doc.Serialize(), QByteArray("[A]\r\na=5\r\n\r\n; c\r\nb=2\r\nc=3\r\n\r\n[N]\r\nn=1\r\n"));

    TIniDocument lf = Doc("[A]\na=1\n");
    lf.WriteString(u"B"_s, u"b"_s, u"2"_s);
    QCOMPARE(lf.Serialize(), QByteArray("[A]\na=1\n\n[B]\nb=2\n"));
}

void TstIniDocument::SectionKeysInFileOrder()
{
    TIniDocument doc = Doc("[S]\nZeta=1\n;x=0\nalpha=2\nZETA=3\nMid = 4\n[T]\nt=1\n");
    doc.WriteString(u"s"_s, u"New"_s, u"5"_s);
    QCOMPARE(doc.SectionKeys(u"S"_s), QStringList({u"Zeta"_s, u"alpha"_s, u"Mid"_s, u"New"_s}));
    QCOMPARE(doc.SectionKeys(u"Missing"_s), QStringList());
}

QTEST_APPLESS_MAIN(TstIniDocument)
#include "tst_inidocument.moc"
