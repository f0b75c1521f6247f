#include "core/fileflock.h"
#include "core/corelog.h"

#include "core/regularfile.h"
#include "core/systemerror.h"

#include <QDebug>
#include <QDeadlineTimer>

#include <cerrno>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>


FileFlock::FileFlock(const QString& path, int openFlags)
{
    // Close-on-exec (RegularFile): a program started from here must not keep the lock after this
    // one ends.
    RegularFile file(path, openFlags);
    if (!file.isOpen()) {
        m_error = file.error();
        m_notRegularFile = file.notRegular();
        return;
    }
    if (::flock(file.descriptor(), LOCK_EX | LOCK_NB) != 0) {
        m_error = errno;
        return;
    }
    m_fd = file.release();
}

FileFlock FileFlock::waitFor(const QString& path, std::chrono::milliseconds limit)
{
    FileFlock lock;
    RegularFile file(path, O_RDWR | O_CREAT, 0666);
    if (!file.isOpen()) {
        lock.m_error = file.error();
        lock.m_notRegularFile = file.notRegular();
        return lock;
    }
    // flock() cannot wait for a limited time, so the lock is tried again every millisecond: a
    // waiter costs next to nothing, and finds the lock soon after a short holder lets it go.
    constexpr std::chrono::milliseconds RetryInterval{1};
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (::flock(file.descriptor(), LOCK_EX | LOCK_NB) == 0) {
            lock.m_fd = file.release();
            return lock;
        }
        const int error = errno;
        const bool busy = error == EWOULDBLOCK || error == EINTR;
        if (!busy || deadline.hasExpired()) {
            lock.m_error = busy ? EWOULDBLOCK : error;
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
    , m_notRegularFile(other.m_notRegularFile)
{
    other.m_fd = -1;
    other.m_error = 0;
    other.m_notRegularFile = false;
}

FileFlock& FileFlock::operator=(FileFlock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_notRegularFile = other.m_notRegularFile;
        other.m_fd = -1;
        other.m_error = 0;
        other.m_notRegularFile = false;
    }
    return *this;
}

bool FileFlock::heldElsewhere() const
{
    return m_error == EWOULDBLOCK;
}

QString FileFlock::errorString() const
{
    return m_notRegularFile ? QStringLiteral("not a regular file") : systemErrorText(m_error);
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
