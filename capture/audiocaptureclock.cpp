/*
 * Keeps a deque of stream-start estimates from the last WindowNs of arrivals and answers each
 * block with the earliest estimate plus that block's stream time.
 */
#include "capture/audiocaptureclock.h"

namespace {
std::int64_t toNs(std::int64_t units, double perSecond)
{
    return static_cast<std::int64_t>(static_cast<double>(units) * 1e9 / perSecond);
}
}  // namespace

std::int64_t AudioCaptureClock::firstSampleNs(std::int64_t arrivalNs, std::int64_t pts, std::int32_t timescale,
                                              int frames, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    if (timescale <= 0)
        return arrivalNs - toNs(frames, rate);
    // A restarted stream counts from 0 again: what was learnt of the old one no longer holds.
    if (timescale != m_timescale || pts < m_lastPts) {
        m_candidates.clear();
        m_timescale = timescale;
    }
    m_lastPts = pts;

    const std::int64_t startNs = toNs(pts, timescale);
    const Candidate candidate{arrivalNs, arrivalNs - startNs - toNs(frames, rate)};
    // A candidate starting no earlier than the new one can never be the minimum while the new one
    // is in the window, so dropping it keeps the front the minimum.
    while (!m_candidates.empty() && m_candidates.back().startNs >= candidate.startNs)
        m_candidates.pop_back();
    m_candidates.push_back(candidate);
    while (m_candidates.front().arrivalNs < arrivalNs - WindowNs)
        m_candidates.pop_front();
    return m_candidates.front().startNs + startNs;
}
