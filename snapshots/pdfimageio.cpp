#include "snapshots/pdfimageio.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

PdfImageIO::PdfImageIO()
    : ImageIO2(ImageFormat::Pdf)
{
}

PdfImageIO::~PdfImageIO()
{
    if (m_painter)
        PdfImageIO::end();
}

bool PdfImageIO::begin(const QString& path)
{
    closeDocument();
    ImageIO2::begin(path);
    m_pageCount = 0;
    QIODevice* output = openOutput();
    if (!output)
        return false;
    // QPdfWriter is the engine of QPrinter's PDF mode (same page layout and margins) but
    // writes into our device, so that the document can be checked and renamed into place.
    m_printer = std::make_unique<QPdfWriter>(output);
    m_printer->setResolution(quality().pdfResolution());
    m_printer->setPageSize(QPageSize(QPageSize::Letter));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        m_painter.reset();
        m_printer.reset();
        return fail(QStringLiteral("cannot start the PDF document"));
    }
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    return checkOutput();
}

bool PdfImageIO::addPage(const QImage& image)
{
    if (failed())
        return false;
    if (!m_painter)
        return fail(QStringLiteral("no document was begun"));
    if (m_pageCount != 0 && !m_printer->newPage())
        return fail(QStringLiteral("cannot start page %1").arg(m_pageCount + 1));
    const QRect viewport = m_painter->viewport();
    const double viewX = viewport.x();
    const double viewY = viewport.y();
    const double viewWidth = viewport.width();
    const double viewHeight = viewport.height();
    const double width = image.width();
    const double height = image.height();
    // An empty picture gives an empty page.
    if (width > 0 && height > 0) {
        double targetWidth = 0;
        double targetHeight = 0;
        if (width / height > viewWidth / viewHeight) {
            targetWidth = viewWidth;
            targetHeight = height * viewWidth / width;
        } else {
            targetHeight = viewHeight;
            targetWidth = width * viewHeight / height;
        }
        const QRectF target(viewWidth * 0.5 + viewX - targetWidth * 0.5, viewHeight * 0.5 + viewY - targetHeight * 0.5,
            targetWidth, targetHeight);
        m_painter->drawImage(target, withoutOpaqueAlpha(image), QRectF(0, 0, width, height), Qt::AutoColor);
    }
    ++m_pageCount;
    return checkOutput();
}

bool PdfImageIO::end()
{
    const bool documentClosed = closeDocument();
    const bool written = documentClosed && !failed() && commitOutput();
    ImageIO2::end();
    return written;
}

void PdfImageIO::reject()
{
    closeDocument();
    ImageIO2::reject();
}

bool PdfImageIO::closeDocument()
{
    if (!m_painter)
        return true;
    const bool ended = m_painter->end();
    m_painter.reset();
    m_printer.reset();
    if (!ended)
        return fail(QStringLiteral("cannot complete the PDF document"));
    return true;
}
