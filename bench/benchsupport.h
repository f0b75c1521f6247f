#pragma once

// Shared by the benchmark programs: their start and the figures they report.

#include <QByteArray>
#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Call before the application object: without a display of its own a benchmark runs offscreen.
inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

enum class InfoMessages { Shown, Hidden };

// Debug messages stay off stderr, so that the figures stay readable.
inline void hideDebugMessages(InfoMessages info = InfoMessages::Shown)
{
    static InfoMessages s_info;
    s_info = info;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && (type != QtInfoMsg || s_info == InfoMessages::Shown))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

// Runs the event loop for that long, asleep while nothing is due: a loop of processEvents with a
// time limit returns at once when nothing is pending, and its spinning would count as our CPU time.
inline void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// User and system time of this process (RUSAGE_SELF) or of its ended children (RUSAGE_CHILDREN).
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A light paper-coloured gradient with sensor-like noise, the same for the same seed: opaque
// premultiplied ARGB, as the engine composes it.
inline QImage noisyPaper(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(12));
            line[x] = qRgb(qBound(0, 200 + noise - x * 60 / size.width(), 255),
                qBound(0, 190 + noise - y * 50 / size.height(), 255), qBound(0, 170 + noise, 255));
        }
    }
    return image;
}

}  // namespace bench
