#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The whole text of a small kernel or system file (at most 1 MB); empty when
// it cannot be read. Files under /proc report a size of 0, so this reads
// until the end instead of trusting the size.
std::optional<QByteArray> ReadProcFile(const QString &path);
