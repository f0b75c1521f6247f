/*
 * Gives an encoder context a VAAPI device and a pool of GPU surfaces, then copies each software
 * picture into a surface of that pool. attach must succeed before upload is called, because upload
 * draws its surfaces from the context's hw_frames_ctx; references held during setup sit in smart
 * pointers, so each early return drops them.
 */
#include "recording/vaapiupload.h"

#include "capture/ffmpegptr.h"
#include "recording/averror.h"
#include "recording/recordinglog.h"

#include <QDebug>

#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace {
constexpr int SurfacePoolSize = 20;
}  // namespace

bool VaapiUpload::attach(AVCodecContext* context, const QSize& size)
{
    AVBufferRef* newDevice = nullptr;
    int error = av_hwdevice_ctx_create(&newDevice, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    // Wrapped at once so that every return below releases this reference; the frames context keeps
    // one of its own.
    const ffmpeg::BufferRefPtr device(newDevice);
    if (error < 0) {
        qCDebug(lcRecording) << "No VAAPI device:" << AvError::text(error);
        return false;
    }
    // Holds a reference of its own to the device.
    ffmpeg::BufferRefPtr frames(av_hwframe_ctx_alloc(device.get()));
    if (!frames) {
        qCWarning(lcRecording) << "Could not allocate VAAPI frames";
        return false;
    }
    auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
    framesContext->format = AV_PIX_FMT_VAAPI;
    framesContext->sw_format = SoftwareFormat;
    framesContext->width = size.width();
    framesContext->height = size.height();
    // The pool starts with this many surfaces.
    framesContext->initial_pool_size = SurfacePoolSize;
    error = av_hwframe_ctx_init(frames.get());
    if (error < 0) {
        qCWarning(lcRecording) << "Could not initialise VAAPI frames:" << AvError::text(error);
        return false;
    }
    context->pix_fmt = AV_PIX_FMT_VAAPI;
    // The context owns its frames reference from here (avcodec_free_context drops it).
    const ffmpeg::BufferRefPtr earlier(std::exchange(context->hw_frames_ctx, frames.release()));
    return true;
}

int VaapiUpload::upload(AVCodecContext* context, const AVFrame* software, AVFrame* hardware)
{
    // Gives the previous surface back to the pool before asking for a new one.
    av_frame_unref(hardware);
    int error = av_hwframe_get_buffer(context->hw_frames_ctx, hardware, 0);
    if (error >= 0)
        error = av_hwframe_transfer_data(hardware, software, 0);
    if (error < 0)
        qCWarning(lcRecording) << "Could not upload a picture to VAAPI:" << AvError::text(error);
    // Negative AVERROR on failure, otherwise non-negative.
    return error;
}
