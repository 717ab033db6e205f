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

// One received datagram after the hub's receive rule; Data points into the
// bytes that were handed to ReadReceivedDatagram and lives as long as they do.
struct TReceivedDatagram {
    uint16_t PacketId = 0;
    uint16_t Fun = 0;
    const char *Data = nullptr;
    int DataLength = 0;
};

// The hub's rule for one datagram as it arrived (length = the bytes that arrived):
// false (dropped) when it is shorter than the header, longer than MaxDatagramSize,
// or its header claims more data than arrived. The magic is not examined, and
// bytes beyond the header's data length are not part of the data.
bool ReadReceivedDatagram(const char *bytes, int64_t length, TReceivedDatagram *out);
