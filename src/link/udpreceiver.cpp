#include "link/udpreceiver.h"

#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Receive buffer asked of the kernel, so that bursts wait there instead of being lost.
constexpr int RecvSocketBuffer = 8 * 1024 * 1024;

void EnlargeReceiveBuffer(int fd)
{
    const int size = RecvSocketBuffer;
#ifdef SO_RCVBUFFORCE
    // Beyond net.core.rmem_max, where the process may (CAP_NET_ADMIN).
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) == 0)
        return;
#endif
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

} // namespace

struct TUdpReceiver::TBatch {
    mmsghdr Messages[BatchSize];
    iovec Pieces[BatchSize];
    sockaddr_in From[BatchSize];
};

TUdpReceiver::TUdpReceiver() = default;

TUdpReceiver::~TUdpReceiver()
{
    Close();
}

bool TUdpReceiver::Bind(uint16_t port)
{
    Close();
    FFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FFd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(FFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    EnlargeReceiveBuffer(FFd);

    FBuffers.reset(new char[size_t(BatchSize) * BufferSize]);
    FBatch = std::make_unique<TBatch>();
    for (int i = 0; i < BatchSize; ++i) {
        FBatch->Pieces[i] = iovec{FBuffers.get() + size_t(i) * BufferSize, BufferSize};
        msghdr &m = FBatch->Messages[i].msg_hdr;
        m = msghdr{};
        m.msg_iov = &FBatch->Pieces[i];
        m.msg_iovlen = 1;
    }
    return true;
}

uint16_t TUdpReceiver::LocalPort() const
{
    if (FFd < 0)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(FFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void TUdpReceiver::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

int TUdpReceiver::ReadBatch()
{
    if (FFd < 0)
        return 0;
    for (int i = 0; i < BatchSize; ++i) {
        // The kernel overwrites these with each read: set them afresh.
        msghdr &m = FBatch->Messages[i].msg_hdr;
        m.msg_name = &FBatch->From[i];
        m.msg_namelen = sizeof(sockaddr_in);
        m.msg_flags = 0;
        m.msg_control = nullptr;
        m.msg_controllen = 0;
    }
    for (;;) {
        const int n = ::recvmmsg(FFd, FBatch->Messages, BatchSize, MSG_DONTWAIT, nullptr);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0; // nothing waiting, or an error that no caller could act on
    }
}

int64_t TUdpReceiver::Length(int i) const
{
    const mmsghdr &m = FBatch->Messages[i];
    // Cut by the kernel: longer than any buffer of ours, so too long for the hub.
    if (m.msg_hdr.msg_flags & MSG_TRUNC)
        return BufferSize;
    return int64_t(m.msg_len);
}

uint32_t TUdpReceiver::FromIPv4(int i) const
{
    const msghdr &m = FBatch->Messages[i].msg_hdr;
    if (m.msg_namelen < socklen_t(sizeof(sockaddr_in)) || FBatch->From[i].sin_family != AF_INET)
        return 0;
    return ntohl(FBatch->From[i].sin_addr.s_addr);
}
