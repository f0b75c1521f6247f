/*
 * Writes a multi-page TIFF by handing each call to an inner writer (a TiffPageWriter) made once at
 * construction. The outer writer copies its settings into the inner one before the inner begin(),
 * and after begin(), addPage() and end() takes over the inner writer's failure, so callers see one
 * state. Calls go begin(), addPage() per page, then end() or reject().
 */
#include "snapshots/multitiffimageio.h"

#include "snapshots/tiffpagewriter.h"

MultiTiffImageIO::Implementation::Implementation()
    : ImageIO2(ImageFormat::Tiff)
{
}

MultiTiffImageIO::MultiTiffImageIO()
    : ImageIO2(ImageFormat::Tiff)
    , m_implementation(constructImplementation())
{
}

MultiTiffImageIO::~MultiTiffImageIO() = default;

std::unique_ptr<MultiTiffImageIO::Implementation> MultiTiffImageIO::constructImplementation()
{
    return std::make_unique<TiffPageWriter>();
}

bool MultiTiffImageIO::begin(const QString& path)
{
    ImageIO2::begin(path);
    // The inner writer needs these settings before its own begin() opens the file.
    m_implementation->setQuality(quality());
    m_implementation->setOutputDevice(outputDevice());
    m_implementation->setTemporaryTag(temporaryTag());
    m_implementation->setTemporaryFileObserver(temporaryFileObserver());
    m_implementation->setFreeNameWhenTaken(freeNameWhenTaken());
    m_implementation->setFileCalls(fileCalls());
    m_implementation->begin(path);
    return adoptFailure(*m_implementation);
}

bool MultiTiffImageIO::addPage(const QImage& image)
{
    // After any failure, including one taken over from the inner writer, no page reaches the file.
    if (failed())
        return false;
    m_implementation->addPage(image);
    return adoptFailure(*m_implementation);
}

bool MultiTiffImageIO::end()
{
    // Copied again, since file calls may have been set after begin().
    m_implementation->setFileCalls(fileCalls());
    const bool written = m_implementation->end();
    adoptFailure(*m_implementation);
    ImageIO2::end();
    adoptSavedFileName(*m_implementation);
    return written;
}

void MultiTiffImageIO::reject()
{
    ImageIO2::reject();
    m_implementation->reject();
}
