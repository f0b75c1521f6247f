/*
 * Keeps a ticker in step with the wall clock and serves as the recording clock. clear() sets how
 * many ticks make one interval and how many intervals are averaged, and restarts both clocks.
 * checkNeedCorrection() is called once per tick and times each interval against one second. After
 * `averaging` intervals it spreads the summed deviation over all their ticks as a per-tick period
 * correction. elapsed() and recordedTime() count from the moment of the last clear().
 */
#include "recording/videofpstimecorrection.h"

#include <cstdlib>

namespace {
// Smaller deviations are measuring noise.
constexpr std::int64_t MinDeviationUs = 11;
constexpr std::int64_t OneSecondUs = 1000000;
}  // namespace

VideoFpsTimeCorrection::VideoFpsTimeCorrection(Clock clock)
    : m_clock(std::move(clock))
    , m_intervalStart(m_clock())
    , m_recordingStart(m_intervalStart)
{
}

void VideoFpsTimeCorrection::clear(int fps, TimeAverType averaging)
{
    m_framesPerInterval = fps;
    // An averaging below 1 counts as 1, so every interval then ends a measured run.
    m_averaging = averaging < 1 ? 1 : averaging;
    m_frameCount = 0;
    m_accumulatedUs = 0;
    m_intervalCount = 0;
    m_intervalStart = m_clock();
    m_recordingStart = m_intervalStart;
}

bool VideoFpsTimeCorrection::checkNeedCorrection(std::chrono::microseconds& correction)
{
    // Before clear(), or with fps 0, `correction` is left untouched and lastCorrection() keeps its
    // previous value.
    if (m_framesPerInterval <= 0)
        return false;
    m_lastCorrection = 0;
    if (++m_frameCount < m_framesPerInterval) {
        correction = std::chrono::microseconds(0);
        return false;
    }
    const auto now = m_clock();
    // Each interval is cut to whole microseconds, so up to 1 µs per interval is lost from the sum.
    m_accumulatedUs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_intervalStart).count() / 1000;
    m_intervalStart = now;
    m_frameCount = 0;
    if (++m_intervalCount < m_averaging) {
        correction = std::chrono::microseconds(0);
        return false;
    }
    // Positive when the ticks ran fast, so the period must grow.
    const std::int64_t deviation = OneSecondUs * m_intervalCount - m_accumulatedUs;
    // Example: fps 25, averaging 2, two intervals measured 1,999,500 µs; deviation 2,000,000 −
    // 1,999,500 = 500, perTick = 500 / (25 · 2) = 10 µs. The division truncates towards zero.
    std::int64_t perTick = 0;
    // The deviation is checked summed over the whole run, before it is divided per tick.
    if (std::llabs(deviation) >= MinDeviationUs)
        perTick = deviation / (static_cast<std::int64_t>(m_framesPerInterval) * m_intervalCount);
    m_lastCorrection = static_cast<int>(perTick);
    m_accumulatedUs = 0;
    m_intervalCount = 0;
    correction = std::chrono::microseconds(perTick);
    return true;
}

QTime VideoFpsTimeCorrection::recordedTime() const
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed());
    return QTime(0, 0).addSecs(static_cast<int>(seconds.count()));
}

std::chrono::microseconds VideoFpsTimeCorrection::elapsed() const
{
    return elapsedAt(m_clock());
}

std::chrono::microseconds VideoFpsTimeCorrection::elapsedAt(std::chrono::steady_clock::time_point moment) const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(moment - m_recordingStart);
}
