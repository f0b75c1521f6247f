/*
 * Holds the program's tables of V4L2 pixel formats: which have a program name, which the converter
 * accepts, and which usual frame sizes to offer inside a range. formatName and canConvert are
 * plain lookups in those tables. sizesInRange filters usualSizes by bounds and step.
 * chooseCaptureFormat builds a preference order of fourccs and searches the offers twice: first
 * for the exact size, then for the nearest covering size.
 */
#include "capture/v4l2formats.h"

#include "core/picturelimits.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <array>

namespace {
struct NamedFormat
{
    uint32_t fourcc;
    const char* name;
};

// Several fourccs share a name (three give "BGRA"), so a configured name can prefer more than one
// format.
constexpr std::array<NamedFormat, 10> namedFormats{{
    {V4L2_PIX_FMT_YUYV, "yuvs"},
    {V4L2_PIX_FMT_UYVY, "2vuy"},
    {V4L2_PIX_FMT_MJPEG, "jpegDML"},
    {V4L2_PIX_FMT_JPEG, "jpeg"},
    {V4L2_PIX_FMT_RGB24, "24"},
    {V4L2_PIX_FMT_BGR32, "BGRA"},
    {V4L2_PIX_FMT_ABGR32, "BGRA"},
    {V4L2_PIX_FMT_XBGR32, "BGRA"},
    {V4L2_PIX_FMT_RGB565, "L565"},
    {V4L2_PIX_FMT_RGB555, "L555"},
}};

// Order matters: chooseCaptureFormat appends these, in this order, after its leading preferences.
constexpr std::array<uint32_t, 14> convertibleFormats{
    V4L2_PIX_FMT_YUYV,  V4L2_PIX_FMT_UYVY,   V4L2_PIX_FMT_MJPEG,  V4L2_PIX_FMT_JPEG,   V4L2_PIX_FMT_RGB24,
    V4L2_PIX_FMT_BGR24, V4L2_PIX_FMT_BGR32,  V4L2_PIX_FMT_ABGR32, V4L2_PIX_FMT_XBGR32, V4L2_PIX_FMT_RGB565,
    V4L2_PIX_FMT_RGB555, V4L2_PIX_FMT_GREY, V4L2_PIX_FMT_YUV420, V4L2_PIX_FMT_NV12,
};

// Frame sizes offered for cameras that describe a range instead of a list.
constexpr std::array<QSize, 17> usualSizes{{
    {160, 120}, {320, 240}, {352, 288}, {640, 360}, {640, 480}, {800, 600}, {960, 540}, {1024, 768},
    {1280, 720}, {1280, 960}, {1280, 1024}, {1600, 1200}, {1920, 1080}, {2560, 1440}, {2592, 1944},
    {3840, 2160}, {4096, 2160},
}};

bool fitsStep(int value, int min, int step)
{
    // A step of 0 or 1 means any value fits; e.g. min 160, step 32, width 1000 gives 840 % 32 = 8,
    // so that size is left out.
    return step <= 1 || (value - min) % step == 0;
}
}  // namespace

QString V4l2Formats::formatName(uint32_t fourcc)
{
    for (const NamedFormat& format : namedFormats) {
        if (format.fourcc == fourcc)
            return QString::fromLatin1(format.name);
    }
    return QStringLiteral("unknown format -> ") + QString::number(fourcc);
}

bool V4l2Formats::canConvert(uint32_t fourcc)
{
    return std::find(convertibleFormats.begin(), convertibleFormats.end(), fourcc) != convertibleFormats.end();
}

QVector<QSize> V4l2Formats::sizesInRange(const QSize& min, const QSize& max, const QSize& step)
{
    QVector<QSize> sizes;
    for (const QSize& size : usualSizes) {
        // Sizes outside the bounds are skipped before the step is tested.
        if (size.width() < min.width() || size.height() < min.height() || size.width() > max.width()
            || size.height() > max.height())
            continue;
        if (fitsStep(size.width(), min.width(), step.width()) && fitsStep(size.height(), min.height(), step.height()))
            sizes.append(size);
    }
    return sizes;
}

V4l2Formats::Offer V4l2Formats::chooseCaptureFormat(const QVector<Offer>& offers, const QString& configuredName,
                                                    const QSize& wanted)
{
    QVector<uint32_t> preference;
    for (const NamedFormat& format : namedFormats) {
        // Every table entry whose name equals configuredName is preferred, in table order; an
        // empty or unknown name adds nothing.
        if (!configuredName.isEmpty() && configuredName == QLatin1String(format.name))
            preference.append(format.fourcc);
    }
    // E.g. wanted 1280×720 puts MJPEG ahead of YUYV, while 640×480 itself does not.
    if (pixelCount(wanted) > pixelCount(QSize(640, 480)))
        preference.append(V4L2_PIX_FMT_MJPEG);
    preference.append(V4L2_PIX_FMT_YUYV);
    for (uint32_t fourcc : convertibleFormats) {
        // Each fourcc appears once. Every named format is also convertible, so the list holds only
        // convertible formats, and an offer in any other format is never chosen.
        if (!preference.contains(fourcc))
            preference.append(fourcc);
    }

    // Format order outranks size closeness: a preferred format at the exact size wins over a later
    // one.
    for (uint32_t fourcc : preference) {
        for (const Offer& offer : offers) {
            if (offer.fourcc == fourcc && offer.size == wanted)
                return offer;
        }
    }
    // No format at the wanted size: the smallest size that covers it, else the largest one;
    // the converter scales to the wanted size.
    for (uint32_t fourcc : preference) {
        const Offer* best = nullptr;
        for (const Offer& offer : offers) {
            if (offer.fourcc != fourcc)
                continue;
            const bool covers = offer.size.width() >= wanted.width() && offer.size.height() >= wanted.height();
            if (!best) {
                best = &offer;
                continue;
            }
            const bool bestCovers = best->size.width() >= wanted.width() && best->size.height() >= wanted.height();
            // E.g. wanted 1280×720 with offers 640×480, 1920×1080, 1600×1200 of one format:
            // 640×480 starts as best, 1920×1080 replaces it by covering, and 1600×1200 replaces
            // that by covering with fewer pixels.
            if (covers && (!bestCovers || pixelCount(offer.size) < pixelCount(best->size)))
                best = &offer;
            else if (!covers && !bestCovers && pixelCount(offer.size) > pixelCount(best->size))
                best = &offer;
        }
        // Only a format with no offer at all passes on to the next preference.
        if (best)
            return *best;
    }
    // The default Offer has a zero fourcc and an invalid size.
    return Offer();
}
