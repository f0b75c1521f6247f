// Camera picture conversion: YUYV and MJPEG at 1080p and 2160p into exact-size BGRA, through
// the V4L2 layer (dequeue, convert, re-queue) and, in the same run, libswscale (and
// libavcodec for MJPEG) alone on the same input. Prints ms per picture and the ratio.

#include "capture/v4l2camera.h"

#include "tests/support/capturefakev4l2io.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {
// A gradient alone would be a smooth ramp; 18 lines of text at 1080p (36 px glyphs from y = 108,
// every 54 px) give JPEG fine edges to encode and decode.
QImage testPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 30, 20));
    gradient.setColorAt(1, QColor(240, 240, 230));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    QFont font;
    font.setPixelSize(size.height() / 30);
    painter.setFont(font);
    for (int y = size.height() / 10; y < size.height(); y += size.height() / 20)
        painter.drawText(size.width() / 10, y, QStringLiteral("The water cycle: evaporation, condensation, rain"));
    return image;
}

// Each pair of pixels is packed as Y0 U Y1 V, 2 bytes per pixel, and both chroma bytes come from
// the pair's first pixel. The width must be even, because row[x + 1] is read. Worked through for
// white (255, 255, 255): luma is 16 + 56100 / 256 = 235, and U is 128 + 0 = 128.
QByteArray yuyvFrom(const QImage& image)
{
    QByteArray bytes(image.width() * image.height() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb a = row[x];
            const QRgb b = row[x + 1];
            auto luma = [](QRgb p) { return uint8_t(16 + (66 * qRed(p) + 129 * qGreen(p) + 25 * qBlue(p)) / 256); };
            *out++ = luma(a);
            *out++ = uint8_t(128 + (-38 * qRed(a) - 74 * qGreen(a) + 112 * qBlue(a)) / 256);
            *out++ = luma(b);
            *out++ = uint8_t(128 + (112 * qRed(a) - 94 * qGreen(a) - 18 * qBlue(a)) / 256);
        }
    }
    return bytes;
}

