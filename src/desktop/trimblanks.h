#pragma once

#include <QString>
#include <QStringView>

// Trims the way the classic string routines do: every character up to and
// including the blank (control characters too) counts as blank at either end.
inline QStringView TrimBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.sliced(first, last - first);
}
