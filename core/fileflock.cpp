#include "core/fileflock.h"
#include "core/corelog.h"

#include "core/systemerror.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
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

FileFlock FileFlock::waitFor(const QString& path)
{
    FileFlock lock;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        lock.m_error = errno;
        return lock;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        lock.m_error = errno;
        ::close(fd);
        return lock;
    }
    lock.m_fd = fd;
    return lock;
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
