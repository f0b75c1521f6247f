#pragma once

#include "capture/ffmpegptr.h"

#include <QSize>

#include <cstddef>
#include <cstdint>

// Turns one camera picture (raw YUV/RGB or a JPEG) into 32-bit BGRA of exactly the output
// size, writing straight into the caller's buffer: libavcodec decodes JPEG, libswscale
// converts and scales. Used on one thread at a time.
class FrameConverter
{
public:
    FrameConverter() = default;
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // False when the V4L2 format cannot be converted (or the decoder cannot be opened).
    bool configure(uint32_t fourcc, const QSize& inputSize, const QSize& outputSize);

    // One picture of `bytes` bytes (`bytesPerLine` 0: packed rows) into `output`, a BGRA
    // buffer of the output size with `outputStride` bytes per row. False for a picture that
    // is truncated or does not decode; the caller drops it.
    bool convert(const uint8_t* data, size_t bytes, int bytesPerLine, uint8_t* output, int outputStride);

    QSize outputSize() const { return m_outputSize; }

private:
    bool convertRaw(const uint8_t* data, size_t bytes, int bytesPerLine, uint8_t* output, int outputStride);
    bool convertJpeg(const uint8_t* data, size_t bytes, uint8_t* output, int outputStride);
    void release();

    uint32_t m_fourcc = 0;
    int m_rawFormat = -1;  // AVPixelFormat of raw input
    QSize m_inputSize;
    QSize m_outputSize;
    ffmpeg::ScalerPtr m_sws;
    ffmpeg::CodecContextPtr m_decoder;
    ffmpeg::FramePtr m_decoded;
    ffmpeg::PacketPtr m_packet;
};
