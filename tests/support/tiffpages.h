/*
 * Reads TIFF files through libtiff for tests: readTiffPages walks the directories in order and
 * decodes each one's tags and 8-bit rows into a QImage, while strictTiffPageCount counts the
 * directories and checks that the last one ends the chain. While it runs, strictTiffPageCount
 * swaps libtiff's global error handler for a counter and restores the previous handler afterwards.
 */
#pragma once

#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>

#include <tiffio.h>

#include <cstdarg>
#include <vector>

namespace testsupport {

// One directory of a TIFF file as libtiff reads it.
struct TiffPage {
    QSize size;
    int samples = 0;
    int compression = 0;
    int predictor = 0;
    float xResolution = 0;
    QImage pixels;
};

inline QList<TiffPage> readTiffPages(const QString& path)
{
    QList<TiffPage> pages;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return pages;
    do {
        TiffPage page;
        uint32_t width = 0, height = 0;
        uint16_t samples = 0, compression = 0, predictor = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
        // A tag that is missing leaves its field at 0.
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &page.xResolution);
        page.size = QSize(int(width), int(height));
        page.samples = samples;
        page.compression = compression;
        page.predictor = predictor;
        // The stored bytes, straight RGB or RGBA rows.
        QImage pixels(page.size, QImage::Format_ARGB32);
        // The row buffer is sized by libtiff's scanline size, so one row of any width fits.
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tiff)));
        for (uint32_t y = 0; y < height; ++y) {
            // One row that cannot be read empties the whole result, including pages already read.
            if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
                return {};
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(int(y)));
            for (uint32_t x = 0; x < width; ++x) {
                // The samples are taken as one byte each: with 4 samples, pixel 2 takes bytes 8 to
                // 11; with 3, it takes bytes 6 to 8 and gets alpha 255.
                const uint8_t* p = row.data() + x * samples;
                line[x] = qRgba(p[0], p[1], p[2], samples == 4 ? p[3] : 255);
            }
        }
        page.pixels = pixels;
        pages.append(page);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// The number of pages of a TIFF file, -1 when libtiff complains about it or its last directory
// still links to another one.
inline int strictTiffPageCount(const QString& path)
{
    // The handler is a lambda without captures, so it can only count through a static.
    static int complaints = 0;
    complaints = 0;
    const TIFFErrorHandler previous = TIFFSetErrorHandler([](const char*, const char*, va_list) { ++complaints; });
    int pages = -1;
    if (TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r")) {
        pages = TIFFNumberOfDirectories(tiff);
        // The last counted directory must end the chain: one that links to another directory, or
        // that cannot be reached, makes the result -1.
        if (pages < 1 || !TIFFSetDirectory(tiff, tdir_t(pages - 1)) || !TIFFLastDirectory(tiff))
            pages = -1;
        TIFFClose(tiff);
    }
    TIFFSetErrorHandler(previous);
    // Any error libtiff reported while opening or stepping makes the result -1, even when a count
    // was found.
    return complaints == 0 ? pages : -1;
}

}  // namespace testsupport
