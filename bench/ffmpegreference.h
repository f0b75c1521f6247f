#pragma once

// The `ffmpeg` command line as the reference the recording benchmarks measure our encoder
// against: the same encoder, options and scaler flags, fed raw BGRA frames through a pipe.

#include "bench/benchsupport.h"
#include "recording/codechelper.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QVector>

namespace bench {

inline QStringList encoderArguments(const QString& name, const QSize& size)
{
    QStringList args{"-c:v", name, "-b:v", QString::number(CodecHelper::VideoBitRate), "-g",
                     QString::number(CodecHelper::GopSize), "-pix_fmt", "yuv420p", "-threads", "0"};
    if (name == "libx264")
        args << "-preset" << (size.height() >= 1440 ? "ultrafast" : "veryfast") << "-tune" << "zerolatency";
    if (name == "mpeg2video")
        args << "-bf" << "2";
    return args;
}

struct CommandLineRun
{
    double cpu = 0;   // seconds of the child's processor time
    double wall = 0;  // seconds
};

// `ffmpeg` encoding `frames` frames cycling through `pool` at `rate` frames a second; all zero
// when it does not start.
inline CommandLineRun encodeWithCommandLine(const QString& file, const QString& codec, const QVector<QImage>& pool,
                                            int frames, int rate)
{
    const QSize size = pool.first().size();
    QStringList args{"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-r", QString::number(rate), "-i", "-",
                     "-sws_flags", "bicubic+accurate_rnd"};
    args << encoderArguments(codec, size) << file;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForStarted())
        return {};
    for (int i = 0; i < frames; ++i) {
        const QImage& frame = pool[i % pool.size()];
        ffmpeg.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
        while (ffmpeg.bytesToWrite() > 64 * 1024 * 1024)
            ffmpeg.waitForBytesWritten(-1);
    }
    while (ffmpeg.bytesToWrite() > 0)
        ffmpeg.waitForBytesWritten(-1);
    ffmpeg.closeWriteChannel();
    ffmpeg.waitForFinished(-1);
    return {cpuSeconds(RUSAGE_CHILDREN) - cpu0, wall.nsecsElapsed() / 1e9};
}

}  // namespace bench
