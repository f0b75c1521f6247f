#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVStream;
struct SwrContext;
struct SwsContext;

// One stream of the output with what encodes it. Owned by the encoder worker, which frees
// the members. Video uses the scaler, audio the resampler; the temporary frame holds the
// converted picture before its upload when the encoder takes hardware frames.
struct OtputStream
{
    AVStream* stream = nullptr;
    AVCodecContext* context = nullptr;
    std::int64_t nextPts = 0;  // in the encoder's time base
    AVFrame* frame = nullptr;
    AVFrame* tmpFrame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
};
