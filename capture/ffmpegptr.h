#pragma once

#include <cstdint>
#include <memory>

struct AVBufferRef;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

// Owning holders for FFmpeg objects: each frees its object with FFmpeg's own function.
namespace ffmpeg {

struct CodecContextFree
{
    void operator()(AVCodecContext* context) const;
};
struct FrameFree
{
    void operator()(AVFrame* frame) const;
};
struct PacketFree
{
    void operator()(AVPacket* packet) const;
};
// Closes the I/O context the owner opened (none with custom I/O), then frees the context.
struct OutputContextFree
{
    void operator()(AVFormatContext* output) const;
};
struct ScalerFree
{
    void operator()(SwsContext* scaler) const;
};
struct ResamplerFree
{
    void operator()(SwrContext* resampler) const;
};
struct BufferUnref
{
    void operator()(AVBufferRef* buffer) const;
};
// Sample planes from av_samples_alloc_array_and_samples: one buffer for all planes, then the
// table of plane pointers.
struct SamplesFree
{
    void operator()(std::uint8_t** planes) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using BufferRefPtr = std::unique_ptr<AVBufferRef, BufferUnref>;
using SamplesPtr = std::unique_ptr<std::uint8_t*, SamplesFree>;

}  // namespace ffmpeg
