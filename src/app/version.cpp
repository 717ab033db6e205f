/*
 * Formats the version text and a program's one-line version banner.
 */
#include "app/version.h"

QString VersionText()
{
    return QStringLiteral(ZEVORO_VERSION_TEXT);
}

QString VersionLine(const QString &program)
{
    return program + QStringLiteral(" %1 (build %2)").arg(VersionText(), QLatin1StringView(BuildNumber));
}
