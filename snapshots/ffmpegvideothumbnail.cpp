/*
 * Decodes the first picture of a video file and scales it into a QImage. decodeVideoThumbnail
 * opens the container, picks the best video stream and its decoder, then hands reading to
 * decodeFirstPicture, which feeds that stream's packets to the decoder until a frame comes out.
 * fittedSize picks the output size, and libswscale converts the frame into the image's 32-bit
 * buffer. Every FFmpeg object sits in an owning smart pointer, so each early return frees what was
 * opened; failures are logged and give a null image.
 */
#include "snapshots/ffmpegvideothumbnail.h"

#include "capture/ffmpegptr.h"
#include "snapshots/snapshotslog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// A damaged file could make us read forever without a picture; a first key frame comes early.
constexpr int MaxPacketsBeforePicture = 600;

struct InputContextClose
{
    // avformat_close_input takes the address of a pointer and nulls it, so the deleter passes its
    // local copy rather than the unique_ptr's own pointer.
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
using InputContextPtr = std::unique_ptr<AVFormatContext, InputContextClose>;

QString errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

void logFailure(const char* what, const QString& path, int error)
{
    qCWarning(lcSnapshots).noquote() << "Video thumbnail:" << what << "failed for" << path << ":" << errorText(error);
}

// Returns 0 with the first picture in `frame`, or a negative FFmpeg error.
int decodeFirstPicture(AVFormatContext* input, int streamIndex, AVCodecContext* decoder, AVFrame* frame,
    const QString& path)
{
    // One packet is reused for every read; it is unreffed after each use so the next av_read_frame
    // starts from an empty packet.
    ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return AVERROR(ENOMEM);
    // Packets of every stream count towards the limit, not only video packets.
    for (int packets = 0; packets < MaxPacketsBeforePicture; ++packets) {
        int result = av_read_frame(input, packet.get());
        if (result < 0) {
            // End of file: drain what the decoder still holds.
            if (avcodec_send_packet(decoder, nullptr) < 0)
                return result;
            // After the flush, this yields a frame the decoder still held, or AVERROR_EOF when it
            // held none, which the caller logs.
            return avcodec_receive_frame(decoder, frame);
        }
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        result = avcodec_send_packet(decoder, packet.get());
        av_packet_unref(packet.get());
        // A packet the decoder rejects is logged and skipped rather than ending the search, so a
        // later key frame can still decode.
        if (result < 0 && result != AVERROR(EAGAIN)) {
            logFailure("sending a packet to the decoder", path, result);
            continue;
        }
        // EAGAIN means the decoder wants more input, so the loop reads on; any other error ends
        // the search.
        result = avcodec_receive_frame(decoder, frame);
        if (result == 0)
            return 0;
        if (result != AVERROR(EAGAIN))
            return result;
    }
    return AVERROR_INVALIDDATA;
}

// Never enlarges: a picture already inside the bounds keeps its size. 1920x1080 into 320x240 gives
// 320x180; a thin 4000x1 into 100x100 scales to 100x0, which expandedTo raises to 100x1 so the
// scaler gets a real size.
QSize fittedSize(const QSize& source, const QSize& bounds)
{
    if (source.width() <= bounds.width() && source.height() <= bounds.height())
        return source;
    return source.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

QImage decodeVideoThumbnail(const QString& path, const QSize& bounds)
{
    // Empty bounds could hold no picture, so the file is not even opened.
    if (bounds.isEmpty())
        return {};
    const QByteArray localPath = path.toLocal8Bit();
    AVFormatContext* rawInput = nullptr;
    // On failure avformat_open_input frees the context itself, so it is wrapped only after
    // success.
    int result = avformat_open_input(&rawInput, localPath.constData(), nullptr, nullptr);
    if (result < 0) {
        logFailure("opening the file", path, result);
        return {};
    }
    InputContextPtr input(rawInput);
    result = avformat_find_stream_info(input.get(), nullptr);
    if (result < 0) {
        logFailure("reading the stream information", path, result);
        return {};
    }
    const AVCodec* codec = nullptr;
    // A stream can be found without a usable decoder; that case is logged as
    // AVERROR_DECODER_NOT_FOUND.
    const int streamIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec) {
        logFailure("finding a video stream", path, streamIndex < 0 ? streamIndex : AVERROR_DECODER_NOT_FOUND);
        return {};
    }
    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder)
        return {};
    // Opening is tried only when copying the stream parameters worked, so one check covers both
    // steps.
    result = avcodec_parameters_to_context(decoder.get(), input->streams[streamIndex]->codecpar);
    if (result >= 0)
        result = avcodec_open2(decoder.get(), codec, nullptr);
    if (result < 0) {
        logFailure("opening the decoder", path, result);
        return {};
    }
    ffmpeg::FramePtr frame(av_frame_alloc());
    if (!frame)
        return {};
    result = decodeFirstPicture(input.get(), streamIndex, decoder.get(), frame.get(), path);
    if (result < 0) {
        logFailure("decoding the first picture", path, result);
        return {};
    }
    const QSize source(frame->width, frame->height);
    if (source.isEmpty())
        return {};
    const QSize target = fittedSize(source, bounds);
    // Converts from the decoder's pixel format and scales in one pass.
    ffmpeg::ScalerPtr scaler(sws_getContext(source.width(), source.height(),
        static_cast<AVPixelFormat>(frame->format), target.width(), target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR,
        nullptr, nullptr, nullptr));
    if (!scaler) {
        qCWarning(lcSnapshots) << "Video thumbnail: no scaler for" << path;
        return {};
    }
    // AV_PIX_FMT_RGB32 and Format_RGB32 are both 0xAARRGGBB words in the machine's byte order.
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // RGB32 is packed, so only the first plane and stride are used.
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    result = sws_scale(scaler.get(), frame->data, frame->linesize, 0, source.height(), planes, strides);
    // sws_scale returns the number of output rows written; zero or less means the image holds
    // nothing.
    if (result <= 0) {
        logFailure("scaling the picture", path, result);
        return {};
    }
    return image;
}
