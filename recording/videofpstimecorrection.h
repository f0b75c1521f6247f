#pragma once

#include <QTime>

#include <chrono>
#include <cstdint>
#include <functional>

// Measures how long each run of `fps` ticks really took and works out how much to add to the
// ticker's period so that the ticks keep to the wall clock; also the recording-time clock.
class VideoFpsTimeCorrection
{
public:
    using TimeAverType = int;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The clock is replaceable so the arithmetic can be checked without waiting.
    explicit VideoFpsTimeCorrection(Clock clock = &std::chrono::steady_clock::now);

    void clear(int fps, TimeAverType averaging);
    // Call once per tick. True at the end of each measured run, with the per-tick correction
    // in `correction` (0 when the run kept time within 11 µs); false otherwise.
    bool checkNeedCorrection(std::chrono::microseconds& correction);
    // Whole seconds since clear(), from 00:00:00.
    QTime recordedTime() const;
    std::chrono::microseconds elapsed() const;
    // Since clear(), up to `moment` on the steady clock.
    std::chrono::microseconds elapsedAt(std::chrono::steady_clock::time_point moment) const;
    int lastCorrection() const { return m_lastCorrection; }

private:
    Clock m_clock;
    TimeAverType m_averaging = 1;
    int m_framesPerInterval = 0;
    int m_frameCount = 0;
    std::int64_t m_accumulatedUs = 0;
    int m_intervalCount = 0;
    std::chrono::steady_clock::time_point m_intervalStart;
    std::chrono::steady_clock::time_point m_recordingStart;
    int m_lastCorrection = 0;
};
