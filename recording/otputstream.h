#pragma once

#include "capture/ffmpegptr.h"

#include <cstdint>

struct AVStream;

// One stream of the output with what encodes it, owned by the encoder worker. Video uses the
// scaler, audio the resampler; the temporary frame holds the converted picture before its
// upload when the encoder takes hardware frames.
struct OtputStream
{
    AVStream* stream = nullptr;  // belongs to the output context
    ffmpeg::CodecContextPtr context;
    std::int64_t nextPts = 0;  // in the encoder's time base
    ffmpeg::FramePtr frame;
    ffmpeg::FramePtr tmpFrame;
    ffmpeg::ScalerPtr scaler;
    ffmpeg::ResamplerPtr resampler;
};
