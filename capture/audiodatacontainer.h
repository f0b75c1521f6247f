#pragma once

#include "core/timedmutex.h"

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

// Sample formats of captured audio; the values are shared with the encoder.
enum AudioSampleTypeLM : qint32 {
    AudioSampleSignedInt = 1,
    AudioSampleUnsignedInt = 2,
    AudioSampleFloat = 3,
};

enum AudioLayOutLM : qint32 {
    AudioLayoutMono = 0,
    AudioLayoutStereo = 1,
};

// Description of one captured block.
struct audioDataParams
{
    quint64 byteLength = 0;
    double ptsSeconds = 0.0;   // first sample's time; 0 without a time scale
    qint64 ptsValue = 0;
    qint32 ptsTimescale = 0;   // units per second; 0 when none was given
    qint64 capturedNs = 0;     // when the first sample was captured, steady clock; 0 unknown
};

// The captured sample format, recorded from the first block of a recording.
struct audioSampleParams
{
    qint64 samplesCount = 0;   // sample frames in the first block
    double sampleRate = 0.0;   // Hz
    qint32 channels = 0;
    AudioLayOutLM layout = AudioLayoutMono;
    AudioSampleTypeLM sampleFormat = AudioSampleTypeLM(0);
    qint32 endian = 0;         // 0 little-endian
    qint32 bytesPerSample = 0; // bytes of one sample frame (all channels)
};

// One queued block; owns its bytes.
struct AudioChunk
{
    audioDataParams params;
    std::unique_ptr<uint8_t[]> data;
};

// The queue of microphone blocks between the capture thread (push), the encoder thread (pop)
// and the main thread (accept, clear). The queue and the popped block are guarded by `mutex`,
// which the encoder waits for at most 1 ms, hence a timed one; the format has a lock of its own
// so that recording it never waits for the queue. `accept` and `formatKnown` are atomics.
class audioDataContainer
{
public:
    // The queue holds at most this much audio; beyond it the oldest block goes.
    static constexpr int MaxQueuedSeconds = 10;
    // Bound used while the format is not known yet.
    static constexpr int MaxQueuedChunksWithoutFormat = 1000;

    audioDataContainer() = default;
    audioDataContainer(const audioDataContainer&) = delete;
    audioDataContainer& operator=(const audioDataContainer&) = delete;

    // A recording takes audio only while this is true. Switching it off empties the queue.
    void setAccept(bool accept);
    bool accepts() const { return m_accept.load(std::memory_order_acquire); }

    bool isFormatKnown() const { return m_formatKnown.load(std::memory_order_acquire); }
    // Capture thread: records the format while it is not known; it counts as known when the
    // rate and the sample count are not 0.
    void recordFormat(const audioSampleParams& params);
    // Valid once isFormatKnown() is true.
    audioSampleParams format() const;

    int queuedChunks() const;
    quint64 droppedChunks() const { return m_droppedChunks.load(std::memory_order_relaxed); }

    mutable TimedMutex mutex;

private:
    friend void pushAudioChunk(audioDataContainer&, const void*, const audioDataParams&);
    friend uint8_t* popAudioChunk(audioDataContainer&, audioDataParams&, int);
    friend void clearAudioChunks(audioDataContainer&);

    quint64 maxQueuedBytes() const;

    std::unique_ptr<uint8_t[]> m_poppedData;
    std::deque<AudioChunk> m_chunks;
    quint64 m_queuedBytes = 0;
    std::atomic<bool> m_accept{false};
    std::atomic<bool> m_formatKnown{false};
    mutable std::mutex m_formatMutex;  // guards m_format; taken after `mutex`, never before
    audioSampleParams m_format;
    std::atomic<quint64> m_droppedChunks{0};
};

// Capture thread: copies the block (outside the lock) and queues it while the container
// accepts and knows its format.
void pushAudioChunk(audioDataContainer& container, const void* source, const audioDataParams& params);

// Encoder thread: the oldest block's bytes, valid until the next successful pop or the
// container's end; null when nothing can be taken within waitMs.
uint8_t* popAudioChunk(audioDataContainer& container, audioDataParams& out, int waitMs);

// Drops every queued block and forgets the format; the last popped block stays valid.
void clearAudioChunks(audioDataContainer& container);
