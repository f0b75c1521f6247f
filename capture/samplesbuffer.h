#pragma once

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cstdint>

// Regroups audio samples that arrive in blocks of any length into blocks of exactly one
// encoder frame (the quantum). Fixed capacity of five quanta, allocated once. Used by one
// thread at a time (the encoder's); no lock of its own.
class SamplesBuffer
{
public:
    static constexpr int CapacityInQuanta = 5;
    // Used when the encoder reports a frame size of 0 (codecs with variable frame size).
    static constexpr int FallbackQuantum = 1024;

    SamplesBuffer() = default;
    ~SamplesBuffer();
    SamplesBuffer(const SamplesBuffer&) = delete;
    SamplesBuffer& operator=(const SamplesBuffer&) = delete;

    // False when the storage could not be allocated; then every block is dropped.
    bool init(int channels, int quantum, AVSampleFormat format);
    bool isValid() const { return m_buffer != nullptr; }

    void addSamples(uint8_t** data, int count);
    bool isSamplesAccumulated() const;
    // The oldest quantum, valid until the next call or the end of the buffer; null when fewer
    // samples than a quantum are stored.
    uint8_t** getSamplesQuantum(int* count);

    int storedSamples() const { return m_stored; }
    int quantum() const { return m_quantum; }

private:
    void freeBuffer();
    void freeOutput();

    int m_channels = 0;
    int m_quantum = 0;
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    int m_lineSize = 0;
    int m_stored = 0;
    uint8_t** m_buffer = nullptr;
    uint8_t** m_output = nullptr;
};
