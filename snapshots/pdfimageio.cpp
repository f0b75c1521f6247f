#include "snapshots/pdfimageio.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cstring>

PdfImageIO::PdfImageIO()
    : ImageIO2(ImageFormat::Pdf)
{
}

PdfImageIO::~PdfImageIO()
{
    if (m_painter && m_pageCount == 0)
        PdfImageIO::reject();
    else if (m_painter || keptPageCount() > 0)
        PdfImageIO::end();
}

bool PdfImageIO::begin(const QString& path)
{
    closeDocument();
    ImageIO2::begin(path);
    m_pageCount = 0;
    m_pagesEnd = 0;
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
    // newPage() writes the page out, so that it is complete in the file once added (a crash
    // keeps it). The page it begins stays in memory and never reaches the file.
    const QString what = QStringLiteral("cannot write page %1").arg(m_pageCount + 1);
    if (outputRefused() || !m_printer->newPage() || outputRefused() || !reserveRoomForEnding(m_output->pos()))
        return failPage(what);
    m_pagesEnd = m_output->pos();
    ++m_pageCount;
    markKeptPages(m_pageCount);
    return true;
}

bool PdfImageIO::reserveRoomForEnding(qint64 pagesEnd)
{
    // The next page writes over this room first; should the disk fill up before that page is
    // complete, the ending of the pages before it goes here. Taken twice as large as needed,
    // it is taken again only once the pages have used it up.
    const qint64 ending = m_objects.endingSizeBound();
    return m_output->size() >= pagesEnd + ending || reserveOutput(pagesEnd + 2 * ending);
}

bool PdfImageIO::writeEnding(qint64 pagesEnd)
{
    const QByteArray ending = tailFor(m_objects, pagesEnd);
    if (ending.isEmpty())
        return false;
    Q_ASSERT(ending.size() <= m_objects.endingSizeBound());
    return m_output->seek(pagesEnd) && m_output->write(ending) == ending.size() && !outputRefused()
        && truncateOutput(pagesEnd + ending.size());
}

bool PdfImageIO::end()
{
    bool written = false;
    if (m_painter && m_pageCount > 0 && !failed()) {
        written = endAfterLastPage();
    } else if (m_painter && m_pageCount == 0) {
        // Ending the painter would write one blank page: a document without pages is no file.
        abandonDocument();
        fail(QStringLiteral("no page was added"));
    } else {
        const bool documentClosed = closeDocument();
        written = keptPageCount() > 0 ? commitOutput() : documentClosed && !failed() && commitOutput();
    }
    ImageIO2::end();
    m_output = nullptr;
    return written;
}

bool PdfImageIO::endAfterLastPage()
{
    // The painter would add the empty page that the last newPage() began; the ending goes
    // where the last complete page ends, over the room taken for it.
    abandonDocument();
    resumeOutput();
    if (!writeEnding(m_pagesEnd))
        return fail(QStringLiteral("cannot complete the PDF document"));
    return commitOutput();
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

void PdfImageIO::abandonDocument()
{
    stopOutput();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_printer.reset();
    observeWrites(nullptr);
}

bool PdfImageIO::failPage(const QString& what)
{
    abandonDocument();
    // Back at the mark the file holds the complete pages and the room taken for their ending,
    // so that a full disk does not keep it out.
    if (!rollBackToMark() || !writeEnding(m_pagesEnd))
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
            kidsSize += QByteArray::number(started).size() + qstrlen(" 0 R\n");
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
        highest = qMax(highest, object);
    }
}

qint64 PdfImageIO::ObjectIndex::endingSizeBound() const
{
    // The text of tailFor() with every number at its widest, the page list and one 20-byte
    // cross-reference entry for each object number up to the highest.
    constexpr qint64 Text = 256;
    return Text + kidsSize + 20 * (qMax(highest, pageRoot) + 1);
}

QByteArray PdfImageIO::tailFor(const ObjectIndex& objects, qint64 end)
{
    if (objects.catalog <= 0 || objects.pageRoot <= 0)
        return QByteArray();
    QMap<int, qint64> offsets;
    for (auto it = objects.offsets.cbegin(); it != objects.offsets.cend(); ++it) {
        if (it.value() < end)
            offsets.insert(it.key(), it.value());
    }
    QByteArray kids;
    int pages = 0;
    for (int page : objects.pages) {
        if (offsets.contains(page)) {
            kids += QByteArray::number(page) + " 0 R\n";
            ++pages;
        }
    }
    if (pages == 0 || offsets.contains(objects.pageRoot))
        return QByteArray();

    QByteArray tail = QByteArray::number(objects.pageRoot) + " 0 obj\n<<\n/Type /Pages\n/Kids\n[\n" + kids + "]\n/Count "
        + QByteArray::number(pages) + "\n>>\nendobj\n";
    offsets.insert(objects.pageRoot, end);
    const int size = offsets.lastKey() + 1;
    const qint64 xref = end + tail.size();
    tail += "xref\n0 " + QByteArray::number(size) + "\n";
    for (int object = 0; object < size; ++object) {
        // Each entry is exactly 20 bytes; objects never written are free.
        tail += offsets.contains(object) ? QByteArray::number(offsets.value(object)).rightJustified(10, '0') + " 00000 n \n"
                                         : QByteArray("0000000000 65535 f \n");
    }
    tail += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(objects.catalog) + " 0 R\n";
    if (offsets.contains(objects.info))
        tail += "/Info " + QByteArray::number(objects.info) + " 0 R\n";
    tail += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return tail;
}

