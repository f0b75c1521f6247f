#include "snapshots/pdfimageio.h"

#include <QIODevice>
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
    if (m_painter || keptPageCount() > 0)
        PdfImageIO::end();
}

bool PdfImageIO::begin(const QString& path)
{
    closeDocument();
    ImageIO2::begin(path);
    m_pageCount = 0;
    m_objects = ObjectIndex();
    QIODevice* output = openOutput();
    m_output = output;
    if (!output)
        return false;
    observeWrites([this](qint64 position, const char* data, qint64 size) { m_objects.see(position, data, size); });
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
    if (m_pageCount != 0) {
        // newPage() writes the previous page out; from here on it is complete in the file.
        if (!m_printer->newPage() || outputRefused())
            return failPage(QStringLiteral("cannot start page %1").arg(m_pageCount + 1));
        markKeptPages(m_pageCount);
    }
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
    if (outputRefused())
        return failPage(QStringLiteral("cannot write page %1").arg(m_pageCount + 1));
    ++m_pageCount;
    return true;
}

bool PdfImageIO::end()
{
    const bool documentClosed = closeDocument();
    const bool written = keptPageCount() > 0 ? commitOutput() : documentClosed && !failed() && commitOutput();
    ImageIO2::end();
    m_output = nullptr;
    return written;
}

void PdfImageIO::reject()
{
    closeDocument();
    ImageIO2::reject();
    m_output = nullptr;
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

bool PdfImageIO::failPage(const QString& what)
{
    // Whatever the abandoned document would still write goes nowhere.
    stopOutput();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        m_printer.reset();
    }
    observeWrites(nullptr);
    if (!rollBackToMark() || !m_output)
        return fail(what);
    const QByteArray tail = tailFor(m_output->size());
    if (tail.isEmpty() || m_output->write(tail) != tail.size() || outputRefused())
        return fail(what);
    return failKeepingPages(what);
}

void PdfImageIO::ObjectIndex::see(qint64 position, const char* data, qint64 size)
{
    // QPdfWriter starts every object with a write of its own "N 0 obj" line and writes the
    // start of the object's dictionary next.
    const QByteArray chunk = QByteArray::fromRawData(data, int(qMin<qint64>(size, 64)));
    const int started = lastStarted;
    lastStarted = -1;
    if (started >= 0) {
        if (chunk.startsWith("<<\n/Type /Page\n")) {
            pages.append(started);
        } else if (chunk.startsWith("<<\n/Type /Catalog\n/Pages ")) {
            catalog = started;
            pageRoot = chunk.mid(int(qstrlen("<<\n/Type /Catalog\n/Pages "))).split(' ').value(0).toInt();
        } else if (chunk.startsWith("<<\n/Title ")) {
            info = started;
        }
        return;
    }
    if (size < 8 || size > 24 || !chunk.endsWith(" 0 obj\n"))
        return;
    bool number = false;
    const int object = chunk.left(chunk.size() - 7).toInt(&number);
    if (number && object > 0) {
        offsets.insert(object, position);
        lastStarted = object;
    }
}

QByteArray PdfImageIO::tailFor(qint64 end) const
{
    if (m_objects.catalog <= 0 || m_objects.pageRoot <= 0)
        return QByteArray();
    QMap<int, qint64> offsets;
    for (auto it = m_objects.offsets.cbegin(); it != m_objects.offsets.cend(); ++it) {
        if (it.value() < end)
            offsets.insert(it.key(), it.value());
    }
    QByteArray kids;
    int pages = 0;
    for (int page : m_objects.pages) {
        if (offsets.contains(page)) {
            kids += QByteArray::number(page) + " 0 R\n";
            ++pages;
        }
    }
    if (pages == 0 || offsets.contains(m_objects.pageRoot))
        return QByteArray();

    QByteArray tail = QByteArray::number(m_objects.pageRoot) + " 0 obj\n<<\n/Type /Pages\n/Kids\n[\n" + kids + "]\n/Count "
        + QByteArray::number(pages) + "\n>>\nendobj\n";
    offsets.insert(m_objects.pageRoot, end);
    const int size = offsets.lastKey() + 1;
    const qint64 xref = end + tail.size();
    tail += "xref\n0 " + QByteArray::number(size) + "\n";
    for (int object = 0; object < size; ++object) {
        // Each entry is exactly 20 bytes; objects never written are free.
        tail += offsets.contains(object) ? QByteArray::number(offsets.value(object)).rightJustified(10, '0') + " 00000 n \n"
                                         : QByteArray("0000000000 65535 f \n");
    }
    tail += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(m_objects.catalog) + " 0 R\n";
    if (offsets.contains(m_objects.info))
        tail += "/Info " + QByteArray::number(m_objects.info) + " 0 R\n";
    tail += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return tail;
}
