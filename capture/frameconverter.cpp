/*
 * Converts camera pictures to BGRA by one of two paths that configure chooses. Raw V4L2 formats
 * map to an FFmpeg pixel format and get one fixed libswscale context. MJPEG or JPEG opens an MJPEG
 * decoder whose output format and size are known only per picture, so convertJpeg builds or reuses
 * the scaler after each decode. configure must succeed before convert, and each call to it first
 * releases the previous decoder and scaler. The packet and frame are allocated once and reused for
 * every picture.
 */
#include "capture/frameconverter.h"
#include "capture/capturelog.h"

#include <QDebug>

#include <linux/videodev2.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
// Formats not listed give AV_PIX_FMT_NONE, which makes configure fail. BGR32 and XBGR32 both map
// to BGR0, whose fourth byte is ignored.
AVPixelFormat rawPixelFormat(uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV: return AV_PIX_FMT_YUYV422;
    case V4L2_PIX_FMT_UYVY: return AV_PIX_FMT_UYVY422;
    case V4L2_PIX_FMT_RGB24: return AV_PIX_FMT_RGB24;
    case V4L2_PIX_FMT_BGR24: return AV_PIX_FMT_BGR24;
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32: return AV_PIX_FMT_BGR0;
    case V4L2_PIX_FMT_ABGR32: return AV_PIX_FMT_BGRA;
    case V4L2_PIX_FMT_RGB565: return AV_PIX_FMT_RGB565LE;
    case V4L2_PIX_FMT_RGB555: return AV_PIX_FMT_RGB555LE;
    case V4L2_PIX_FMT_GREY: return AV_PIX_FMT_GRAY8;
    case V4L2_PIX_FMT_YUV420: return AV_PIX_FMT_YUV420P;
    case V4L2_PIX_FMT_NV12: return AV_PIX_FMT_NV12;
    default: return AV_PIX_FMT_NONE;
    }
}

// JPEG decoders report full-range formats under their own (deprecated) names; libswscale
// wants the plain format with the range set separately.
AVPixelFormat withoutJpegRange(AVPixelFormat format, bool* fullRange)
{
    *fullRange = true;
    // For example, YUVJ420P becomes YUV420P with fullRange true. Any other format passes through
    // unchanged with fullRange false.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: *fullRange = false; return format;
    }
}

// Both paths scale bilinearly.
constexpr int scaleFlags = SWS_BILINEAR;
}  // namespace

void FrameConverter::release()
{
    m_sws.reset();
    m_decoder.reset();
    m_decoded.reset();
    m_packet.reset();
}

bool FrameConverter::configure(uint32_t fourcc, const QSize& inputSize, const QSize& outputSize)
{
    // Releasing first means a failed configure never leaves a converter for the previous format.
    // The fourcc and sizes are recorded even when configure then returns false.
    release();
    m_fourcc = fourcc;
    m_inputSize = inputSize;
    m_outputSize = outputSize;
    // A width or height of zero or less fails before anything is allocated.
    if (inputSize.isEmpty() || outputSize.isEmpty())
        return false;
    // No scaler is made here for JPEG, because the decoded pixel format and size exist only after
    // the first decode.
    if (fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec) {
            qCWarning(lcCapture) << "no MJPEG decoder in libavcodec";
            return false;
        }
        m_decoder.reset(avcodec_alloc_context3(codec));
        m_decoded.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_decoder || !m_decoded || !m_packet) {
            qCWarning(lcCapture) << "no memory for the MJPEG decoder";
            release();
            return false;
        }
        m_decoder->thread_count = 1;  // one picture in, one out: no frame-threading delay
        // AV_EF_EXPLODE makes the decoder fail on errors instead of concealing them, so a damaged
        // picture is dropped rather than shown.
        m_decoder->err_recognition = AV_EF_EXPLODE;
        const int ret = avcodec_open2(m_decoder.get(), codec, nullptr);
        if (ret < 0) {
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(ret, text, sizeof text);
            qCWarning(lcCapture) << "opening the MJPEG decoder failed:" << text;
            release();
            return false;
        }
        return true;
    }
    m_rawFormat = rawPixelFormat(fourcc);
    if (m_rawFormat == AV_PIX_FMT_NONE)
        return false;
    // The input size is fixed here, so every raw picture must have exactly inputSize.
    m_sws.reset(sws_getContext(inputSize.width(), inputSize.height(), AVPixelFormat(m_rawFormat), outputSize.width(),
                               outputSize.height(), AV_PIX_FMT_BGRA, scaleFlags, nullptr, nullptr, nullptr));
    if (!m_sws) {
        qCWarning(lcCapture) << "no converter from" << av_get_pix_fmt_name(AVPixelFormat(m_rawFormat)) << inputSize << "to BGRA"
                   << outputSize;
        return false;
    }
    return true;
}

