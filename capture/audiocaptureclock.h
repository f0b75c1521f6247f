#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

// Tells when a microphone block's first sample was captured, on the steady clock, from the
// block's own stream time and the moment it arrived. A block arrives after its last sample
// was captured, often just after, but late when the capture thread was held up; the earliest
// arrival relative to the stream time over the last few seconds is taken as the stream's
// start, so a burst of late blocks keeps the times its samples were captured at. The window
// follows a microphone clock that drifts from the system's. Microphone queue only.
class AudioCaptureClock
{
public:
    static constexpr std::int64_t WindowNs = 2'000'000'000;

    // Now on the clock capture times are given on: steady-clock nanoseconds.
    static std::int64_t nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Nanoseconds on the steady clock; arrivalNs is when nextBlock() returned the block.
    // Without a stream time (timescale 0) the block is taken to end at its arrival.
    std::int64_t firstSampleNs(std::int64_t arrivalNs, std::int64_t pts, std::int32_t timescale, int frames,
                               double sampleRate);

private:
    struct Candidate
    {
        std::int64_t arrivalNs;
        std::int64_t startNs;  // the stream's start, were this block's end captured at its arrival
    };

    std::deque<Candidate> m_candidates;  // ascending startNs, oldest arrival first
    std::int64_t m_lastPts = -1;
    std::int32_t m_timescale = 0;
};
