/*
 * Finds or creates the hub's per-user data folder and names its three files inside it.
 */
#include "desktop/datafolder.h"

#include "desktop/privatefolder.h"

#include <QDir>
#include <QStandardPaths>

namespace
{

// One plain folder name: no separator, not "." or "..".
bool IsFolderName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

QString WithSlash(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    // cleanPath drops a trailing "/" except on the root, so "/" stays "/" rather than becoming
    // "//".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

} // namespace

QString ResolveDataFolder(const QString &vendor, const QString &appKey, const QString &overrideFolder)
{
    if (!overrideFolder.isEmpty()) {
        // An override is resolved against the current directory and skips the plain-name checks
        // below.
        const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(overrideFolder));
        return EnsurePrivateFolder(folder) ? WithSlash(folder) : QString();
    }
    if (!IsFolderName(vendor) || !IsFolderName(appKey))
        return QString();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QString();
    const QString folder = base + u'/' + vendor + u'/' + appKey;
    return EnsurePrivateFolder(folder) ? WithSlash(folder) : QString();
}

TDataFiles DataFilePaths(const QString &folder)
{
    // Relies on the folder already ending with "/", as ResolveDataFolder returns it.
    return TDataFiles{folder + QStringLiteral("zevoro.ini"), folder + QStringLiteral("clients.ini"),
                      folder + QStringLiteral("monitor.ini")};
}
