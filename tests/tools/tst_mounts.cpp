/*
 * Tests that ParseMountInfo reads mountinfo lines into entries and that SelectFileSystems picks
 * the real file systems and gives them drive letters from C on. The helpers supply a directory
 * predicate, a flat text form of the chosen letters for comparison, and a seeded line shuffle. The
 * slots check parsed fields, letter assignment on fixtures and small tables, independence from
 * line order, and that unplugging removable media leaves the fixed disks' letters unchanged.
 */
#include "fixture.h"
#include "mounts.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Files bound into a container are not directories.
bool IsDirectory(const QString &path)
{
    // Paths under /etc/ count as files and every other path as a directory, so selection can be
    // tested without touching the real file system.
    return !path.startsWith(u"/etc/");
}

QString Letters(const QList<TFileSystem> &chosen)
{
    QStringList parts;
    for (const TFileSystem &fs : chosen)
        parts.append(QString(QLatin1Char(fs.Letter)) + u' ' + fs.MountPoint);
    return parts.join(u" | ");
}

QByteArray Shuffled(const QByteArray &text, quint32 seed)
{
    // Text that ends in a newline leaves an empty last piece; it is shuffled like any other line,
    // so a blank line can land anywhere in the table.
    QList<QByteArray> lines = text.split('\n');
    QRandomGenerator random(seed);
    // Fisher–Yates shuffle: each step swaps line i with a random index in 0..i, and the fixed seed
    // gives the same order on every run.
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        lines.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
    return lines.join('\n');
}

} // namespace

class TestMounts : public QObject
{
    Q_OBJECT

private slots:
    void parsesMountInfo();
    void choosesAndLetters_data();
    void choosesAndLetters();
    void lettersDoNotFollowMountOrder();
    void removableMediaDoNotMoveFixedDisks();
};

void TestMounts::parsesMountInfo()
{
    const QList<TMountEntry> m = ParseMountInfo(Fixture("mountinfo-desktop.txt"));
    QCOMPARE(m.size(), 18); // the two damaged lines are skipped
    // These indexes follow the fixture's line order, so adding or removing lines above them
    // changes which entry is checked.
    const TMountEntry &root = m.at(4);
    QCOMPARE(root.MountPoint, u"/"_s);
    QCOMPARE(root.FsType, u"ext4"_s);
    QCOMPARE(root.Source, u"/dev/nvme0n1p2"_s);
    QCOMPARE(root.Major, 259u);
    QCOMPARE(root.Minor, 2u);
    // Optional fields ("shared:33") before the separator; an escaped blank.
    const TMountEntry &store = m.at(10);
    QCOMPARE(store.MountPoint, u"/srv/data store"_s);
    QCOMPARE(store.FsType, u"xfs"_s);
    QCOMPARE(m.at(11).Root, u"/alice/shared"_s);
    // Empty input gives no entries, and so does a line with nothing after the separator.
    QVERIFY(ParseMountInfo(QByteArray()).isEmpty());
    QVERIFY(ParseMountInfo("1 2 3:4 / /x rw - \n").isEmpty());
}

void TestMounts::choosesAndLetters_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("expected");
    QTest::newRow("desktop")
        << Fixture("mountinfo-desktop.txt")
        << u"C / | D /boot/efi | E /home | F /opt | G /srv/data store | H /media/backup | I /run/media/alice/STICK"_s;
    QTest::newRow("container: overlay root and a volume, no bound files")
        << Fixture("mountinfo-container.txt") << u"C / | D /var/lib/postgresql/data"_s;
    // The fixture holds more disks than get letters; lettering stops after ten, at L.
    QTest::newRow("at most ten")
        << Fixture("mountinfo-many-disks.txt")
        << u"C / | D /data/disk00 | E /data/disk01 | F /data/disk02 | G /data/disk03 | H /data/disk04 | "
           u"I /data/disk05 | J /data/disk06 | K /data/disk07 | L /data/disk08"_s;
    // The tmpfs root is not chosen, so C goes to the first file system that is.
    QTest::newRow("no root disk: letters still start at C")
        << QByteArray("1 0 8:1 / /home rw - ext4 /dev/sda1 rw\n2 0 0:5 / / rw - tmpfs tmpfs rw\n")
        << u"C /home"_s;
    QTest::newRow("only pseudo file systems") << QByteArray("1 0 0:5 / /proc rw - proc proc rw\n") << QString();
    // The second mount on /data gets no letter of its own.
    QTest::newRow("a path mounted twice counts once")
        << QByteArray("1 0 8:1 / /data rw - ext4 /dev/sda1 rw\n2 0 8:2 / /data rw - xfs /dev/sdb1 rw\n")
        << u"C /data"_s;
}

void TestMounts::choosesAndLetters()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, expected);
    QCOMPARE(Letters(SelectFileSystems(ParseMountInfo(table), IsDirectory)), expected);
}

void TestMounts::lettersDoNotFollowMountOrder()
{
    const QByteArray table = Fixture("mountinfo-desktop.txt");
    const QString expected = Letters(SelectFileSystems(ParseMountInfo(table), IsDirectory));
    // Twenty fixed seeds each reshuffle the desktop table, and each lettering must match the
    // unshuffled one.
    for (quint32 seed = 1; seed <= 20; ++seed)
        QCOMPARE(Letters(SelectFileSystems(ParseMountInfo(Shuffled(table, seed)), IsDirectory)), expected);
}

void TestMounts::removableMediaDoNotMoveFixedDisks()
{
    // The same machine with the stick and the backup disk unplugged.
    QList<QByteArray> lines = Fixture("mountinfo-desktop.txt").split('\n');
    // Drops every line containing /media/, which removes both the backup disk and the stick in
    // this fixture.
    lines.removeIf([](const QByteArray &l) { return l.contains("/media/"); });
    QCOMPARE(Letters(SelectFileSystems(ParseMountInfo(lines.join('\n')), IsDirectory)),
             u"C / | D /boot/efi | E /home | F /opt | G /srv/data store"_s);
}

QTEST_GUILESS_MAIN(TestMounts)
#include "tst_mounts.moc"
