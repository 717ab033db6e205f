/*
 * Creates, reads and removes the per-user XDG autostart entry for an app key. AutostartEntryPath
 * is the single gate: every operation goes through it, and an empty path means a failed write,
 * nothing to remove, or no program. Writing quotes the program, then escapes the Exec value;
 * reading reverses these steps in the opposite order, unescaping and then splitting.
 */
#include "desktop/autostart.h"

#include "desktop/desktopexec.h"
#include "desktop/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace
{

void SetError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

// The raw value of "Exec" in the [Desktop Entry] group; false when there is none.
bool FindExecValue(const QString &text, QString *value)
{
    bool inEntry = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'[')) {
            // Only an exact "[Desktop Entry]" header opens the group, and any other header closes
            // it. The first matching Exec key wins.
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.first(equals).trimmed() != u"Exec")
            continue;
        // Blanks after "=" are dropped, but trailing ones are kept as part of the value.
        QStringView rest = QStringView(line).sliced(equals + 1);
        while (!rest.isEmpty() && (rest[0] == u' ' || rest[0] == u'\t'))
            rest = rest.sliced(1);
        *value = rest.toString();
        return true;
    }
    return false;
}

} // namespace

QString AutostartEntryPath(const QString &appKey)
{
    // These checks keep the entry a single file directly inside the autostart folder.
    if (appKey.isEmpty() || appKey.contains(u'/') || appKey == u"." || appKey == u"..")
        return QString();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        return QString();
    return base + QStringLiteral("/autostart/") + appKey + QStringLiteral(".desktop");
}

bool AutostartEntryExists(const QString &appKey)
{
    const QString path = AutostartEntryPath(appKey);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool WriteAutostartEntry(const QString &appKey, const QString &programPath, QString *errorText)
{
    const QString path = AutostartEntryPath(appKey);
    if (path.isEmpty()) {
        SetError(errorText,
                 QStringLiteral("Unable to write to %1").arg(QStringLiteral("autostart/") + appKey));
        return false;
    }
    const QString exec = EscapeDesktopString(QuoteExecArgument(programPath) + QStringLiteral(" /autorun"));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=ZEVoro\n"
                                        "Comment=Information hub\n"
                                        "Exec=") +
                         exec + QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");

    // Temporary file beside the entry, then renamed over it.
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    // The folder is created first because QSaveFile does not create missing parent folders. A
    // short write or a failed commit leaves the old entry in place.
    const bool ok = EnsurePrivateFolder(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
                    file.write(bytes) == bytes.size() && file.commit();
    if (!ok) {
        file.cancelWriting();
        SetError(errorText, QStringLiteral("Unable to write to %1").arg(path));
    }
    return ok;
}

bool RemoveAutostartEntry(const QString &appKey, QString *errorText)
{
    const QString path = AutostartEntryPath(appKey);
    if (path.isEmpty())
        return true; // no place for an entry, so there is none
    QFile file(path);
    // QFile::exists follows links, so a dangling link reports false; the isSymLink test still lets
    // such a link be removed.
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return true;
    if (!file.remove()) {
        SetError(errorText, QStringLiteral("Unable to delete %1").arg(path));
        return false;
    }
    return true;
}

QString AutostartProgram(const QString &appKey)
{
    const QString path = AutostartEntryPath(appKey);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString exec;
    QStringList arguments;
    // At most 64 KiB is read. The first split argument is the program, so "/autorun" and any later
    // arguments are ignored.
    if (!FindExecValue(QString::fromUtf8(file.read(64 * 1024)), &exec) ||
        !SplitExecArguments(UnescapeDesktopString(exec), &arguments) || arguments.isEmpty())
        return QString();
    return arguments.first();
}
