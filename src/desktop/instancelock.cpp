#include "desktop/instancelock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TInstanceLock::TInstanceLock(const QString &folder, const QString &name)
{
    if (!name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..")
        FPath = folder + name; // the instance name is the lock file's name
}

TInstanceLock::~TInstanceLock()
{
    Unlock();
}

TInstanceLock::TResult TInstanceLock::TryLock()
{
    if (FHandle >= 0)
        return Locked;
    if (FPath.isEmpty())
        return Error;
    const QByteArray path = QFile::encodeName(FPath);
    int fd;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Error;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? AlreadyRunning : Error;
    }
    FHandle = fd;
    // The holder's process id, for an administrator who looks; the lock does not depend on it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        Q_UNUSED(written); // a missing note changes nothing about the lock
    }
    return Locked;
}

void TInstanceLock::Unlock()
{
    if (FHandle < 0)
        return;
    ::close(FHandle); // closing the only descriptor releases the lock
    FHandle = -1;
}
