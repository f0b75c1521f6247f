// Encoding speed of the recording encoder against the ffmpeg command line on the same frames,
// and the peak memory of a long 2160p recording. Each run's peak memory is its own: the kernel's
// high-water mark is reset before it.
//
//   encode [--frames N] [--memory SECONDS]     (N 0: memory only; SECONDS 0: speed only)
//
// For each size and encoder, N generated BGRA frames go through our encoder as fast as it
// takes them, and then through `ffmpeg` with the same encoder, options and scaler flags.
// CPU time is the process's own (all threads) for us and the child's for ffmpeg. Run under
// `taskset -c 0,1` for the two-core figure.

#include "bench/ffmpegreference.h"
#include "recording/codechelper.h"
#include "recording/latestpictureslot.h"
#include "recording/videoencoder.h"
#include "recording/videoencoderprivate2.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

constexpr int PoolSize = 16;

using bench::cpuSeconds;

// A moving pattern, so the encoder has real work: gradients, a moving disc and text.
QVector<QImage> framePool(const QSize& size, int count = PoolSize)
{
    QVector<QImage> pool;
    for (int i = 0; i < count; ++i) {
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor::fromHsv((i * 20) % 360, 200, 220));
        gradient.setColorAt(1, QColor::fromHsv((i * 20 + 180) % 360, 200, 80));
        painter.fillRect(frame.rect(), gradient);
        painter.setBrush(Qt::white);
        const int r = size.height() / 8;
        painter.drawEllipse(QPoint(size.width() * i / PoolSize, size.height() / 2), r, r);
        painter.setFont(QFont(QStringLiteral("Sans"), size.height() / 20));
        painter.drawText(frame.rect(), Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("frame %1").arg(i));
        pool.append(frame);
    }
    return pool;
}

struct Timing
{
    double cpu = 0;
    double wall = 0;
    long peakKiB = -1;
};

// Resets the process's peak resident size to its current size (Linux 4.0 and later).
bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

record::RecordOptions optionsFor(const QString& file, const QSize& size, const CodecDesc& codec)
{
    record::RecordOptions options;
    options.fileName = file;
    options.size = size;
    options.videoCodecId = codec.id;
    options.videoCodecName = codec.name;
    options.audioCodecId = 0;  // video only
    return options;
}

// Our encoder, driven without its ticker: each frame is converted and encoded at once, and the
// run ends as the program ends a recording (a stop request, then the stop), so nothing beyond
// the frames fed is counted as work.
Timing encodeOurs(const QString& file, const QSize& size, const CodecDesc& codec, const QVector<QImage>& pool, int frames)
{
    resetPeakResident();
    VideoEncoder owner;
    VideoEncoderPrivate2 worker(&owner);
    auto slot = QSharedPointer<LatestPictureSlot>::create();
    worker.setPictureSlot(slot);
    if (!worker.init(optionsFor(file, size, codec)))
        return {};
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    worker.startRecord();
    for (int i = 0; i < frames; ++i) {
        slot->put(pool[i % pool.size()]);
        worker.addVideoFrame();
        worker.encodeNextFrame();
    }
    worker.requestStop();
    worker.stopRecord();
    return {cpuSeconds(RUSAGE_SELF) - cpu0, wall.nsecsElapsed() / 1e9, peakResidentKiB()};
}

// A real-time recording through the facade, its ticker and thread, pictures at 30 per second.
void recordForMemory(const QString& file, const QSize& size, const CodecDesc& codec, int seconds)
{
    const QVector<QImage> pool = framePool(size, 2);
    const bool reset = resetPeakResident();
    const long before = peakResidentKiB();
    VideoEncoder encoder;
    encoder.init(optionsFor(file, size, codec));
    encoder.startRecord();
    QElapsedTimer wall;
    wall.start();
    int index = 0;
    while (wall.elapsed() < seconds * 1000LL) {
        encoder.addVideoFrame(pool[index++ % pool.size()]);
        QCoreApplication::processEvents();
        QThread::msleep(33);
    }
    encoder.stopRecord();
    const long after = peakResidentKiB();
    std::printf("%dp %s, %d s real-time recording: peak resident memory %.1f MiB%s, %.1f MiB above the start\n",
                size.height(), qPrintable(codec.name), seconds, after / 1024.0,
                reset ? " (this run alone)" : " (whole process: peak not resettable)", (after - before) / 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // fonts for the generated frames
    int frames = 250;
    int memorySeconds = 60;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--frames")
            frames = args[i + 1].toInt();
        if (args[i] == "--memory")
            memorySeconds = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    const CodecDesc defaultCodec = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, record::RecordOptions());
    const QList<CodecDesc> codecs{defaultCodec, CodecDesc(AV_CODEC_ID_MPEG4, QStringLiteral("mpeg4"))};
    std::printf("%-6s %-10s %8s %8s %8s %8s %9s %8s %9s\n", "size", "encoder", "cpu us", "wall us", "cpu cli",
                "wall cli", "cpu ratio", "x speed", "peak MiB");
    const QList<QSize> sizes = frames > 0 ? QList<QSize>{QSize(1920, 1080), QSize(3840, 2160)} : QList<QSize>{};
    for (const QSize size : sizes) {
        const QVector<QImage> pool = framePool(size);
        for (const CodecDesc& codec : codecs) {
            const Timing ours = encodeOurs(dir.filePath("ours.mp4"), size, codec, pool, frames);
            const bench::CommandLineRun cli = bench::encodeWithCommandLine(dir.filePath("cli.mp4"), codec.name, pool,
                                                                           frames, 25);
            const double videoSeconds = frames / double(CodecHelper::FrameRate);
            std::printf("%-6s %-10s %8.2f %8.2f %8.2f %8.2f %9.3f %8.2f %9.1f\n",
                        qPrintable(QStringLiteral("%1p").arg(size.height())), qPrintable(codec.name), ours.cpu,
                        ours.wall, cli.cpu, cli.wall, cli.cpu > 0 ? ours.cpu / cli.cpu : 0.0,
                        ours.wall > 0 ? videoSeconds / ours.wall : 0.0, ours.peakKiB / 1024.0);
            std::fflush(stdout);
        }
    }
    if (memorySeconds > 0)
        recordForMemory(dir.filePath("memory.mp4"), QSize(3840, 2160), defaultCodec, memorySeconds);
    return 0;
}
