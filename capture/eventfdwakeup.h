#pragma once

// An eventfd that a capture thread polls beside its device so that another thread can wake
// it at once (to stop). The descriptor is -1 when it could not be made; then the thread
// notices a stop only at its next poll time-out.
class EventFdWakeup
{
public:
    EventFdWakeup();
    ~EventFdWakeup();
    EventFdWakeup(const EventFdWakeup&) = delete;
    EventFdWakeup& operator=(const EventFdWakeup&) = delete;

    int fd() const { return m_fd; }
    void wake();
    void clear();

private:
    int m_fd = -1;
};
