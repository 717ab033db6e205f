/*
 * Turns a client record into the lines of the details view; each line carries its group, its text
 * and a ball for a monitored figure's status against the thresholds. Lines come out grouped in the
 * fixed order network, session, memory, processor, disks. The details view's in-place update
 * depends on that order, because it walks the lines and moves to the next header row on each
 * change of group.
 */
#include "monitor/detailslines.h"

#include "clients/client.h"
#include "clients/iso8601.h"
#include "desktop/ipv4class.h"
#include "desktop/sizetext.h"
#include "monitor/status.h"

namespace {

constexpr int InternetAddress = 6; // ClassifyIPv4: outside loopback, private and link-local ranges

QString Number(int64_t value)
{
    return QString::number(value);
}

} // namespace

QString DetailsGroupHeader(int group)
{
    switch (group) {
    case DetailsNetwork:
        return QStringLiteral("Network IP");
    case DetailsSession:
        return QStringLiteral("Session time");
    case DetailsMemory:
        return QStringLiteral("Used memory");
    case DetailsProcessor:
        return QStringLiteral("Processor utilization");
    case DetailsDisks:
        return QStringLiteral("Used space in hard disks");
    default:
        return {};
    }
}

QList<TDetailLine> DetailLines(const TClient &c, const TThresholds &t)
{
    QList<TDetailLine> lines;
    lines.reserve(21);
    // A line added without a ball keeps -1, no status.
    auto add = [&lines](int group, QString caption, int ball = -1) {
        lines.append(TDetailLine{group, std::move(caption), ball});
    };

    // Any address that ClassifyIPv4 puts outside that class, private or loopback included, is
    // shown as UNKNOWN rather than as its own text.
    if (ClassifyIPv4(c.ClientIp) == InternetAddress)
        add(DetailsNetwork, QStringLiteral("Internet IP: ") + c.ClientIp);
    else
        add(DetailsNetwork, QStringLiteral("Internet IP: UNKNOWN"));
    if (!c.LocalIpList.isEmpty())
        add(DetailsNetwork, QStringLiteral("Local IP list: ") + c.LocalIpList);

    // Login and logout in the hub's time; the client's clock as it reads, with its zone.
    if (c.Session.LastLogout.Exists)
        add(DetailsSession, QStringLiteral("Last logout: ") + DateTimeText(ToLocalTime(c.Session.LastLogout)));
    if (c.Session.LastLogin.Exists)
        add(DetailsSession, QStringLiteral("Last login: ") + DateTimeText(ToLocalTime(c.Session.LastLogin)));
    if (c.Session.CurrentTime.Exists)
        add(DetailsSession, QStringLiteral("Current time: ") + DisplayText(c.Session.CurrentTime, true));
    // These two lines are added for every client, with no existence check.
    add(DetailsSession, QStringLiteral("First seen online: ") + DateTimeText(c.FirstSeen));
    add(DetailsSession, QStringLiteral("Last seen online: ") + DateTimeText(c.LastSeen));

    const TMemory &m = c.Memory;
    // Both the percentage and the free megabytes must be reported, since a single -1 drops the
    // whole line. Only the physical line gets a ball; the paging line has none.
    if (m.PhysicalAvail >= 0 && m.PhysicalVal >= 0)
        add(DetailsMemory,
            QStringLiteral("Physical: ") + Number(m.PhysicalVal) + QStringLiteral("%, free: ") + Number(m.PhysicalAvail) +
                QStringLiteral("MB"),
            MemoryStatus(&c, t));
    if (m.PagingAvail >= 0 && m.PagingVal >= 0)
        add(DetailsMemory, QStringLiteral("Paging file: ") + Number(m.PagingVal) + QStringLiteral("%, free: ") +
                               Number(m.PagingAvail) + QStringLiteral("MB"));

    // The last reading has no ball; only the 30-second average is rated, by ProcessorStatus.
    if (c.ProcessorLst >= 0)
        add(DetailsProcessor, QStringLiteral("Last: ") + Number(c.ProcessorLst) + u'%');
    if (c.ProcessorAvr >= 0)
        add(DetailsProcessor, QStringLiteral("Average: ") + Number(c.ProcessorAvr) + QStringLiteral("% (30sec.)"),
            ProcessorStatus(&c, t));

    for (const TDisk &d : c.Disks) {
        if (d.Letter.unicode() == 0 || d.Free < 0 || d.Val < 0)
            continue;
        // Each disk is rated on its own by DiskLineStatus, so disks can show different balls.
        // Unlike memory, the free space goes through SizeText instead of being printed as
        // megabytes.
        add(DetailsDisks,
            QString(d.Letter) + QStringLiteral(": ") + Number(d.Val) + QStringLiteral("%, free: ") + SizeText(d.Free),
            DiskLineStatus(d, t));
    }
    return lines;
}
