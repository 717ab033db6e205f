/*
 * Encodes and decodes the hub's datagrams: the four-byte magic, then packet id, function code and
 * data length as little-endian 16-bit values, then the data. WriteDatagram and EncodeDatagram
 * build datagrams and cut the data to MaxDatagramData. ReadReceivedDatagram checks the arrived
 * length against the fields read by ReadDatagramHeader. It points into the received bytes rather
 * than copying them.
 */
#include "link/datagram.h"

#include <algorithm>
#include <cstring>

namespace
{

void PutU16(char *p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    // Low byte first: 0x1234 is written as the bytes 34 12.
    p[1] = char(v >> 8);
}

uint16_t GetU16(const char *p)
{
    // Each byte passes through uint8_t first, so a negative char does not spread sign bits into
    // the result.
    return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
}

} // namespace

int WriteDatagram(char *out, uint16_t packetId, uint16_t fun, const char *data, int length)
{
    // A negative length writes no data, and a longer one is cut to 1014 bytes.
    const int n = std::clamp(length, 0, MaxDatagramData);
    std::memcpy(out, DatagramMagic, 4);
    PutU16(out + 4, packetId);
    PutU16(out + 6, fun);
    PutU16(out + 8, uint16_t(n));
    if (n > 0)
        std::memcpy(out + DatagramHeaderSize, data, size_t(n));
    return DatagramHeaderSize + n;
}

QByteArray EncodeDatagram(uint16_t packetId, uint16_t fun, const QByteArray &data)
{
    // The buffer is sized to the cut length, which matches what WriteDatagram fills, so no byte is
    // left uninitialized.
    QByteArray out(DatagramHeaderSize + std::min<qsizetype>(data.size(), MaxDatagramData), Qt::Uninitialized);
    WriteDatagram(out.data(), packetId, fun, data.constData(),
                  int(std::min<qsizetype>(data.size(), MaxDatagramData)));
    return out;
}

bool ReadDatagramHeader(const char *bytes, int64_t length, TDatagramHeader *header)
{
    if (length < DatagramHeaderSize)
        return false;
    // The magic is only recorded here, not required; the header is read either way.
    header->MagicOk = std::memcmp(bytes, DatagramMagic, 4) == 0;
    header->PacketId = GetU16(bytes + 4);
    header->Fun = GetU16(bytes + 6);
    header->DataLength = GetU16(bytes + 8);
    return true;
}

bool ReadReceivedDatagram(const char *bytes, int64_t length, TReceivedDatagram *out)
{
    if (length > MaxDatagramSize)
        return false;
    TDatagramHeader header;
    if (!ReadDatagramHeader(bytes, length, &header))
        return false;
    // A truncated datagram would be decoded as if it were whole: drop it.
    if (header.DataLength > length - DatagramHeaderSize)
        return false;
    out->PacketId = header.PacketId;
    out->Fun = header.Fun;
    out->Data = bytes + DatagramHeaderSize;
    out->DataLength = header.DataLength;
    return true;
}
