#pragma once

#include <QSize>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFrame;

// The VAAPI side of H.264 hardware encoding: the encoder takes frames in GPU surfaces, so each
// converted picture is uploaded into one of the context's hardware frames.
class VaapiUpload
{
public:
    // The format pictures are converted to before the upload.
    static constexpr AVPixelFormat SoftwareFormat = AV_PIX_FMT_NV12;

    // Opens the default render node and gives the context a pool of hardware frames of `size`.
    static bool attach(AVCodecContext* context, const QSize& size);
    // Replaces `hardware` by a new surface of the context's pool holding `software`.
    static int upload(AVCodecContext* context, const AVFrame* software, AVFrame* hardware);
};
