/*
 * Each deleter passes its pointer to the matching FFmpeg release function. The free-and-null
 * functions get the address of the local copy, so clearing the owner's pointer is left to
 * unique_ptr.
 */
#include "capture/ffmpegptr.h"
#include "capture/capturelog.h"

#include <QDebug>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ffmpeg {

void CodecContextFree::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void FrameFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void OutputContextFree::operator()(AVFormatContext* output) const
{
    // With AVFMT_FLAG_CUSTOM_IO the owner of pb closes it, so only an I/O context opened through
    // FFmpeg is closed here. A close error can only be logged, because a deleter cannot report it.
    if (output->pb && !(output->flags & AVFMT_FLAG_CUSTOM_IO)) {
        const int error = avio_closep(&output->pb);
        if (error < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(error, text, sizeof text);
            qCWarning(lcCapture) << "Could not close" << output->url << ":" << text;
        }
    }
    avformat_free_context(output);
}

void ScalerFree::operator()(SwsContext* scaler) const
{
    sws_freeContext(scaler);
}

void ResamplerFree::operator()(SwrContext* resampler) const
{
    swr_free(&resampler);
}

void BufferUnref::operator()(AVBufferRef* buffer) const
{
    av_buffer_unref(&buffer);
}

void SamplesFree::operator()(std::uint8_t** planes) const
{
    // The first plane pointer holds the single block of all samples, so it is freed before the
    // pointer table that contains it.
    av_freep(&planes[0]);
    av_freep(&planes);
}

}  // namespace ffmpeg
