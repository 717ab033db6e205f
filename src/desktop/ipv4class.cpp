/*
 * Sorts a dotted IPv4 text into loopback, private, link-local or other address classes.
 * ClassifyIPv4 cuts the text into four fields and has ParseField read each one as a signed
 * decimal. It packs the low byte of each field into one 32-bit address and compares that against
 * fixed prefixes.
 */
#include "desktop/ipv4class.h"

#include "desktop/trimblanks.h"

#include <cstdint>

namespace
{

// A decimal integer in the 32-bit signed range, optional sign, nothing else.
bool ParseField(QStringView field, int32_t *value)
{
    field = TrimBlanks(field);
    bool negative = false;
    if (!field.isEmpty() && (field[0] == u'+' || field[0] == u'-')) {
        negative = field[0] == u'-';
        field = field.sliced(1);
    }
    if (field.isEmpty())
        return false;
    int64_t n = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c.unicode() - u'0');
        // The loop stops before the value can overflow. The limit of 2^31 lets -2147483648
        // through, while the check after negation rejects +2147483648.
        if (n > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        return false;
    *value = int32_t(n);
    return true;
}

} // namespace

int ClassifyIPv4(const QString &text)
{
    QStringView rest(text);
    uint32_t address = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView field = dot < 0 ? rest : rest.first(dot);
        // On the fourth pass only the text up to a further dot is used: for "1.2.3.4.5" the last
        // field is "4", and ".5" is ignored.
        rest = dot < 0 ? QStringView() : rest.sliced(dot + 1);
        if (i < 3 && dot < 0)
            return 0; // fewer than four fields
        int32_t value = 0;
        if (!ParseField(field, &value))
            return 0;
        address = (address << 8) | (uint32_t(value) & 0xFFu);
    }
    if (address == 0x7F000001u)
        return 1;
    if ((address & 0xFF000000u) == 0x0A000000u)
        return 2;
    if ((address & 0xFFF00000u) == 0xAC100000u)
        return 3;
    if ((address & 0xFFFF0000u) == 0xC0A80000u)
        return 4;
    if ((address & 0xFFFF0000u) == 0xA9FE0000u)
        return 5;
    return 6;
}
