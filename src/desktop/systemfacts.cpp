/*
 * Gathers the volume serial and host name for the identification block, using statvfs on the
 * temporary folder and Qt's host-name lookup.
 */
#include "desktop/systemfacts.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <sys/statvfs.h>

uint32_t VolumeSerialOfTempFolder()
{
    struct statvfs info {
    };
    if (::statvfs(QFile::encodeName(QDir::tempPath()).constData(), &info) != 0)
        return 0;
    return uint32_t(info.f_fsid & 0xFFFFFFFFu);
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}
