/*
 * Parses /proc/meminfo into name-to-kB fields and derives free and total physical memory and
 * paging space in whole MB. Free physical memory prefers MemAvailable and otherwise sums MemFree,
 * Buffers and Cached. A pair whose needed fields are missing stays empty rather than becoming
 * zero.
 */
#include "meminfo.h"

#include "procfile.h"

#include <QHash>

namespace {

// "MemTotal:       24683536 kB" -> key "MemTotal", kB 24683536.
QHash<QByteArray, int64_t> ReadFields(const QByteArray &text)
{
    QHash<QByteArray, int64_t> fields;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with the colon first, has no key and is skipped.
        if (colon <= 0)
            continue;
        const QList<QByteArray> words = line.mid(colon + 1).simplified().split(' ');
        // Accepts a bare number or a number followed by "kB". A line with any other unit or extra
        // words is skipped.
        if (words.isEmpty() || (words.size() > 1 && words.at(1) != "kB") || words.size() > 2)
            continue;
        bool ok = false;
        const qlonglong kb = words.at(0).toLongLong(&ok);
        // A negative or non-numeric value is left out, so its key counts as missing.
        if (ok && kb >= 0)
            fields.insert(line.left(colon), kb);
    }
    return fields;
}

} // namespace

TMemoryFigures ParseMeminfo(const QByteArray &text)
{
    const QHash<QByteArray, int64_t> kb = ReadFields(text);
    TMemoryFigures m;
    // Rounds down: 24683536 kB becomes 24105 MB, and 1023 kB becomes 0.
    auto mb = [](int64_t k) { return k / 1024; };
    if (kb.contains("MemTotal")) {
        std::optional<int64_t> freeKb;
        if (kb.contains("MemAvailable"))
            freeKb = kb.value("MemAvailable");
        else if (kb.contains("MemFree"))
            freeKb = kb.value("MemFree") + kb.value("Buffers") + kb.value("Cached");
        if (freeKb)
            m.Physical = TAmount{mb(*freeKb), mb(kb.value("MemTotal"))};
    }
    if (kb.contains("SwapTotal") && kb.contains("SwapFree"))
        m.Paging = TAmount{mb(kb.value("SwapFree")), mb(kb.value("SwapTotal"))};
    return m;
}

TMemoryFigures ReadMeminfo(const QString &path)
{
    const std::optional<QByteArray> text = ReadProcFile(path);
    return text ? ParseMeminfo(*text) : TMemoryFigures{};
}
