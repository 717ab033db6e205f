#pragma once

#include "link/datagram.h"

#include <cstdint>
#include <memory>

// The hub's receiving UDP socket: bound to every local IPv4 interface, never
// blocking, and read in batches of up to BatchSize datagrams per system call
// into buffers allocated once. A datagram longer than MaxDatagramSize is never
// cut to look whole: its length shows as more than MaxDatagramSize.
class TUdpReceiver
{
public:
    static constexpr int BatchSize = 64;

    TUdpReceiver();
    ~TUdpReceiver(); // closes the socket
    TUdpReceiver(const TUdpReceiver &) = delete;
    TUdpReceiver &operator=(const TUdpReceiver &) = delete;

    // Binds 0.0.0.0:port (0 for any free port) without sharing the address,
    // so a port held by another program fails here. False on any failure.
    bool Bind(uint16_t port);
    int Descriptor() const { return FFd; }
    // The bound port; 0 without a socket.
    uint16_t LocalPort() const;
    // Closes the socket at once (the port is free again).
    void Close();

    // Reads what is waiting, up to BatchSize datagrams, without blocking.
    // Returns how many were read; 0 when none wait or the read failed.
    int ReadBatch();
    // The i-th datagram of the last batch (0 <= i < ReadBatch's result).
    const char *Bytes(int i) const { return FBuffers.get() + size_t(i) * BufferSize; }
    int64_t Length(int i) const;
    // The sender's IPv4 address, host byte order.
    uint32_t FromIPv4(int i) const;

private:
    // One byte more than the largest datagram the hub accepts: a longer one
    // is cut by the kernel, which marks it, and is then reported too long.
    static constexpr int BufferSize = MaxDatagramSize + 1;

    struct TBatch;
    int FFd = -1;
    std::unique_ptr<char[]> FBuffers;
    std::unique_ptr<TBatch> FBatch;
};
