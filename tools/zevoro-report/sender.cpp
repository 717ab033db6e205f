/*
 * Sends single reports over a UDP socket, framing each one with WriteDatagram and a fresh id from
 * TPacketIds. Open must succeed before Send, and the destructor closes the socket only when one
 * was opened.
 */
#include "sender.h"

#include "link/datagram.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TPacketIds::TPacketIds()
    : FRandom(std::random_device{}())
{
}

// Draws from 1 to 65535, so 0 never occurs, and redraws on a repeat of the last id. FLast starts
// at 0, so the first draw is always accepted.
uint16_t TPacketIds::Next()
{
    std::uniform_int_distribution<int> draw(1, 65535);
    uint16_t id = 0;
    do
        id = uint16_t(draw(FRandom));
    while (id == FLast);
    FLast = id;
    return id;
}

TReportSender::~TReportSender()
{
    if (FSocket >= 0)
        ::close(FSocket);
}

bool TReportSender::Open(QString *error)
{
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0) {
        *error = u"cannot open a UDP socket: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool TReportSender::Send(const sockaddr_in &hub, const QByteArray &report, QString *error)
{
    char datagram[MaxDatagramSize];
    // A report longer than MaxDatagramData is cut to that length. An id is used up even when the
    // send then fails.
    const int length = WriteDatagram(datagram, FIds.Next(), ReportFunctionCode, report.constData(),
                                     int(std::min<qsizetype>(report.size(), MaxDatagramData)));
    const ssize_t sent = ::sendto(FSocket, datagram, size_t(length), 0, reinterpret_cast<const sockaddr *>(&hub),
                                  sizeof hub);
    // A short send counts as a failure, just as -1 does.
    if (sent != length) {
        *error = u"cannot send the report: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
