/*
 * Loads files from the fixtures folder named by ZEVORO_REPORT_FIXTURES; a file that cannot be
 * opened ends the whole run through qFatal.
 */
#pragma once

#include <QFile>
#include <QString>
#include <QTest>

// A small file from tests/tools/fixtures.
inline QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(ZEVORO_REPORT_FIXTURES "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

inline QString FixturePath(const char *name)
{
    return QStringLiteral(ZEVORO_REPORT_FIXTURES "/") + QLatin1StringView(name);
}
