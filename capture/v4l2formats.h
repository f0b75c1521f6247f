#pragma once

#include <QSize>
#include <QString>
#include <QVector>

#include <cstdint>

// The V4L2 pixel formats and frame sizes as the rest of the program names and uses them.
class V4l2Formats
{
public:
    // One pixel format at one frame size, as a camera offers it.
    struct Offer
    {
        uint32_t fourcc = 0;
        QSize size;
    };

    // The program's name of a V4L2 pixel format ("yuvs", "jpegDML", ...); any format without
    // a name becomes "unknown format -> " and the code in decimal.
    static QString formatName(uint32_t fourcc);

    // Whether FrameConverter can turn pictures of this format into BGRA.
    static bool canConvert(uint32_t fourcc);

    // The usual frame sizes inside a stepwise or continuous range.
    static QVector<QSize> sizesInRange(const QSize& min, const QSize& max, const QSize& step);

    // The format and frame size to capture so that pictures of `wanted` size come out with the
    // least work: the configured format where offered at that size, else MJPEG above 640×480,
    // else YUYV; where the size itself is not offered, the smallest larger size (else the
    // largest) in the same order of formats. A zero fourcc when nothing convertible is offered.
    static Offer chooseCaptureFormat(const QVector<Offer>& offers, const QString& configuredName, const QSize& wanted);
};
