// Any bytes as one received datagram: the receive rule either drops it or
// hands out data that lies inside what arrived, and framing it again gives
// the same header fields and data back.
#include "link/datagram.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    // An exact-size copy, so reading one byte too far is caught.
    char *copy = static_cast<char *>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, bytes, size);
    TReceivedDatagram datagram;
    if (ReadReceivedDatagram(copy, int64_t(size), &datagram)) {
        if (size < size_t(DatagramHeaderSize) || size > size_t(MaxDatagramSize))
            std::abort();
        if (datagram.Data != copy + DatagramHeaderSize ||
            datagram.DataLength > int(size) - DatagramHeaderSize)
            std::abort();
        const QByteArray data(datagram.Data, datagram.DataLength);
        const QByteArray again = EncodeDatagram(datagram.PacketId, datagram.Fun, data);
        TReceivedDatagram back;
        if (!ReadReceivedDatagram(again.constData(), again.size(), &back) || back.Fun != datagram.Fun ||
            back.PacketId != datagram.PacketId || QByteArray(back.Data, back.DataLength) != data)
            std::abort();
    }
    std::free(copy);
    return 0;
}
