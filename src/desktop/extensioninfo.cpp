/*
 * Looks up the command that opens a file extension in a registry view. GetAssociation gathers up
 * to four class names from the per-user Explorer key and from the extension's own class key. It
 * resolves each through GetShellOpenCommand and keeps the first non-empty command in a fixed order
 * of preference. Known only says that one of the two keys exists, even when no command was found.
 */
#include "desktop/extensioninfo.h"

QString GetShellOpenCommand(const TRegistry &registry, const QString &className)
{
    constexpr TRegistryRoot root = TRegistryRoot::ClassesRoot;
    if (className.isEmpty() || !registry.KeyExists(root, className))
        return QString();
    const QString shell = className + QStringLiteral("\\shell");
    if (!registry.KeyExists(root, shell))
        return QString();
    // The default value of the shell key names the preferred verb; only when it is empty are open
    // and then opennew tried.
    QString verb = registry.DefaultValue(root, shell);
    if (verb.isEmpty()) {
        if (registry.KeyExists(root, shell + QStringLiteral("\\open")))
            verb = QStringLiteral("open");
        else if (registry.KeyExists(root, shell + QStringLiteral("\\opennew")))
            verb = QStringLiteral("opennew");
        else
            return QString();
    }
    // For example, class htmlfile with verb open reads the default value of
    // htmlfile\shell\open\command.
    const QString command = shell + u'\\' + verb + QStringLiteral("\\command");
    if (!registry.KeyExists(root, command))
        return QString();
    return registry.DefaultValue(root, command);
}

TAssociation GetAssociation(const TRegistry &registry, const QString &extension)
{
    TAssociation result;
    if (extension.isEmpty())
        return result;
    // Slots are filled by position, so the loop below chooses by priority rather than by lookup
    // order: a user ProgID wins over the class's file type even though both are read.
    QString candidates[4]; // user's application, user's ProgID, file type, perceived type

    const QString userKey =
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + extension;
    // Either key on its own marks the extension as known.
    if (registry.KeyExists(TRegistryRoot::CurrentUser, userKey)) {
        result.Known = true;
        const QString progId =
            registry.ReadValue(TRegistryRoot::CurrentUser, userKey, QStringLiteral("ProgID"));
        const QString application =
            registry.ReadValue(TRegistryRoot::CurrentUser, userKey, QStringLiteral("Application"));
        if (!application.isEmpty())
            candidates[0] = GetShellOpenCommand(registry, QStringLiteral("Applications\\") + application);
        if (!progId.isEmpty())
            candidates[1] = GetShellOpenCommand(registry, progId);
    }

    if (registry.KeyExists(TRegistryRoot::ClassesRoot, extension)) {
        result.Known = true;
        const QString fileType = registry.DefaultValue(TRegistryRoot::ClassesRoot, extension);
        const QString perceived =
            registry.ReadValue(TRegistryRoot::ClassesRoot, extension, QStringLiteral("PerceivedType"));
        if (!fileType.isEmpty())
            candidates[2] = GetShellOpenCommand(registry, fileType);
        if (!perceived.isEmpty())
            candidates[3] =
                GetShellOpenCommand(registry, QStringLiteral("SystemFileAssociations\\") + perceived);
    }

    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty()) {
            result.Command = candidate;
            break;
        }
    }
    return result;
}