bool FrameConverter::convert(const uint8_t* data, size_t bytes, int bytesPerLine, uint8_t* output, int outputStride)
{
    if (!data || !output)
        return false;
    // A decoder exists only after a successful JPEG configure, so its presence selects the path.
    // The raw path also needs a scaler, which is null after a failed configure.
    if (m_decoder)
        return convertJpeg(data, bytes, output, outputStride);
    return m_sws && convertRaw(data, bytes, bytesPerLine, output, outputStride);
}

bool FrameConverter::convertRaw(const uint8_t* data, size_t bytes, int bytesPerLine, uint8_t* output,
                                int outputStride)
{
    const AVPixelFormat format = AVPixelFormat(m_rawFormat);
    const int width = m_inputSize.width();
    const int height = m_inputSize.height();
    int linesizes[4] = {};
    // A caller's stride is used only for single-plane, packed formats. Planar formats always get
    // tightly packed linesizes computed from the width. For example, YUYV 640 wide with
    // bytesPerLine 0 gets 1280.
    if (bytesPerLine > 0 && av_pix_fmt_count_planes(format) == 1) {
        linesizes[0] = bytesPerLine;
    } else if (av_image_fill_linesizes(linesizes, format, width) < 0) {
        return false;
    }
    uint8_t* planes[4] = {};
    // Lays the planes out back to back from data and returns the total size. For example, YUV420P
    // at 640x480 needs 307200 + 76800 + 76800 = 460800 bytes, so a shorter buffer is refused
    // before sws_scale reads past it.
    const int needed = av_image_fill_pointers(planes, format, height, const_cast<uint8_t*>(data), linesizes);
    if (needed < 0 || size_t(needed) > bytes)
        return false;  // truncated picture
    uint8_t* const outPlanes[4] = {output, nullptr, nullptr, nullptr};
    const int outStrides[4] = {outputStride, 0, 0, 0};
    // sws_scale returns the rows it wrote, so success means the full output height was filled.
    return sws_scale(m_sws.get(), planes, linesizes, 0, height, outPlanes, outStrides) == m_outputSize.height();
}

bool FrameConverter::convertJpeg(const uint8_t* data, size_t bytes, uint8_t* output, int outputStride)
{
    // A JPEG starts with the SOI marker FF D8. Anything shorter than four bytes or without that
    // marker never reaches the decoder.
    if (bytes < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    // The packet only borrows the caller's buffer. data and size are cleared right after sending,
    // so the packet never keeps the pointer.
    m_packet->data = const_cast<uint8_t*>(data);
    m_packet->size = int(bytes);
    int ret = avcodec_send_packet(m_decoder.get(), m_packet.get());
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (ret < 0)
        return false;
    // Any error, including EAGAIN, drops the picture.
    ret = avcodec_receive_frame(m_decoder.get(), m_decoded.get());
    if (ret < 0)
        return false;
    // A frame flagged corrupt or with decode errors is refused. On every exit after a successful
    // receive the frame is unreferenced, so its buffers are not held until the next picture.
    const bool broken = (m_decoded->flags & AV_FRAME_FLAG_CORRUPT) || m_decoded->decode_error_flags;
    if (broken || m_decoded->width <= 0 || m_decoded->height <= 0) {
        av_frame_unref(m_decoded.get());
        return false;
    }
    bool fullRange = false;
    // For example, YUVJ422P from a camera becomes YUV422P with fullRange true.
    const AVPixelFormat format = withoutJpegRange(AVPixelFormat(m_decoded->format), &fullRange);
    // Frees the old context when it returns another one (or none).
    m_sws.reset(sws_getCachedContext(m_sws.release(), m_decoded->width, m_decoded->height, format,
                                     m_outputSize.width(), m_outputSize.height(), AV_PIX_FMT_BGRA, scaleFlags, nullptr,
                                     nullptr, nullptr));
    if (!m_sws) {
        av_frame_unref(m_decoded.get());
        return false;
    }
    // Sets the input and output ranges to full, uses BT.601 coefficients, and leaves brightness 0
    // with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
    if (fullRange) {
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(m_sws.get(), coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    uint8_t* const outPlanes[4] = {output, nullptr, nullptr, nullptr};
    const int outStrides[4] = {outputStride, 0, 0, 0};
    const int rows = sws_scale(m_sws.get(), m_decoded->data, m_decoded->linesize, 0, m_decoded->height, outPlanes,
                               outStrides);
    av_frame_unref(m_decoded.get());
    return rows == m_outputSize.height();
}
