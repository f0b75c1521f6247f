#pragma once

#include <QString>

#include <chrono>

#include <fcntl.h>

// An exclusive flock() on a file, taken without waiting. While it is held, every other attempt
// to take it is refused: from another process, and from another FileFlock in this one. The lock
// goes with this object, or with the process when it ends in any way. Only a regular file is
// locked: a FIFO, device or folder under the name is never opened (RegularFile).
class FileFlock
{
public:
    FileFlock() = default;
    // Opens `path` with `openFlags` (RegularFile) and locks it.
    explicit FileFlock(const QString& path, int openFlags = O_RDONLY);
    // The lock on path, made when missing, waiting while another holds it for at most `limit`;
    // after that it is not held and heldElsewhere() is true.
    static FileFlock waitFor(const QString& path, std::chrono::milliseconds limit);
    ~FileFlock();
    FileFlock(FileFlock&& other) noexcept;
    FileFlock& operator=(FileFlock&& other) noexcept;
    FileFlock(const FileFlock&) = delete;
    FileFlock& operator=(const FileFlock&) = delete;

    bool held() const { return m_fd >= 0; }
    // The locked file's descriptor, for reading or changing the very file locked; this object
    // keeps it. -1 while not held.
    int descriptor() const { return m_fd; }
    // Someone else holds the lock on the file.
    bool heldElsewhere() const;
    // The name holds something other than a regular file, left as it is.
    bool notRegularFile() const { return m_notRegularFile; }
    // The errno of the failed open or lock; 0 while held, before any attempt, or when the name is
    // no regular file.
    int error() const { return m_error; }
    // Why the lock is not held, as messages show it.
    QString errorString() const;
    void release();

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_notRegularFile = false;
};
