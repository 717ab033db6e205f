/*
 * Builds the Latin-1 identification block from a tag, a volume serial and a computer name, with
 * each field followed by "|". A serial of 0x1A2B is written as 00001A2B.
 */
#include "desktop/identification.h"

#include "app/version.h"

QByteArray IdentificationBlock(const QString &tag, uint32_t volumeSerial, const QString &computerName)
{
    QByteArray block = tag.toLatin1();
    block += '|';
    block += QByteArray::number(volumeSerial, 16).toUpper().rightJustified(8, '0');
    block += "|0|";
    block += BuildNumber;
    block += '|';
    block += computerName.isEmpty() ? QByteArray("<noname>") : computerName.toLatin1();
    block += '|';
    return block;
}
