#include "storage/inifile.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

// The user's decimal separator when it is one character, else ".".
QChar LocaleDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 ? point.front() : QChar(u'.');
}

} // namespace

QString FloatToText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', LocaleDecimalPoint());
    return text;
}

bool TextToFloat(const QString &text, double *value)
{
    const QString trimmed = text.trimmed();
    const QChar localePoint = LocaleDecimalPoint();
    QByteArray ascii;
    ascii.reserve(trimmed.size());
    int separators = 0;
    for (QChar c : trimmed) {
        if (c == u'.' || c == u',' || c == localePoint) {
            ++separators;
            c = u'.';
        }
        if (c.unicode() > 0x7f)
            return false;
        ascii.append(char(c.unicode()));
    }
    if (separators > 1 || ascii.isEmpty())
        return false;
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double result = 0;
    const auto parsed = std::from_chars(begin, end, result, std::chars_format::general);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(result))
        return false;
    if (value)
        *value = result;
    return true;
}