// Quality 85 through Qt's JPEG writer; the bytes are a whole JPEG file, one per picture.
QByteArray jpegFrom(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// One untimed call comes first, so the lazily built converter state of both the layer and Bare is
// ready before the clock starts. The result is a mean: 30 runs in 60 ms give 2.0.
double msPerRun(int runs, const std::function<void()>& work)
{
    work();  // warm up
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        work();
    return clock.nsecsElapsed() / 1e6 / runs;
}

// Holds the libav state of the bare path. It is created on the first conversion and released
// together when a format's pass ends.
struct Bare
{
    SwsContext* sws = nullptr;
    AVCodecContext* decoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<uint8_t> output;
    ~Bare()
    {
        sws_freeContext(sws);
        avcodec_free_context(&decoder);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

// libswscale alone: the same flags and formats the layer uses.
void bareYuyv(Bare& bare, const QByteArray& input, const QSize& size)
{
    // The context and the output buffer are made once per Bare. The output holds BGRA at 4 bytes
    // per pixel: 1920x1080 gives 8,294,400 bytes.
    if (!bare.sws) {
        bare.sws = sws_getContext(size.width(), size.height(), AV_PIX_FMT_YUYV422, size.width(), size.height(),
                                  AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        bare.output.resize(size_t(size.width()) * size.height() * 4);
    }
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(input.constData()), nullptr, nullptr, nullptr};
    // YUYV is one packed plane at 2 bytes per pixel, so only the first plane and stride are used.
    const int srcStride[4] = {size.width() * 2, 0, 0, 0};
    uint8_t* dst[4] = {bare.output.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {size.width() * 4, 0, 0, 0};
    sws_scale(bare.sws, src, srcStride, 0, size.height(), dst, dstStride);
}

void bareMjpeg(Bare& bare, const QByteArray& input, const QSize& size)
{
    if (!bare.decoder) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        bare.decoder = avcodec_alloc_context3(codec);
        // Decoding stays on one thread.
        bare.decoder->thread_count = 1;
        avcodec_open2(bare.decoder, codec, nullptr);
        bare.frame = av_frame_alloc();
        bare.packet = av_packet_alloc();
        bare.output.resize(size_t(size.width()) * size.height() * 4);
    }
    // The packet points into the input bytes without a copy, so input must stay alive until the
    // packet is sent.
    bare.packet->data = reinterpret_cast<uint8_t*>(const_cast<char*>(input.constData()));
    bare.packet->size = input.size();
    avcodec_send_packet(bare.decoder, bare.packet);
    // Each packet is a whole JPEG picture, so one send is followed by one receive in the same
    // call.
    avcodec_receive_frame(bare.decoder, bare.frame);
    if (!bare.sws) {
        // The scaler is made only after the first decode, because its source size comes from the
        // decoded frame.
        bare.sws = sws_getContext(bare.frame->width, bare.frame->height, AV_PIX_FMT_YUV420P, size.width(),
                                  size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        // Marks source and destination as full range with ITU-601 coefficients. Brightness is 0,
        // and contrast and saturation are 1 << 16, unity in libswscale's 16.16 fixed point.
        sws_setColorspaceDetails(bare.sws, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);
    }
    uint8_t* dst[4] = {bare.output.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {size.width() * 4, 0, 0, 0};
    sws_scale(bare.sws, bare.frame->data, bare.frame->linesize, 0, bare.frame->height, dst, dstStride);
    // The frame's buffers are released so that the next receive starts empty; the frame object
    // itself is kept.
    av_frame_unref(bare.frame);
}
}  // namespace

int main(int argc, char** argv)
{
    // A platform that the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the test picture has text
    // Keeps libav's warnings from breaking up the printed table.
    av_log_set_level(AV_LOG_ERROR);
    std::printf("%-16s %12s %12s %8s\n", "input", "layer ms", "bare ms", "ratio");
    for (const QSize& size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage picture = testPicture(size);
        // 2160p has four times the pixels of 1080p, so it gets a third of the runs.
        const int runs = size.width() > 2000 ? 10 : 30;
        for (const uint32_t fourcc : {uint32_t(V4L2_PIX_FMT_YUYV), uint32_t(V4L2_PIX_FMT_MJPEG)}) {
            const bool mjpeg = fourcc == V4L2_PIX_FMT_MJPEG;
            const QByteArray input = mjpeg ? jpegFrom(picture) : yuyvFrom(picture);

            CaptureFakeV4l2Io io;
            io.repeatLastPicture = true;
            // The fake node offers only this format at this size.
            io.nodes["/dev/video0"].offers = {{fourcc, size}};
            io.addPicture(input);
            V4l2Camera camera(io, "/dev/video0", QStringLiteral("bench"));
            // Open, attach, configure and start go in this order. Any failure ends the program
            // with 1 before anything is timed.
            if (!camera.open() || !camera.attach() || !camera.configureOutput(size, QString()) || !camera.startStream()) {
                std::fprintf(stderr, "camera set-up failed\n");
                return 1;
            }
            VideoSource::Frame frame;
            bool ok = true;
            Bare bare;
            // The driver fills a different buffer for each picture (V4l2Camera::BufferCount), so
            // the bare conversion reads from as many copies too: neither side gets a warm cache.
            const std::vector<QByteArray> copies(V4l2Camera::BufferCount, QByteArray(input.constData(), input.size()));
            size_t next = 0;
            // Alternate the two and keep each one's best round, so that a busy machine slows
            // both alike.
            double layer = 1e9;
            double alone = 1e9;
            for (int round = 0; round < 5; ++round) {
                // ok is combined with &=, so one missed frame in any round fails the check below.
                layer = std::min(layer, msPerRun(runs, [&] { ok &= camera.nextFrame(frame) == VideoSource::Result::Frame; }));
                alone = std::min(alone, msPerRun(runs, [&] {
                    // next keeps counting across rounds, so the copies are used in turn
                    // throughout.
                    const QByteArray& source = copies[next++ % copies.size()];
                    mjpeg ? bareMjpeg(bare, source, size) : bareYuyv(bare, source, size);
                }));
            }
            // Only the last frame's size is checked; it shows that a picture came through at full
            // size.
            if (!ok || frame.width != size.width() || frame.height != size.height()) {
                std::fprintf(stderr, "a picture did not come through\n");
                return 1;
            }
            const QString name = QStringLiteral("%1 %2x%3").arg(mjpeg ? "MJPEG" : "YUYV").arg(size.width()).arg(size.height());
            // A ratio above 1 means the layer is slower than the bare conversion: 3.0 ms against
            // 2.0 ms prints 1.50.
            std::printf("%-16s %12.2f %12.2f %8.2f\n", qPrintable(name), layer, alone, layer / alone);
        }
    }
    return 0;
}
