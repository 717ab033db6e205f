#include "desktop/sizetext.h"

#include <QLocale>

QString SizeText(int64_t mb)
{
    if (mb < 1000)
        return QString::number(mb) + QStringLiteral("MB");
    // Fixed notation without group separators; only the decimal point follows the locale.
    QString number = QString::number(double(mb) / 1024.0, 'f', 1);
    const qsizetype dot = number.lastIndexOf(u'.');
    if (dot >= 0)
        number.replace(dot, 1, QLocale().decimalPoint());
    return number + QStringLiteral("GB");
}
