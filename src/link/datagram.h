#pragma once

#include <QByteArray>
#include <cstdint>

// Every datagram of the hub's protocol, both directions: a 10-byte header
// ("ZQP!", packet id, function code, data length; little-endian) and the data.
inline constexpr int DatagramHeaderSize = 10;
inline constexpr int MaxDatagramSize = 1024;
inline constexpr int MaxDatagramData = MaxDatagramSize - DatagramHeaderSize;
inline constexpr char DatagramMagic[4] = {'Z', 'Q', 'P', '!'};

struct TDatagramHeader {
    uint16_t PacketId = 0;
    uint16_t Fun = 0;
    uint16_t DataLength = 0;
    bool MagicOk = false;
};

// Writes header and data into out (at least DatagramHeaderSize + length bytes
// of room) and returns the datagram's length; data beyond MaxDatagramData is cut.
int WriteDatagram(char *out, uint16_t packetId, uint16_t fun, const char *data, int length);
QByteArray EncodeDatagram(uint16_t packetId, uint16_t fun, const QByteArray &data);

// Reads the header of a received datagram; false when it is shorter than the header.
bool ReadDatagramHeader(const char *bytes, int64_t length, TDatagramHeader *header);
