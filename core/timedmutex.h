#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A timed lock (Lockable and TimedLockable, so std::unique_lock and std::lock_guard take it)
// made of a std::mutex and a condition variable. std::timed_mutex waits on a steady-clock
// deadline with pthread_mutex_clocklock, which ThreadSanitizer does not intercept: it then
// misses the locking and reports races that are none. A waiter here sleeps in
// pthread_cond_clockwait, which it does see. Not recursive: no holder locks it twice.
class TimedMutex
{
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void lock()
    {
        std::unique_lock<std::mutex> state(m_state);
        m_released.wait(state, [this] { return !m_held; });
        m_held = true;
    }

    bool try_lock()
    {
        std::lock_guard<std::mutex> state(m_state);
        if (m_held)
            return false;
        m_held = true;
        return true;
    }

    template<class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline)
    {
        std::unique_lock<std::mutex> state(m_state);
        if (!m_released.wait_until(state, deadline, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }

    template<class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }

    void unlock()
    {
        {
            std::lock_guard<std::mutex> state(m_state);
            m_held = false;
        }
        // All: a waiter whose deadline passes at this moment must not swallow the wake-up.
        m_released.notify_all();
    }

private:
    std::mutex m_state;  // guards m_held
    std::condition_variable m_released;
    bool m_held = false;
};