namespace {

// A mapped file read with 64-bit offsets: a snap set may pass 2 GiB.
class MappedText
{
public:
    MappedText(const uchar* data, qint64 size)
        : m_data(reinterpret_cast<const char*>(data))
        , m_size(size)
    {
    }

    qint64 size() const { return m_size; }
    char at(qint64 position) const { return m_data[position]; }
    // Where `needle` starts at or after `from`; -1 when nowhere.
    qint64 indexOf(const char* needle, qint64 from) const
    {
        if (from < 0 || from >= m_size)
            return -1;
        const void* found = ::memmem(m_data + from, size_t(m_size - from), needle, std::strlen(needle));
        return found ? static_cast<const char*>(found) - m_data : -1;
    }
    // At most `length` bytes from `from`.
    QByteArray mid(qint64 from, qint64 length) const
    {
        if (from < 0 || from >= m_size || length <= 0)
            return QByteArray();
        return QByteArray(m_data + from, int(qMin(length, m_size - from)));
    }

private:
    const char* m_data;
    qint64 m_size;
};

}  // namespace

int PdfImageIO::repairFile(int descriptor, QString* error)
{
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return -1;
    }
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped) {
        *error = size > 0 ? file.errorString() : QStringLiteral("the file is empty");
        return size > 0 ? -1 : 0;
    }
    const MappedText data(mapped, size);

    // Read the objects the way QPdfWriter wrote them, each header line apart from its body,
    // up to the first one that is not complete.
    ObjectIndex objects;
    QMap<int, qint64> objectEnds;
    QMap<int, int> pageContents;  // page object -> its content stream
    QMap<int, int> streamLengths;  // content stream -> the object holding its length
    const QRegularExpression header(QStringLiteral("^(\\d+) 0 obj\n"));
    const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
    const QRegularExpression length(QStringLiteral("^<<\n/Length (\\d+) 0 R"));
    static const char EndObject[] = "endobj\n";
    static const char EndStream[] = "\nendstream\nendobj\n";
    qint64 position = 0;
    while (position < data.size() && data.at(position) == '%') {
        // A header line cut short ends the file: no object follows.
        const qint64 lineEnd = data.indexOf("\n", position);
        position = lineEnd < 0 ? data.size() : lineEnd + 1;
    }
    while (position > 0 && position < data.size()) {
        const QString start = QString::fromLatin1(data.mid(position, 24));
        const QRegularExpressionMatch object = header.match(start);
        if (!object.hasMatch())
            break;
        const int number = object.captured(1).toInt();
        const qint64 bodyStart = position + object.capturedLength();
        const qint64 endObject = data.indexOf(EndObject, bodyStart);
        const qint64 stream = data.indexOf(">>\nstream\n", bodyStart);
        qint64 end = -1;
        if (stream >= 0 && (endObject < 0 || stream < endObject)) {
            const qint64 endStream = data.indexOf(EndStream, stream);
            end = endStream < 0 ? -1 : endStream + qint64(sizeof(EndStream) - 1);
        } else if (endObject >= 0) {
            end = endObject + qint64(sizeof(EndObject) - 1);
        }
        if (end < 0)
            break;
        const QByteArray headerLine = data.mid(position, object.capturedLength());
        objects.see(position, headerLine.constData(), headerLine.size());
        const QByteArray body = data.mid(bodyStart, qMin<qint64>(end - bodyStart, 512));
        objects.see(bodyStart, body.constData(), qMin(body.size(), 64));
        if (body.startsWith("<<\n/Type /Page\n")) {
            const QRegularExpressionMatch match = contents.match(QString::fromLatin1(body));
            if (match.hasMatch())
                pageContents.insert(number, match.captured(1).toInt());
        }
        const QRegularExpressionMatch streamLength = length.match(QString::fromLatin1(body.left(64)));
        if (streamLength.hasMatch())
            streamLengths.insert(number, streamLength.captured(1).toInt());
        objectEnds.insert(number, end);
        position = end;
    }

    // A page is complete once the length of its content stream, its last object, is written.
    qint64 cut = -1;
    int pages = 0;
    for (int page : qAsConst(objects.pages)) {
        const int content = pageContents.value(page, -1);
        const int lengthObject = streamLengths.value(content, -1);
        if (!objectEnds.contains(lengthObject))
            break;
        cut = qMax(cut, objectEnds.value(lengthObject));
        ++pages;
    }
    file.unmap(const_cast<uchar*>(mapped));
    if (pages == 0)
        return 0;
    const QByteArray tail = tailFor(objects, cut);
    if (tail.isEmpty()) {
        *error = QStringLiteral("the document has no catalog");
        return -1;
    }
    if (!file.resize(cut) || !file.seek(cut) || file.write(tail) != tail.size() || !file.flush()) {
        *error = file.errorString();
        return -1;
    }
    return pages;
}
