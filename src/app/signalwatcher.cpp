/*
 * Routes SIGINT and SIGTERM into the event loop through one socket pair: the handler writes the
 * signal number as a byte, and a read notifier on the other end emits Terminate with it.
 */
#include "app/signalwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Pipe[2] = {-1, -1};

void OnSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(Pipe[1], &byte, 1);
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject *parent) : QObject(parent)
{
    if (Pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pipe) != 0)
        return;
    ::fcntl(Pipe[1], F_SETFL, O_NONBLOCK);
    FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSignalWatcher::Readable);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

TSignalWatcher::~TSignalWatcher()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

void TSignalWatcher::Readable()
{
    unsigned char byte = 0;
    if (::read(Pipe[0], &byte, 1) == 1)
        emit Terminate(byte);
}
