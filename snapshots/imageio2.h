#pragma once

#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"

#include <QString>

#include <memory>

class QIODevice;
class QImage;

// Writes one or more pictures into a file of one ImageFormat.
//
// Call order: create(), setQuality(), begin(path), addPage() once or more, then end() to keep
// the file or reject() to drop it.
//
// Results: begin(), addPage() and end() return false when that step failed, and
// errorString() says why (the failure is logged too). A failed writer has already removed
// what it wrote and stays failed until the next begin(): later addPage() and end() calls write
// nothing and return false, so a caller that checks end() alone never announces a file that
// was not written. A file appears under its final name only once complete: it is written
// under a hidden temporary name beside it and renamed into place.
class ImageIO2 {
public:
    explicit ImageIO2(const ImageFormat& format);
    virtual ~ImageIO2();
    ImageIO2(const ImageIO2&) = delete;
    ImageIO2& operator=(const ImageIO2&) = delete;

    // Tiff with multiPage gives the multi-page TIFF writer; Pdf, and the undefined format with
    // multiPage, the PDF writer; Jpg, Bmp, Png, Tiff and the undefined format without multiPage
    // the single-picture writer; anything else null.
    static std::unique_ptr<ImageIO2> create(const ImageFormat& format, bool multiPage);

    const ImageQuality& quality() const { return m_quality; }
    // Medium until set; set it before begin().
    void setQuality(const ImageQuality& quality) { m_quality = quality; }
    const ImageFormat& format() const { return m_format; }
    // The path being written; empty while no file is open.
    const QString& fileName() const { return m_fileName; }
    // What went wrong in the last failed step; empty while nothing failed.
    const QString& errorString() const { return m_errorString; }

    // Writes into `device` instead of a file (a test's failing device); the device must be
    // open for reading and writing and stays the caller's. Nothing is renamed or removed.
    void setOutputDevice(QIODevice* device) { m_outputDevice = device; }

    virtual bool begin(const QString& path);
    virtual bool addPage(const QImage& image) = 0;
    virtual bool end();
    virtual void reject();

protected:
    // `image` seen as RGB32 when it has an alpha channel that is opaque everywhere (the usual
    // camera snapshot), so that no alpha is stored; else `image` itself. The view shares
    // `image`'s pixels without a reference: keep `image` alive while using it.
    static QImage withoutOpaqueAlpha(const QImage& image);

    // Opens a new output for the file name: a temporary file beside it, or the device of
    // setOutputDevice(). Null after a failure, which is already recorded.
    QIODevice* openOutput();
    // Checks that everything reached the output and moves it into place under the file name.
    bool commitOutput();
    // Closes the output and removes what this writer wrote: the temporary file and a file it
    // has already moved into place.
    void discardOutput();
    // False, recording the failure and discarding the output, when the output has refused data.
    bool checkOutput();
    // Records a failure of `what` (only the first counts), logs it and discards the output.
    // Returns false.
    bool fail(const QString& what);
    // Takes over the failure of a writer this one delegates to, without logging it again.
    bool adoptFailure(const ImageIO2& other);
    bool failed() const { return m_failed; }
    QIODevice* outputDevice() const { return m_outputDevice; }

private:
    struct Output;

    ImageQuality m_quality;
    ImageFormat m_format;
    QString m_fileName;
    QString m_errorString;
    bool m_failed = false;
    QIODevice* m_outputDevice = nullptr;
    std::unique_ptr<Output> m_output;
    // A file this writer has moved into place since begin(); removed again on failure.
    QString m_committedFile;
};
