#include "core/fileflock.h"
#include "core/corelog.h"

#include "core/systemerror.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>


FileFlock::FileFlock(const QString& path)
{
    // Close-on-exec: a program started from here must not keep the lock after this one ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = errno;
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileFlock FileFlock::waitFor(const QString& path, std::chrono::milliseconds limit)
{
    FileFlock lock;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        lock.m_error = errno;
        return lock;
    }
    // flock() cannot wait for a limited time, so the lock is tried again every millisecond: a
    // waiter costs next to nothing, and finds the lock soon after a short holder lets it go.
    constexpr std::chrono::milliseconds RetryInterval{1};
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.m_fd = fd;
            return lock;
        }
        const int error = errno;
        const bool busy = error == EWOULDBLOCK || error == EINTR;
        if (!busy || deadline.hasExpired()) {
            lock.m_error = busy ? EWOULDBLOCK : error;
            ::close(fd);
            return lock;
        }
        std::this_thread::sleep_for(RetryInterval);
    }
}

FileFlock::~FileFlock()
{
    release();
}

FileFlock::FileFlock(FileFlock&& other) noexcept
    : m_fd(other.m_fd)
    , m_error(other.m_error)
{
    other.m_fd = -1;
    other.m_error = 0;
}

FileFlock& FileFlock::operator=(FileFlock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
        other.m_error = 0;
    }
    return *this;
}

bool FileFlock::heldElsewhere() const
{
    return m_error == EWOULDBLOCK;
}

void FileFlock::release()
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file drops its lock, even when close() reports an error.
    if (::close(m_fd) != 0)
        qCWarning(lcCore).noquote() << "Could not close a locked file:" << systemErrorText(errno);
    m_fd = -1;
}
