/*
 * Tests the autostart entry functions. Before each test, XDG_CONFIG_HOME is pointed at a new
 * folder under one temporary root that does not exist yet, so the entry for a key lands at
 * <config>/autostart/<key>.desktop. The cases cover writing, reading back and removing an entry,
 * the exact escaped Exec line, refused and blocked writes with their error texts, the mode of
 * created folders, parsing entries written by other programs, and refusing keys that are not plain
 * names. The variable's old value is saved once and restored after the last test.
 */
#include "desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
const QString Key = u"HubKey"_s;
}

class TAutostartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    // XDG_CONFIG_HOME as it was before the tests, put back by cleanupTestCase.
    QByteArray FOldConfigHome;
    QString FConfig;

    // Reads the entry file raw. A file that cannot be opened gives an empty array, so the content
    // checks fail rather than the helper.
    QByteArray EntryText()
    {
        QFile file(AutostartEntryPath(Key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
    }
    void cleanupTestCase() { qputenv("XDG_CONFIG_HOME", FOldConfigHome); }
    void init()
    {
        // The static counter gives config1, config2 and so on, one per test. The folder itself is
        // not created here, which CreatesMissingFoldersForTheOwner and KeyMustBeAPlainName depend
        // on.
        static int n = 0;
        FConfig = FRoot.filePath(u"config%1"_s.arg(++n)); // a fresh, not yet existing folder per test
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig));
    }

    void WriteReadRemove()
    {
        QCOMPARE(AutostartEntryPath(Key), FConfig + u"/autostart/HubKey.desktop"_s);
        QVERIFY(!AutostartEntryExists(Key));
        QCOMPARE(AutostartProgram(Key), QString());

        // Blanks, double quotes, a dollar sign and a backslash make both escaping layers of the
        // Exec line visible in the file text.
        const QString program = u"/home/a user/My \"Hub\" apps/$x/back\\slash/zevoro"_s;
        QString error;
        QVERIFY(WriteAutostartEntry(Key, program, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(AutostartEntryExists(Key));
        QCOMPARE(AutostartProgram(Key), program);

        const QByteArray text = EntryText();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        // Quoted path, escaped for the command line and then for the file, then " /autorun".
        QVERIFY2(
            text.contains(
                "\nExec=\"/home/a user/My \\\\\"Hub\\\\\" apps/\\\\$x/back\\\\\\\\slash/zevoro\" /autorun\n"),
            text.constData());

        // Writing again replaces the entry with the new path; no temporary file is left.
        QVERIFY(WriteAutostartEntry(Key, u"/usr/bin/zevoro"_s, &error));
        QCOMPARE(AutostartProgram(Key), u"/usr/bin/zevoro"_s);
        // Hidden is included so that a leftover dot-named temporary file would also show up in
        // this listing.
        QCOMPARE(QDir(FConfig + u"/autostart"_s).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"HubKey.desktop"_s});

        QVERIFY(RemoveAutostartEntry(Key, &error));
        QVERIFY(!AutostartEntryExists(Key));
        QVERIFY(RemoveAutostartEntry(Key, &error)); // nothing to remove is no failure
        QVERIFY(error.isEmpty());
    }

    void RefusedWriteIsReported()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser may write into any folder");
        QVERIFY(QDir().mkpath(FConfig + u"/autostart"_s));
        QVERIFY(WriteAutostartEntry(Key, u"/usr/bin/zevoro"_s, nullptr));
        // With only read and search permission on the folder, files in it can no longer be created
        // or deleted, while the existing entry stays readable.
        QVERIFY(
            QFile::setPermissions(FConfig + u"/autostart"_s, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        QString error;
        const bool written = WriteAutostartEntry(Key, u"/opt/other/zevoro"_s, &error);
        const bool removed = RemoveAutostartEntry(Key, &error);
        // The error is kept and permissions are restored before any check, so a failing QVERIFY
        // cannot leave the folder unwritable for later tests or for the temporary root's cleanup.
        QString removeError = error;
        QVERIFY(QFile::setPermissions(FConfig + u"/autostart"_s, QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner));
        QVERIFY(!written);
        QVERIFY(!removed);
        QCOMPARE(removeError, u"Unable to delete %1/autostart/HubKey.desktop"_s.arg(FConfig));
        QCOMPARE(AutostartProgram(Key), u"/usr/bin/zevoro"_s); // the old entry is intact

        // With write permission back, the same write succeeds, which shows that the earlier
        // failure came only from the folder's mode.
        QVERIFY(WriteAutostartEntry(Key, u"/opt/other/zevoro"_s, &error));
        QCOMPARE(AutostartProgram(Key), u"/opt/other/zevoro"_s);
    }

    void WriteErrorText()
    {
        // The autostart folder's place is taken by a file.
        QVERIFY(QDir().mkpath(FConfig));
        // An empty regular file named autostart, so the autostart folder cannot be created.
        QFile block(FConfig + u"/autostart"_s);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        QString error;
        QVERIFY(!WriteAutostartEntry(Key, u"/usr/bin/zevoro"_s, &error));
        QCOMPARE(error, u"Unable to write to %1/autostart/HubKey.desktop"_s.arg(FConfig));
        QVERIFY(!AutostartEntryExists(Key));
    }

    void CreatesMissingFoldersForTheOwner()
    {
        QVERIFY(!QFileInfo::exists(FConfig));
        QVERIFY(WriteAutostartEntry(Key, u"/usr/bin/zevoro"_s, nullptr));
        // Both the configuration folder and its autostart folder are made by the write, because
        // init left FConfig absent.
        const auto mode = QFile::permissions(FConfig + u"/autostart"_s);
        QVERIFY(mode & QFileDevice::WriteOwner);
        // Group read and any access for others must be missing. Group write and execute are not
        // checked.
        QVERIFY(!(mode & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup)));
    }

    void ReadsEntriesWrittenByOthers_data()
    {
        // Each row holds raw file content and the program expected from AutostartProgram. An empty
        // string means no program could be read.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("program");
        QTest::newRow("unquoted, CRLF, blanks around =")
            << QByteArray("[Desktop Entry]\r\nName=Z\r\nExec =  /usr/bin/zevoro /autorun\r\n")
            << u"/usr/bin/zevoro"_s;
        // Only Exec inside the [Desktop Entry] group counts. The quotes are removed and the
        // /autorun argument is not part of the program.
        QTest::newRow("Exec of another group ignored")
            << QByteArray("[Other]\nExec=/bin/false\n[Desktop Entry]\nExec=\"/a b/z\" /autorun\n")
            << u"/a b/z"_s;
        QTest::newRow("localized key is not Exec")
            << QByteArray("[Desktop Entry]\nExec[de]=/x\nExec=/y\n") << u"/y"_s;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Z\n") << QString();
        QTest::newRow("open quote") << QByteArray("[Desktop Entry]\nExec=\"/a b/z /autorun\n") << QString();
        QTest::newRow("empty Exec") << QByteArray("[Desktop Entry]\nExec=\n") << QString();
        // The explicit length makes the array begin with the NUL byte instead of stopping at it.
        QTest::newRow("binary junk") << QByteArray("\x00\xff[Desktop Entry\n=\n", 18) << QString();
    }
    void ReadsEntriesWrittenByOthers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, program);
        // The folder is made by hand because the file is written directly rather than through
        // WriteAutostartEntry.
        QVERIFY(QDir().mkpath(FConfig + u"/autostart"_s));
        QFile file(AutostartEntryPath(Key));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(AutostartEntryExists(Key));
        QCOMPARE(AutostartProgram(Key), program);
    }

    void KeyMustBeAPlainName()
    {
        QString error;
        // A key holding a separator and a parent reference gets no entry path. Writing it fails
        // with a message and creates nothing outside the autostart folder.
        QCOMPARE(AutostartEntryPath(u"../evil"_s), QString());
        QVERIFY(!WriteAutostartEntry(u"../evil"_s, u"/usr/bin/zevoro"_s, &error));
        QVERIFY(!error.isEmpty());
        // An empty key is not reported as an existing entry.
        QVERIFY(!AutostartEntryExists(QString()));
        QVERIFY(!QFileInfo::exists(FConfig)); // nothing was created
    }
};

QTEST_GUILESS_MAIN(TAutostartTest)
#include "tst_autostart.moc"
