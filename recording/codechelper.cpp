/*
 * Picks the H.264 encoder a recording will use by actually opening each candidate at the
 * recording's frame size, and falls back to MPEG-4 when none opens. setupVideoContext applies the
 * shared encoder settings to each probe's context, so a candidate passes only if it opens with
 * those settings.
 */
#include "recording/codechelper.h"

#include "capture/ffmpegptr.h"
#include "recording/averror.h"
#include "recording/encodehelper.h"
#include "recording/recordinglog.h"
#include "recording/vaapiupload.h"

#include <QDebug>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {
// From this many lines up the software encoder trades size for speed to keep real time.
constexpr int UltrafastFromHeight = 1440;
}  // namespace

CodecDesc CodecHelper::detectHardwareAwareCodec(AVCodecID id, record::RecordOptions options)
{
    if (id == AV_CODEC_ID_H264) {
        // Candidates are tried in array order and the first that opens wins. Any codec id other
        // than H.264 skips probing entirely.
        for (const char* name : HardwareH264Candidates) {
            if (checkCodecByName(name, options))
                return CodecDesc(AV_CODEC_ID_H264, QString::fromLatin1(name));
        }
    }
    return CodecDesc(AV_CODEC_ID_MPEG4, QStringLiteral("mpeg4"));
}

bool CodecHelper::checkCodecByName(const char* name, record::RecordOptions options)
{
    routeFfmpegLog();
    return probeWithFfmpegAsDebug([&] {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec)
            return false;
        const ffmpeg::CodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context) {
            qCWarning(lcRecording) << "Probing video encoder" << name << "failed: no memory for its context";
            return false;
        }
        if (!setupVideoContext(context.get(), codec, codec->id, EncodeHelper::recordFrameSize(options)))
            return false;
        // Opening is the real test. An encoder that exists but cannot reach its device or accept
        // this size fails here, and the failure is logged at debug level.
        const int error = avcodec_open2(context.get(), codec, nullptr);
        if (error < 0) {
            qCDebug(lcRecording) << "Probing video encoder" << name << "failed:" << AvError::text(error);
            return false;
        }
        qCDebug(lcRecording) << "Probing video encoder" << name << "succeeded";
        return true;
    });
}

bool CodecHelper::setupVideoContext(AVCodecContext* context, const AVCodec* codec, AVCodecID id, const QSize& size)
{
    context->codec_id = id;
    context->bit_rate = VideoBitRate;
    context->width = size.width();
    context->height = size.height();
    // The time base is 1/25 s and the frame rate 25/1, so one tick of the time base is one frame.
    // A thread_count of 0 lets FFmpeg choose the number of threads.
    context->time_base = AVRational{1, FrameRate};
    context->framerate = AVRational{FrameRate, 1};
    context->gop_size = GopSize;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->thread_count = 0;
    if (id == AV_CODEC_ID_MPEG2VIDEO)
        context->max_b_frames = 2;
    if (id == AV_CODEC_ID_MPEG1VIDEO)
        context->mb_decision = 2;

    const QByteArray name(codec->name);
    if (name == "libx264") {
        // Example: a 1080-line frame gets veryfast and a 2160-line frame gets ultrafast. A preset
        // that cannot be set is only logged, and the setup still succeeds.
        const char* preset = size.height() >= UltrafastFromHeight ? "ultrafast" : "veryfast";
        if (av_opt_set(context->priv_data, "preset", preset, 0) < 0
            || av_opt_set(context->priv_data, "tune", "zerolatency", 0) < 0)
            qCWarning(lcRecording) << "Could not set the libx264 preset" << preset;
    } else if (name == "h264_vaapi") {
        // For VAAPI, the result of attaching the frame upload decides success.
        return VaapiUpload::attach(context, size);
    }
    return true;
}
