#include "desktop/privatefolder.h"

#include <QDir>
#include <QFileInfo>

bool EnsurePrivateFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Walk down from the root so each new level gets the owner-only mode.
    qsizetype next = 1;
    while (true) {
        const qsizetype slash = clean.indexOf(u'/', next);
        const QString level = slash < 0 ? clean : clean.first(slash);
        if (!level.isEmpty() && !QFileInfo(level).isDir()) {
            // Another process may have made it meanwhile: check again before giving up.
            if (!QDir().mkdir(level, ownerOnly) && !QFileInfo(level).isDir())
                return false;
        }
        if (slash < 0)
            return true;
        next = slash + 1;
    }
}
