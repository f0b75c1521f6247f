#include "recording/vaapiupload.h"

#include "recording/averror.h"

#include <QDebug>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace {
constexpr int SurfacePoolSize = 20;
}  // namespace

bool VaapiUpload::attach(AVCodecContext* context, const QSize& size)
{
    AVBufferRef* device = nullptr;
    int error = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    if (error < 0) {
        qDebug() << "No VAAPI device:" << AvError::text(error);
        return false;
    }
    AVBufferRef* frames = av_hwframe_ctx_alloc(device);
    av_buffer_unref(&device);
    if (!frames) {
        qWarning() << "Could not allocate VAAPI frames";
        return false;
    }
    auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
    framesContext->format = AV_PIX_FMT_VAAPI;
    framesContext->sw_format = SoftwareFormat;
    framesContext->width = size.width();
    framesContext->height = size.height();
    framesContext->initial_pool_size = SurfacePoolSize;
    error = av_hwframe_ctx_init(frames);
    if (error < 0) {
        qWarning() << "Could not initialise VAAPI frames:" << AvError::text(error);
        av_buffer_unref(&frames);
        return false;
    }
    context->pix_fmt = AV_PIX_FMT_VAAPI;
    av_buffer_unref(&context->hw_frames_ctx);
    context->hw_frames_ctx = frames;
    return true;
}

int VaapiUpload::upload(AVCodecContext* context, const AVFrame* software, AVFrame* hardware)
{
    av_frame_unref(hardware);
    int error = av_hwframe_get_buffer(context->hw_frames_ctx, hardware, 0);
    if (error >= 0)
        error = av_hwframe_transfer_data(hardware, software, 0);
    if (error < 0)
        qWarning() << "Could not upload a picture to VAAPI:" << AvError::text(error);
    return error;
}
