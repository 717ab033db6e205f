#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The identification block the about box sends with the contact address,
// as 8-bit text (Latin-1): "tag|SERIAL|0|011000|name|", the serial as eight
// upper-case hexadecimal digits, "<noname>" for a computer without a name.
QByteArray IdentificationBlock(const QString &tag, uint32_t volumeSerial, const QString &computerName);
