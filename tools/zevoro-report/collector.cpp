/*
 * Gathers this machine's report figures: host name, group, login and logout times from the login
 * records, memory from /proc/meminfo, processor load from a sampler the caller keeps, and the
 * chosen disks with their sizes. Each source is read on its own, and one that cannot be read just
 * leaves its figure empty. Times are turned into UTC seconds plus the local zone offset at that
 * instant.
 */
#include "collector.h"

#include "logins.h"
#include "meminfo.h"
#include "mounts.h"
#include "netaddrs.h"

#include <QDateTime>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// stat follows symbolic links, so a link to a directory counts as a directory.
bool IsDirectory(const QString &path)
{
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Letters are given by SelectFileSystems before statvfs runs. A file system whose statvfs fails,
// or that reports a zero fragment size, is dropped, and the others keep their letters.
QList<TReportDisk> CollectDisks()
{
    QList<TReportDisk> disks;
    for (const TFileSystem &fs : SelectFileSystems(ReadMountInfo(), IsDirectory)) {
        struct statvfs st {};
        if (::statvfs(fs.MountPoint.toUtf8().constData(), &st) != 0 || st.f_frsize == 0)
            continue;
        // blocks * size / 1 MiB without overflowing 64 bits.
        const auto mb = [&](uint64_t blocks) {
            constexpr uint64_t MiB = 1024 * 1024;
            return int64_t((blocks / MiB) * st.f_frsize + (blocks % MiB) * st.f_frsize / MiB);
        };
        // Free is what an ordinary user may still write (blocks reserved for
        // root count as used, as in df).
        disks.append(TReportDisk{fs.Letter, mb(st.f_bavail), mb(st.f_blocks), fs.MountPoint});
    }
    return disks;
}

} // namespace

TReportTime LocalReportTime(int64_t utcSecs)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(utcSecs);
    // The offset is in minutes, and zero when the instant cannot be represented.
    return TReportTime{utcSecs, t.isValid() ? t.offsetFromUtc() / 60 : 0};
}

TReportFigures CollectFigures(const std::optional<QString> &group, const TCpuSampler &cpu)
{
    TReportFigures f;
    // An empty host name leaves ComputerName unset rather than empty.
    if (const QString name = QSysInfo::machineHostName(); !name.isEmpty())
        f.ComputerName = name;
    f.Group = group;

    const TLoginTimes logins = ReadLoginTimes();
    if (logins.LastLoginUtc)
        f.LastLogin = LocalReportTime(*logins.LastLoginUtc);
    if (logins.LastLogoutUtc)
        f.LastLogout = LocalReportTime(*logins.LastLogoutUtc);
    f.CurrentTime = LocalReportTime(QDateTime::currentSecsSinceEpoch());

    const TMemoryFigures memory = ReadMeminfo();
    f.Physical = memory.Physical;
    f.Paging = memory.Paging;

    const std::optional<int> last = cpu.Last(), average = cpu.Average();
    // Processor figures are set only when both exist, that is, after at least two samples between
    // which the tick counters advanced.
    if (last && average)
        f.Processor = TProcessorLoad{*last, *average};

    f.Disks = CollectDisks();
    f.Addresses = LocalIPv4Addresses();
    return f;
}
