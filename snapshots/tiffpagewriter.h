#pragma once

#include "snapshots/multitiffimageio.h"

#include <QSize>
#include <QString>

class QIODevice;

struct tiff;

// libtiff behind the multi-page TIFF writer: one directory per page, written into the file
// when the page is added, 8-bit RGBA (RGB when the page is opaque), LZW with the horizontal
// predictor, 72 dpi. The file is started with its first page, whose size and the expected page
// count tell whether it needs the BigTIFF layout; a classic file that would pass its limit
// with the next page is copied into a BigTIFF file first. A page that cannot be written
// leaves the file with the pages before it.
class TiffPageWriter : public MultiTiffImageIO::Implementation {
public:
    TiffPageWriter();
    ~TiffPageWriter() override;

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

    // Ends a file this writer left unfinished (a crash) after its last complete page, in place:
    // in the file open read-write on `descriptor`, the last complete directory's link becomes 0
    // and the file is cut after that page. The number of pages it keeps; 0, leaving the file as
    // it was, when there is none, and -1 when the file could not be read or written (`error`
    // says why). The descriptor stays open.
    static int repairFile(int descriptor, QString* error);

    // Keeps libtiff's message for the handle being written.
    void takeLibraryError(const QString& message);

    // Whether `pages` pages of `pageSize` with `samples` bytes per pixel may pass the 4 GiB limit
    // of classic TIFF; estimated from the uncompressed size, since LZW rarely shrinks noise.
    static bool needsBigTiff(const QSize& pageSize, int samples, qint64 pages,
        qint64 classicLimit = DefaultClassicSizeLimit);

private:
    tiff* openClient(QIODevice* device, const char* mode);
    // Opens m_tiff on `device`; false, with m_tiff null, when libtiff refused.
    bool openHandle(QIODevice* device, bool bigTiff);
    bool writePage(const QImage& image);
    bool switchToBigTiff();
    // Ends the file after the last complete page when there is one, else fails as failWith().
    bool failPage(const QString& what);
    // Closes the handle; false when libtiff could not flush it.
    bool closeHandle();
    bool failWith(const QString& what);

    tiff* m_tiff = nullptr;
    QIODevice* m_output = nullptr;  // the open output until the handle takes it
    int m_pageCount = 0;
    bool m_bigTiff = false;
    QString m_libraryError;
};
