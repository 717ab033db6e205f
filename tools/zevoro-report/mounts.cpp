/*
 * Parses /proc/self/mountinfo into mount entries, and picks up to ten data-holding file systems
 * from them, one per device, with letters from C onward. Parsing and selection are separate, so
 * selection works on any table and any directory test; ReadMountInfo only supplies the live table.
 * Letters depend only on the sorted mount points, not on their order in the table.
 */
#include "mounts.h"

#include "procfile.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString Unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Needs the backslash to be followed by three more bytes, all octal digits: "a\040b"
        // becomes "a b". Any other backslash is copied as it is.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = oct.size() == 3;
            for (char d : oct)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                // Each escape yields one byte; the whole field is decoded as UTF-8 afterwards, so
                // an escaped multibyte name comes back whole.
                out.append(char(oct.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

bool ParseDevice(const QByteArray &text, unsigned *major, unsigned *minor)
{
    // "8:1" gives major 8 and minor 1. A missing colon, or one at the start, fails.
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0)
        return false;
    bool ok1 = false, ok2 = false;
    *major = text.left(colon).toUInt(&ok1);
    *minor = text.mid(colon + 1).toUInt(&ok2);
    return ok1 && ok2;
}

const QSet<QString> &DiskTypes()
{
    static const QSet<QString> types = {
        u"ext2"_s, u"ext3"_s,  u"ext4"_s,    u"xfs"_s,      u"btrfs"_s,   u"zfs"_s,
        u"f2fs"_s, u"jfs"_s,   u"reiserfs"_s, u"nilfs2"_s,  u"bcachefs"_s, u"vfat"_s,
        u"msdos"_s, u"exfat"_s, u"ntfs"_s,    u"ntfs3"_s,   u"fuseblk"_s, u"hfs"_s,
        u"hfsplus"_s,
    };
    return types;
}

bool Removable(const QString &mountPoint)
{
    for (const QLatin1StringView area : {QLatin1StringView("/media"), QLatin1StringView("/run/media"),
                                         QLatin1StringView("/mnt")}) {
        // Matches the area itself or a path below it, so "/mntx" is not removable.
        if (mountPoint == area || mountPoint.startsWith(area + u'/'))
            return true;
    }
    return false;
}

} // namespace

QList<TMountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<TMountEntry> mounts;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const QList<QByteArray> w = line.split(' ');
        // The "-" separator is searched from field 6 on, because optional fields lie between the
        // mount options and it. The file-system type and source must follow it.
        const qsizetype dash = w.indexOf(QByteArray("-"), 6);
        if (w.size() < 7 || dash < 6 || dash + 2 >= w.size())
            continue;
        TMountEntry m;
        if (!ParseDevice(w.at(2), &m.Major, &m.Minor))
            continue;
        m.Root = Unescape(w.at(3));
        m.MountPoint = Unescape(w.at(4));
        m.FsType = Unescape(w.at(dash + 1));
        m.Source = Unescape(w.at(dash + 2));
        if (m.MountPoint.isEmpty() || m.FsType.isEmpty())
            continue;
        mounts.append(m);
    }
    return mounts;
}

QList<TFileSystem> SelectFileSystems(const QList<TMountEntry> &mounts,
                                     const std::function<bool(const QString &)> &isDirectory)
{
    // One mount per device: whole file system before a bind mount of a part,
    // then the shortest path, then the first in the table.
    QHash<quint64, TMountEntry> byDevice;
    QList<quint64> order;
    for (const TMountEntry &m : mounts) {
        const bool kept = DiskTypes().contains(m.FsType) || (m.FsType == u"overlay" && m.MountPoint == u"/");
        if (!kept || !isDirectory(m.MountPoint))
            continue;
        // Major in the high 32 bits and minor in the low 32 bits give one key per device: 8:1
        // becomes 0x0000000800000001.
        const quint64 device = (quint64(m.Major) << 32) | m.Minor;
        auto it = byDevice.find(device);
        if (it == byDevice.end()) {
            byDevice.insert(device, m);
            order.append(device);
            continue;
        }
        const bool wholeNew = m.Root == u"/", wholeOld = it->Root == u"/";
        // A whole mount replaces a bind mount of a part. Between two of the same kind, the
        // strictly shorter path wins, so on a tie the first in the table stays.
        if ((wholeNew && !wholeOld) || (wholeNew == wholeOld && m.MountPoint.size() < it->MountPoint.size()))
            *it = m;
    }

    QStringList points;
    for (quint64 device : order)
        points.append(byDevice.value(device).MountPoint);
    // The same path mounted over itself counts once (the later mount hides the earlier).
    points.removeDuplicates();
    std::sort(points.begin(), points.end(), [](const QString &a, const QString &b) {
        // Rank 0 is "/", rank 1 is fixed disks and rank 2 is the removable areas; within a rank,
        // paths are ordered by their UTF-8 bytes.
        const auto rank = [](const QString &p) { return p == u"/" ? 0 : Removable(p) ? 2 : 1; };
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return a.toUtf8() < b.toUtf8();
    });

    QList<TFileSystem> chosen;
    for (const QString &p : points) {
        if (chosen.size() == 10)
            break;
        // Letters follow position: the first is C and the tenth is L.
        chosen.append(TFileSystem{char('C' + chosen.size()), p});
    }
    return chosen;
}

QList<TMountEntry> ReadMountInfo(const QString &path)
{
    const std::optional<QByteArray> text = ReadProcFile(path);
    return text ? ParseMountInfo(*text) : QList<TMountEntry>{};
}
