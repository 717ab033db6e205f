/*
 * Reads a whole file in 8 KB chunks until end of file. It gives nullopt on an open or read
 * failure, or once the text passes 1 MiB, and never returns a truncated text.
 */
#include "procfile.h"

#include <QFile>

std::optional<QByteArray> ReadProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    constexpr qint64 Limit = 1 << 20;
    QByteArray text;
    char buf[8192];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buf, n);
        if (text.size() > Limit)
            return std::nullopt;
    }
    return text;
}
