#pragma once

#include "snapshots/multitiffimageio.h"

#include <QString>

struct tiff;

// libtiff behind the multi-page TIFF writer: one directory per page, written into the file
// when the page is added, 8-bit RGBA (RGB when the page is opaque), LZW with the horizontal
// predictor, 72 dpi.
class TiffPageWriter : public MultiTiffImageIO::Implementation {
public:
    TiffPageWriter();
    ~TiffPageWriter() override;

    bool begin(const QString& path) override;
    bool addPage(const QImage& image) override;
    bool end() override;
    void reject() override;

    // Keeps libtiff's message for the handle being written.
    void takeLibraryError(const QString& message);

private:
    bool writePage(const QImage& image);
    // Closes the handle; false when libtiff could not flush it.
    bool closeHandle();
    bool failWith(const QString& what);

    tiff* m_tiff = nullptr;
    int m_pageCount = 0;
    QString m_libraryError;
};
