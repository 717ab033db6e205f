/*
 * Parses dotted IPv4 text into 32-bit numbers and keeps a list of network and mask pairs that
 * Accepts matches sender addresses against. Each SetRules call replaces the whole list.
 */
#include "link/senderfilter.h"

#include <QStringList>

#include <algorithm>

bool ParseIPv4(QStringView text, uint32_t *address)
{
    uint32_t result = 0;
    int fields = 0;
    int digits = 0;
    uint32_t field = 0;
    // The loop runs one step past the end, so the end of the text closes the last field the way a
    // dot does.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'.') {
            // An empty field fails, as in "1..2.3" or with a trailing dot, and so does a fifth
            // field.
            if (digits == 0 || ++fields > 4)
                return false;
            result = (result << 8) | field;
            field = 0;
            digits = 0;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9' || ++digits > 3)
            return false;
        field = field * 10 + uint32_t(c - u'0');
        if (field > 255)
            return false;
    }
    if (fields != 4)
        return false;
    *address = result;
    return true;
}

bool TSenderFilter::SetRules(const QString &list, QString *badEntry)
{
    std::vector<TRange> ranges;
    bool allGood = true;
    for (const QString &raw : list.split(u',', Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype slash = entry.indexOf(u'/');
        uint32_t address = 0;
        int bits = 32;
        bool ok = ParseIPv4(QStringView(entry).left(slash < 0 ? entry.size() : slash), &address);
        if (ok && slash >= 0) {
            const QStringView prefix = QStringView(entry).mid(slash + 1);
            ok = !prefix.isEmpty() && prefix.size() <= 2 &&
                 std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            bits = ok ? prefix.toInt() : 0;
            ok = ok && bits <= 32;
        }
        if (!ok) {
            if (badEntry && allGood)
                *badEntry = entry;
            allGood = false;
            continue;
        }
        // Prefix 0 is handled on its own because a shift by 32 is undefined. /24 gives mask
        // 0xFFFFFF00, and the address is cut down to its network.
        const uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
        ranges.push_back({address & mask, mask});
    }
    FRanges = std::move(ranges);
    // Any bad entry closes the filter, so a list whose entries are all bad accepts no one.
    FClosed = !allGood;
    return allGood;
}

bool TSenderFilter::Accepts(uint32_t ipv4) const
{
    if (AcceptsAll())
        return true;
    for (const TRange &r : FRanges) {
        if ((ipv4 & r.Mask) == r.Net)
            return true;
    }
    return false;
}

bool TSenderFilter::Accepts(const QString &dottedIpv4) const
{
    if (AcceptsAll())
        return true;
    uint32_t address = 0;
    // Text that does not parse, such as an empty sender, is refused unless everyone is accepted.
    return ParseIPv4(dottedIpv4, &address) && Accepts(address);
}
