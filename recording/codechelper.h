#pragma once

#include "core/recordoptions.h"
#include "recording/codecdesc.h"

#include <QSize>

#include <array>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodec;
struct AVCodecContext;

// Decides which H.264 encoder a recording can use by opening each candidate with the
// recording's own settings, and holds those settings for every video encoder.
class CodecHelper
{
public:
    // Tried in this order: VAAPI (with its frame upload), NVENC, then the software encoder.
    static constexpr std::array<const char*, 3> HardwareH264Candidates{"h264_vaapi", "h264_nvenc", "libx264"};

    // {27, first candidate that opens} for H.264; {12, "mpeg4"} for any other id or when none opens.
    static CodecDesc detectHardwareAwareCodec(AVCodecID id, record::RecordOptions options);
    static bool checkCodecByName(const char* name, record::RecordOptions options);

    // The recording's fixed video settings on a fresh context: 25 frames per second,
    // 4 Mbit/s, GOP 12, YUV 4:2:0 (VAAPI: its hardware frames), all cores, and the encoder's
    // own tuning. False (logged) when the encoder's hardware cannot be reached.
    static bool setupVideoContext(AVCodecContext* context, const AVCodec* codec, AVCodecID id, const QSize& size);

    static constexpr int FrameRate = 25;
    static constexpr int VideoBitRate = 4000000;
    static constexpr int GopSize = 12;
};
