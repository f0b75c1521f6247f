#include "recording/threadeventtimerprivate.h"

#include "core/timedmutex.h"

namespace {
// Ticks missed while the ticker thread could not run are made up, up to this much time.
constexpr std::chrono::milliseconds MaxCatchUp(1000);
}  // namespace

ThreadEventTimerPrivate::ThreadEventTimerPrivate(QObject* parent)
    : QObject(parent)
{
}

void ThreadEventTimerPrivate::init(const std::chrono::microseconds& period, TimedMutex* lock)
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
    // Deadlines follow one another by the period rather than starting at each wake-up, so the
    // time the thread takes to wake and signal never adds up over a recording.
    auto deadline = std::chrono::steady_clock::now();
    for (;;) {
        deadline += period();
        const auto now = std::chrono::steady_clock::now();
        if (deadline + MaxCatchUp < now)
            deadline = now;  // starved for long: start afresh instead of firing a burst
        if (m_runLock->try_lock_until(deadline)) {
            m_runLock->unlock();
            return;
        }
        emit timeOut();
    }
}
