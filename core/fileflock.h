#pragma once

#include <QString>

#include <chrono>

// An exclusive flock() on a file, taken without waiting. While it is held, every other attempt
// to take it is refused: from another process, and from another FileFlock in this one. The lock
// goes with this object, or with the process when it ends in any way.
class FileFlock
{
public:
    FileFlock() = default;
    explicit FileFlock(const QString& path);
    // The lock on path, made when missing, waiting while another holds it for at most `limit`;
    // after that it is not held and heldElsewhere() is true.
    static FileFlock waitFor(const QString& path, std::chrono::milliseconds limit);
    ~FileFlock();
    FileFlock(FileFlock&& other) noexcept;
    FileFlock& operator=(FileFlock&& other) noexcept;
    FileFlock(const FileFlock&) = delete;
    FileFlock& operator=(const FileFlock&) = delete;

    bool held() const { return m_fd >= 0; }
    // Someone else holds the lock on the file.
    bool heldElsewhere() const;
    // The errno of the failed open or lock; 0 while held or before any attempt.
    int error() const { return m_error; }
    void release();

private:
    int m_fd = -1;
    int m_error = 0;
};
