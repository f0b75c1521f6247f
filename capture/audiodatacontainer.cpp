/*
 * Implements the microphone queue: pushes copy blocks in, pops hand out the oldest, and
 * setAccept(false) or clearAudioChunks empty it. Pushes and pops are refused until recordFormat
 * stores a usable format, and the byte bound follows that format.
 */
#include "capture/audiodatacontainer.h"
#include "capture/capturelog.h"

#include <QDebug>

#include <chrono>
#include <cstring>

void audioDataContainer::setAccept(bool accept)
{
    m_accept.store(accept, std::memory_order_release);
    if (accept)
        return;
    // A stopped recording leaves nothing behind for the next one.
    std::lock_guard<TimedMutex> lock(mutex);
    m_chunks.clear();
    m_queuedBytes = 0;
}

void audioDataContainer::recordFormat(const audioSampleParams& params)
{
    // Fast path without the lock; the check repeats under the lock because two callers may both
    // pass this one.
    if (isFormatKnown())
        return;
    // A clear lets the capture side write the format again while the encoder may still be
    // reading the previous one.
    std::lock_guard<std::mutex> lock(m_formatMutex);
    if (isFormatKnown())
        return;
    m_format = params;
    // A block with rate or sample count 0 is stored but leaves the format unknown, so the next
    // block records again.
    if (params.sampleRate != 0.0 && params.samplesCount != 0)
        m_formatKnown.store(true, std::memory_order_release);
}

audioSampleParams audioDataContainer::format() const
{
    std::lock_guard<std::mutex> lock(m_formatMutex);
    return m_format;
}

int audioDataContainer::queuedChunks() const
{
    std::lock_guard<TimedMutex> lock(mutex);
    return int(m_chunks.size());
}

quint64 audioDataContainer::maxQueuedBytes() const
{
    const audioSampleParams current = format();
    // bytesPerSample is a whole frame: 48000 Hz stereo float is 8 bytes, 384000 bytes a second, so
    // a bound of 3840000 bytes.
    const double bytesPerSecond = current.sampleRate * current.bytesPerSample;
    return bytesPerSecond > 0 ? quint64(bytesPerSecond * MaxQueuedSeconds) : 0;
}

void pushAudioChunk(audioDataContainer& container, const void* source, const audioDataParams& params)
{
    if (!container.accepts() || !container.isFormatKnown())
        return;
    AudioChunk chunk;
    chunk.params = params;
    // A zero-length block still gets one byte so data is non-null; nothrow turns a failed
    // allocation into a counted drop instead of an exception.
    chunk.data.reset(new (std::nothrow) uint8_t[params.byteLength ? params.byteLength : 1]);
    if (!chunk.data) {
        qCWarning(lcCapture) << "audio block of" << params.byteLength << "bytes could not be allocated; dropped";
        container.m_droppedChunks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (params.byteLength)
        std::memcpy(chunk.data.get(), source, params.byteLength);

    std::lock_guard<TimedMutex> lock(container.mutex);
    const quint64 maxBytes = container.maxQueuedBytes();
    quint64 dropped = 0;
    // The loop stops on an empty queue, so a block larger than the whole bound is still queued,
    // alone.
    while (!container.m_chunks.empty()
           && ((maxBytes && container.m_queuedBytes + params.byteLength > maxBytes)
               || (!maxBytes && container.m_chunks.size() >= audioDataContainer::MaxQueuedChunksWithoutFormat))) {
        container.m_queuedBytes -= container.m_chunks.front().params.byteLength;
        container.m_chunks.pop_front();
        ++dropped;
    }
    if (dropped) {
        // Logs on the first drop and whenever the total crosses a multiple of 100: 98 before plus
        // 3 now is 101, and 101/100 differs from 98/100.
        const quint64 total = container.m_droppedChunks.fetch_add(dropped, std::memory_order_relaxed) + dropped;
        // One line per hundred lost blocks: a stalled encoder would otherwise flood the log.
        if (total / 100 != (total - dropped) / 100 || total == dropped)
            qCWarning(lcCapture) << "audio queue full: dropped the oldest blocks," << total << "so far";
    }
    container.m_queuedBytes += params.byteLength;
    container.m_chunks.push_back(std::move(chunk));
}

uint8_t* popAudioChunk(audioDataContainer& container, audioDataParams& out, int waitMs)
{
    if (!container.isFormatKnown())
        return nullptr;
    std::unique_lock<TimedMutex> lock(container.mutex, std::defer_lock);
    if (!lock.try_lock_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs)))
        return nullptr;
    out = audioDataParams();
    if (container.m_chunks.empty() || !container.accepts())
        return nullptr;
    AudioChunk& oldest = container.m_chunks.front();
    out = oldest.params;
    container.m_queuedBytes -= oldest.params.byteLength;
    // Moving into m_poppedData frees the previously popped block, which is why the returned
    // pointer lasts only until the next successful pop.
    container.m_poppedData = std::move(oldest.data);
    container.m_chunks.pop_front();
    return container.m_poppedData.get();
}

void clearAudioChunks(audioDataContainer& container)
{
    std::lock_guard<TimedMutex> lock(container.mutex);
    container.m_chunks.clear();
    container.m_queuedBytes = 0;
    container.m_formatKnown.store(false, std::memory_order_release);
}
