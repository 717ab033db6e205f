/*
 * Tests ResolveDataFolder. The cases show that it builds <XDG_CONFIG_HOME>/<vendor>/<key>/ with a
 * trailing slash and creates missing levels readable only by the owner. It returns an empty string
 * when a level is a file, when a level cannot be made, or when a name is not one path component. A
 * non-empty override replaces the whole path. Each test points XDG_CONFIG_HOME at its own folder
 * under one temporary root, and the original value is saved in initTestCase and restored at the
 * end. DataFilePaths is checked to join three fixed file names to a folder.
 */
#include "desktop/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
// Full access for the owner and nothing for group or others. This is the mode expected for each
// level ResolveDataFolder creates.
const QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Keeps only the nine classic bits, so comparing with OwnerOnly is exact.
QFileDevice::Permissions ModeOf(const QString &path)
{
    // Only the owner/group/other bits; Qt also reports "user" bits that mirror them.
    return QFile::permissions(path) &
           (OwnerOnly | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
} // namespace

class TDataFolderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FRoot;
    QByteArray FOldConfigHome;

  private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
    }
    void cleanupTestCase() { qputenv("XDG_CONFIG_HOME", FOldConfigHome); }

    void CreatesEachLevelForTheOwner()
    {
        // Two missing levels above the vendor folder make the test also cover creating the
        // configuration folder itself.
        const QString config = FRoot.filePath(u"fresh/config"_s); // not there yet
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const QString folder = ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s);
        QCOMPARE(folder, config + u"/Vendorname/HubKey/"_s);
        QVERIFY(QFileInfo(folder).isDir());
        // Even the configuration folder, which did not exist before, must come out owner-only
        // rather than with a default mode.
        for (const QString &level : {config, config + u"/Vendorname"_s, config + u"/Vendorname/HubKey"_s})
            QCOMPARE(ModeOf(level), OwnerOnly);

        // Resolving again finds the same folder.
        QCOMPARE(ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s), folder);
    }

    void KeepsExistingLevels()
    {
        const QString config = FRoot.filePath(u"existing"_s);
        QVERIFY(QDir().mkpath(config + u"/Vendorname"_s));
        // An existing level with extra read and search bits for others. The test expects those
        // bits and the marker file to be left alone.
        QVERIFY(QFile::setPermissions(config + u"/Vendorname"_s,
                                      OwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QFile marker(config + u"/Vendorname/keep.txt"_s);
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QCOMPARE(ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s), config + u"/Vendorname/HubKey/"_s);
        QCOMPARE(ModeOf(config + u"/Vendorname"_s),
                 OwnerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QVERIFY(QFile::exists(config + u"/Vendorname/keep.txt"_s));
    }

    void EmptyWhenALevelIsAFile()
    {
        const QString config = FRoot.filePath(u"blocked"_s);
        QVERIFY(QDir().mkpath(config));
        // A regular file stands where the vendor folder should be.
        QFile block(config + u"/Vendorname"_s);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QCOMPARE(ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s), QString());
    }

    void EmptyWhenALevelCannotBeMade()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser may write into any folder");
        const QString config = FRoot.filePath(u"readonly"_s);
        QVERIFY(QDir().mkpath(config));
        // Read and search only, so no level below can be made. Permissions are restored before the
        // compare so that cleanup still works if the check fails.
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const QString folder = ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s);
        QVERIFY(QFile::setPermissions(config, OwnerOnly));
        QCOMPARE(folder, QString());
    }

    void RefusesNamesThatAreNotOneLevel_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("appKey");
        QTest::newRow("empty vendor") << QString() << u"HubKey"_s;
        QTest::newRow("empty key") << u"Vendorname"_s << QString();
        QTest::newRow("separator") << u"Vendorname"_s << u"a/b"_s;
        // ".." is rejected, since it would point above the configuration folder.
        QTest::newRow("parent") << u".."_s << u"HubKey"_s;
    }
    void RefusesNamesThatAreNotOneLevel()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, appKey);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot.filePath(u"names"_s)));
        QCOMPARE(ResolveDataFolder(vendor, appKey), QString());
    }

    void OverrideIsTheFolderItself()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot.filePath(u"unused"_s)));
        const QString dir = FRoot.filePath(u"override/deep/hub"_s);
        // The override is the final folder itself, with no vendor or key levels under it, and it
        // comes back with one trailing slash.
        QCOMPARE(ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s, dir), dir + u'/');
        QVERIFY(QFileInfo(dir).isDir());
        // Several trailing slashes collapse to one.
        QCOMPARE(ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s, dir + u"//"_s), dir + u'/');
        QVERIFY(!QFileInfo::exists(FRoot.filePath(u"unused"_s))); // the configuration folder is not touched

        // A relative override is taken from the current folder.
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(FRoot.path()));
        const QString relative = ResolveDataFolder(u"Vendorname"_s, u"HubKey"_s, u"rel/hub"_s);
        QVERIFY(QDir::setCurrent(old));
        // The expected value uses the root's canonical path, so the result is absolute and has any
        // symbolic links in the root resolved.
        QCOMPARE(relative, QDir(FRoot.path()).canonicalPath() + u"/rel/hub/"_s);
    }

    void FilePaths()
    {
        const TDataFiles files = DataFilePaths(u"/home/u/.config/V/K/"_s);
        QCOMPARE(files.Settings, u"/home/u/.config/V/K/zevoro.ini"_s);
        QCOMPARE(files.Clients, u"/home/u/.config/V/K/clients.ini"_s);
        QCOMPARE(files.Monitor, u"/home/u/.config/V/K/monitor.ini"_s);
        // With an empty folder, only the bare file names are returned.
        const TDataFiles bare = DataFilePaths(QString());
        QCOMPARE(bare.Settings, u"zevoro.ini"_s);
        QCOMPARE(bare.Clients, u"clients.ini"_s);
        QCOMPARE(bare.Monitor, u"monitor.ini"_s);
    }
};

QTEST_GUILESS_MAIN(TDataFolderTest)
#include "tst_datafolder.moc"
