/*
 * Accumulates audio samples in a buffer of CapacityInQuanta blocks and hands them out one block at
 * a time, a block being m_quantum samples per channel. init allocates, addSamples appends at
 * m_stored, and getSamplesQuantum copies the oldest block into a separate output array and shifts
 * the rest down. The returned array stays owned by the buffer and is freed by the next
 * getSamplesQuantum, init or destruction.
 */
#include "capture/samplesbuffer.h"

#include "capture/capturelog.h"

#include <QDebug>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {
QString avErrorText(int code)
{
    char text[64] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Frees a block made by av_samples_alloc_array_and_samples: its samples, then the plane array.
void freeSampleArray(uint8_t**& planes)
{
    // av_freep nulls both pointers, so a second call finds null and returns.
    if (!planes)
        return;
    av_freep(&planes[0]);
    av_freep(&planes);
}
}  // namespace

SamplesBuffer::~SamplesBuffer()
{
    freeBuffer();
    freeOutput();
}

void SamplesBuffer::freeBuffer()
{
    freeSampleArray(m_buffer);
    m_stored = 0;
}

void SamplesBuffer::freeOutput()
{
    freeSampleArray(m_output);
}

bool SamplesBuffer::init(int channels, int quantum, AVSampleFormat format)
{
    freeBuffer();
    freeOutput();
    // A quantum of zero or less falls back to FallbackQuantum, so the capacity is never zero.
    if (quantum <= 0) {
        qCDebug(lcCapture) << "audio frame size" << quantum << "; using" << FallbackQuantum << "samples per block";
        quantum = FallbackQuantum;
    }
    m_channels = channels;
    m_quantum = quantum;
    m_format = format;
    // One allocation holds CapacityInQuanta * quantum samples per channel, laid out as the sample
    // format requires.
    const int ret = av_samples_alloc_array_and_samples(&m_buffer, &m_lineSize, channels,
                                                       CapacityInQuanta * quantum, format, 0);
    if (ret < 0) {
        qCDebug(lcCapture) << "error while alloc buffer " << avErrorText(ret);
        m_buffer = nullptr;
        return false;
    }
    return true;
}

void SamplesBuffer::addSamples(uint8_t** data, int count)
{
    if (!m_buffer || count <= 0)
        return;
    const int capacity = CapacityInQuanta * m_quantum;
    // A block that does not fit is dropped whole, not partly stored. For example, with a capacity
    // of 4096 and 3000 stored, adding 1200 loses all 1200 samples.
    if (m_stored + count > capacity) {
        qCDebug(lcCapture) << "can't add data: no free memory current " << m_stored << "buf " << capacity << "try add" << count;
        return;
    }
    // Copies the new samples in at offset m_stored, from offset 0 of the source.
    const int ret = av_samples_copy(m_buffer, data, m_stored, 0, count, m_channels, m_format);
    if (ret < 0) {
        qCDebug(lcCapture) << "error while copy data to buffer " << avErrorText(ret);
        return;
    }
    m_stored += count;
}

bool SamplesBuffer::isSamplesAccumulated() const
{
    return m_buffer && m_stored >= m_quantum;
}

uint8_t** SamplesBuffer::getSamplesQuantum(int* count)
{
    // The previous output is freed first, so a pointer from the last call becomes invalid even
    // when this call returns null.
    freeOutput();
    if (!m_buffer || m_stored < m_quantum)
        return nullptr;
    int lineSize = 0;
    int ret = av_samples_alloc_array_and_samples(&m_output, &lineSize, m_channels, m_quantum, m_format, 0);
    if (ret < 0) {
        qCDebug(lcCapture) << "error while alloc data for out " << avErrorText(ret);
        m_output = nullptr;
        return nullptr;
    }
    ret = av_samples_copy(m_output, m_buffer, 0, 0, m_quantum, m_channels, m_format);
    if (ret < 0) {
        qCDebug(lcCapture) << "error while copy data for out " << avErrorText(ret);
        return m_output;
    }
    if (count)
        *count = m_quantum;
    // av_samples_copy moves overlapping ranges correctly (memmove).
    ret = av_samples_copy(m_buffer, m_buffer, 0, m_quantum, m_stored - m_quantum, m_channels, m_format);
    if (ret < 0) {
        qCDebug(lcCapture) << "error while recopy buffer " << avErrorText(ret);
        return m_output;
    }
    // For example, 2500 stored with a quantum of 1024 leaves 1476 samples at the start of the
    // buffer.
    m_stored -= m_quantum;
    return m_output;
}
