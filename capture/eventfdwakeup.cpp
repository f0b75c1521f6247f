/*
 * Wraps a non-blocking eventfd. wake adds one to its counter so that a poll on fd() becomes
 * readable, and clear drains the counter so the next poll blocks again. Both calls do nothing when
 * creation failed.
 */
#include "capture/eventfdwakeup.h"
#include "capture/capturelog.h"

#include <QDebug>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

EventFdWakeup::EventFdWakeup()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        qCWarning(lcCapture) << "eventfd for the capture thread failed:" << strerror(errno);
}

EventFdWakeup::~EventFdWakeup()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void EventFdWakeup::wake()
{
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    // EAGAIN means the counter is already full, so the reader is woken anyway.
    if (::write(m_fd, &one, sizeof one) < 0 && errno != EAGAIN)
        qCWarning(lcCapture) << "waking the capture thread failed:" << strerror(errno);
}

void EventFdWakeup::clear()
{
    if (m_fd < 0)
        return;
    uint64_t value = 0;
    while (::read(m_fd, &value, sizeof value) > 0) {
    }
}
