#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// One line of /proc/self/mountinfo.
struct TMountEntry {
    unsigned Major = 0, Minor = 0;  // the file system's device
    QString Root;                   // the mounted directory within the file system ("/" unless a bind mount)
    QString MountPoint;
    QString FsType;
    QString Source;
};

// Reads the text of /proc/self/mountinfo. Octal escapes (\040 for a blank)
// are undone; malformed lines are skipped.
QList<TMountEntry> ParseMountInfo(const QByteArray &text);

// A file system chosen for the report, with its letter.
struct TFileSystem {
    char Letter = 0;
    QString MountPoint;
};

// Chooses at most ten file systems that hold data and gives each a letter.
//
// Kept: local disk file systems (ext2/3/4, xfs, btrfs, zfs, f2fs, jfs,
// reiserfs, nilfs2, bcachefs, vfat, msdos, exfat, ntfs, ntfs3, fuseblk, hfs,
// hfsplus), and an overlay mounted at "/" (the root of a container or a live
// system). Left out: pseudo and memory file systems (proc, sysfs, tmpfs,
// cgroup, ...), read-only images (squashfs, iso9660), network shares (a
// statvfs on a lost server can hang), other overlays, and mount points that
// are not directories (a file bound into a container). A file system mounted
// more than once counts once, under its mount of the whole file system (root
// "/") with the shortest path.
//
// Letters: "/" first, then other mount points in byte order, then those under
// /media, /run/media and /mnt (removable media) in byte order; they get C, D,
// E, ... in that order. A letter thus changes only when a file system is
// mounted or unmounted ahead of it, never with the order of mounting, and a
// plugged-in stick does not move the letters of the fixed disks.
QList<TFileSystem> SelectFileSystems(const QList<TMountEntry> &mounts,
                                     const std::function<bool(const QString &)> &isDirectory);

QList<TMountEntry> ReadMountInfo(const QString &path = QStringLiteral("/proc/self/mountinfo"));
