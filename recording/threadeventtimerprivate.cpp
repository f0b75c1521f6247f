#include "recording/threadeventtimerprivate.h"

ThreadEventTimerPrivate::ThreadEventTimerPrivate(QObject* parent)
    : QObject(parent)
{
}

void ThreadEventTimerPrivate::init(const std::chrono::microseconds& period, std::timed_mutex* lock)
{
    m_basePeriod = period;
    m_periodUs.store(period.count());
    m_runLock = lock;
}

void ThreadEventTimerPrivate::setTimeCorrection(const std::chrono::microseconds& correction)
{
    const auto corrected = static_cast<std::int32_t>(m_periodUs.load() + correction.count());
    // A zero period would make the ticker fire without waiting at all.
    m_periodUs.store(corrected <= 0 ? m_basePeriod.count() : corrected);
}

std::chrono::microseconds ThreadEventTimerPrivate::period() const
{
    return std::chrono::microseconds(m_periodUs.load());
}

void ThreadEventTimerPrivate::start()
{
    if (!m_runLock)
        return;
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + period();
        if (m_runLock->try_lock_until(deadline)) {
            m_runLock->unlock();
            return;
        }
        emit timeOut();
    }
}
