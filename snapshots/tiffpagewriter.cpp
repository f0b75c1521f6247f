/*
 * Writes pictures as pages of one multi-page TIFF file through libtiff, and repairs such a file
 * left unfinished. libtiff reaches the writer's QIODevice only through the client callbacks below,
 * and its errors are routed back to the writer so the first one can be added to the failure
 * message. begin() opens the output, then each addPage() encodes one page, and end() or reject()
 * closes it. The layout is classic TIFF unless the expected page count or the file's growth calls
 * for BigTIFF; a switch mid-way copies the finished pages into a new file. After every page the
 * kept count is marked, so a failed page can be rolled back to the pages before it.
 */
#include "snapshots/tiffpagewriter.h"

#include "snapshots/snapshotslog.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QtDebug>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The client handle passed to TIFFClientOpenExt is always the QIODevice itself.
QIODevice* deviceOf(thandle_t handle)
{
    return static_cast<QIODevice*>(handle);
}

tmsize_t readProc(thandle_t handle, void* data, tmsize_t size)
{
    return deviceOf(handle)->read(static_cast<char*>(data), size);
}

tmsize_t writeProc(thandle_t handle, void* data, tmsize_t size)
{
    return deviceOf(handle)->write(static_cast<const char*>(data), size);
}

// SEEK_SET uses the offset alone, while SEEK_CUR and SEEK_END add the current position or the
// size. A negative result or a refused seek returns all ones, which libtiff takes as failure.
toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    QIODevice* device = deviceOf(handle);
    qint64 position = static_cast<qint64>(offset);
    if (whence == SEEK_CUR)
        position += device->pos();
    else if (whence == SEEK_END)
        position += device->size();
    if (position < 0 || !device->seek(position))
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(position);
}

// Returning 0 leaves the device open, so TIFFClose never ends the writer's own output.
int closeProc(thandle_t)
{
    return 0;  // the device belongs to the writer
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<toff_t>(deviceOf(handle)->size());
}

// Returning 0 refuses memory mapping, so libtiff falls back to reading through readProc.
int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

// Messages longer than the buffer are cut to 511 characters. `userData` is the writer given in
// openClient(), and it keeps only its first error. Returning nonzero marks the message as handled.
int errorHandler(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    static_cast<TiffPageWriter*>(userData)->takeLibraryError(
        module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(message))
               : QString::fromLocal8Bit(message));
    return 1;
}

int warningHandler(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    qCDebug(lcSnapshots).noquote() << "libtiff:" << (module ? module : "") << message;
    return 1;
}

// Owns a libtiff options block and frees it when the scope ends, after the open call has used it.
struct OpenOptions {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    ~OpenOptions() { TIFFOpenOptionsFree(options); }
};

// Strips of about this many bytes before compression.
constexpr qint64 StripBytes = 64 * 1024;

// What a page may take in the file: LZW can make noise half as large again.
qint64 pageBytesAtMost(const QImage& image)
{
    // Example: a 1000×1000 opaque page gives 3,000,000 × 3 / 2 + 4096 = 4,504,096 bytes.
    const qint64 samples = image.hasAlphaChannel() ? 4 : 3;
    return qint64(image.width()) * image.height() * samples * 3 / 2 + 4096;
}

// Copies the current directory of `from` into `to` with its strips as they are stored.
bool copyPage(TIFF* from, TIFF* to)
{
    // Fields left unset in `from` take libtiff's defaults where a default exists; width, height
    // and photometric must be present.
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, compression = 0, predictor = 0, unit = 0;
    float xResolution = 0, yResolution = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(from, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(from, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_BITSPERSAMPLE, &bits)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_SAMPLESPERPIXEL, &samples)
        || !TIFFGetField(from, TIFFTAG_PHOTOMETRIC, &photometric)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_PLANARCONFIG, &planar)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_COMPRESSION, &compression)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_PREDICTOR, &predictor)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip)
        || !TIFFGetFieldDefaulted(from, TIFFTAG_RESOLUTIONUNIT, &unit))
        return false;
    // These three are optional, so a missing value leaves the zero or null set above.
    TIFFGetField(from, TIFFTAG_XRESOLUTION, &xResolution);
    TIFFGetField(from, TIFFTAG_YRESOLUTION, &yResolution);
    TIFFGetField(from, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);

    // The predictor is written only for LZW pages, and extra samples only when the source has any.
    bool ok = TIFFSetField(to, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) && TIFFSetField(to, TIFFTAG_IMAGEWIDTH, width)
        && TIFFSetField(to, TIFFTAG_IMAGELENGTH, height) && TIFFSetField(to, TIFFTAG_BITSPERSAMPLE, bits)
        && TIFFSetField(to, TIFFTAG_SAMPLESPERPIXEL, samples) && TIFFSetField(to, TIFFTAG_PHOTOMETRIC, photometric)
        && TIFFSetField(to, TIFFTAG_PLANARCONFIG, planar) && TIFFSetField(to, TIFFTAG_COMPRESSION, compression)
        && (compression != COMPRESSION_LZW || TIFFSetField(to, TIFFTAG_PREDICTOR, predictor))
        && TIFFSetField(to, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) && TIFFSetField(to, TIFFTAG_RESOLUTIONUNIT, unit)
        && TIFFSetField(to, TIFFTAG_XRESOLUTION, double(xResolution))
        && TIFFSetField(to, TIFFTAG_YRESOLUTION, double(yResolution));
    if (ok && extraCount > 0)
        ok = TIFFSetField(to, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    // With libtiff 4, strip byte counts come back as 64-bit values.
    uint64_t* byteCounts = nullptr;
    if (!ok || !TIFFGetField(from, TIFFTAG_STRIPBYTECOUNTS, &byteCounts))
        return false;
    std::vector<uint8_t> strip;
    const uint32_t strips = TIFFNumberOfStrips(from);
    // Strips are copied raw, without decoding or re-encoding, so the new page keeps its
    // compression bytes unchanged.
    for (uint32_t index = 0; index < strips; ++index) {
        const tmsize_t size = tmsize_t(byteCounts[index]);
        strip.resize(size_t(size));
        if (TIFFReadRawStrip(from, index, strip.data(), size) != size || TIFFWriteRawStrip(to, index, strip.data(), size) != size)
            return false;
    }
    return TIFFWriteDirectory(to) != 0;
}

// Used while repairing, where errors from the damaged tail are expected; they go to the debug log
// like warnings.
int quietErrorHandler(TIFF*, void*, const char* module, const char* format, va_list arguments)
{
    return warningHandler(nullptr, nullptr, module, format, arguments);
}

// Where the directory at `offset` and the values it keeps outside itself end, and where its
// link to the next directory lies; false when any of it lies past `fileSize`.
bool directoryExtent(QIODevice* file, bool bigTiff, bool bigEndian, quint64 offset, qint64 fileSize, qint64* end,
    qint64* linkPosition)
{
    // Reads a `size`-byte unsigned integer at `at` in the file's byte order. For little-endian
    // data it starts from the last byte and works back.
    const auto number = [bigEndian](const QByteArray& bytes, int at, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            const int index = bigEndian ? at + i : at + size - 1 - i;
            value = (value << 8) | uchar(bytes.at(index));
        }
        return value;
    };
    // Classic TIFF uses a 2-byte entry count, 12-byte entries and 4-byte values or offsets;
    // BigTIFF uses 8, 20 and 8.
    const int countSize = bigTiff ? 8 : 2;
    const int entrySize = bigTiff ? 20 : 12;
    const int valueSize = bigTiff ? 8 : 4;
    if (!file->seek(qint64(offset)))
        return false;
    // A short read is padded with zero bytes, so a count cut off at the end of the file reads as
    // smaller.
    const quint64 count = number(file->read(countSize).leftJustified(countSize, '\0'), 0, countSize);
    // Example: a classic directory at 8 holding 10 entries ends its entries at 8 + 2 + 120 = 130.
    // Its next-directory link lies at 130, and `end` starts at 134.
    const qint64 entriesEnd = qint64(offset) + countSize + qint64(count) * entrySize;
    // An empty directory, one with more than 4096 entries, or one whose link would pass the file's
    // end counts as damaged.
    if (count == 0 || count > 4096 || entriesEnd + valueSize > fileSize)
        return false;
    const QByteArray entries = file->read(qint64(count) * entrySize);
    if (entries.size() != int(count) * entrySize)
        return false;
    *linkPosition = entriesEnd;
    *end = entriesEnd + valueSize;
    static const int typeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    for (quint64 entry = 0; entry < count; ++entry) {
        const int at = int(entry) * entrySize;
        const quint64 type = number(entries, at + 2, 2);
        const quint64 values = number(entries, at + 4, bigTiff ? 8 : 4);
        // Types beyond the table, or with a zero size in it, are treated as damage.
        const quint64 typeSize = type < sizeof typeSizes / sizeof typeSizes[0] ? quint64(typeSizes[type]) : 0;
        if (typeSize == 0 || values > quint64(fileSize))
            return false;
        // Values that fit in the entry's own value field are stored inline and add nothing past
        // the directory.
        if (values * typeSize <= quint64(valueSize))
            continue;
        // Otherwise the field holds an offset, and the values end at that offset plus count × type
        // size.
        const quint64 dataEnd = number(entries, at + (bigTiff ? 12 : 8), valueSize) + values * typeSize;
        if (dataEnd > quint64(fileSize))
            return false;
        *end = qMax(*end, qint64(dataEnd));
    }
    return true;
}

}  // namespace

// Returns the number of intact pages kept, 0 when the file cannot be opened as TIFF or has no
// intact page, and -1 with `error` set when file I/O fails. The descriptor stays open.
int TiffPageWriter::repairFile(int descriptor, QString* error)
{
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return -1;
    }
    const qint64 size = file.size();
    // The first two bytes give the byte order; "MM" means big-endian.
    const QByteArray order = file.read(2);
    if (!file.seek(0)) {
        *error = file.errorString();
        return -1;
    }
    OpenOptions open;
    TIFFOpenOptionsSetErrorHandlerExtR(open.options, quietErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(open.options, warningHandler, nullptr);
    // Without memory mapping: libtiff reads through the device, which knows the file's size.
    TIFF* tiff = TIFFClientOpenExt("interrupted snap set", "rm", &file, readProc, writeProc, seekProc,
        closeProc, sizeProc, mapProc, unmapProc, open.options);
    if (!tiff)
        return 0;
    // Pages are counted in order, and the walk stops at the first directory whose entries,
    // out-of-line values or strips reach past the file's size. `end` and `linkPosition` always
    // describe the last intact page.
    const bool bigTiff = TIFFIsBigTIFF(tiff);
    const bool bigEndian = order == "MM";
    int pages = 0;
    qint64 end = 0;
    qint64 linkPosition = -1;
    do {
        qint64 pageEnd = 0;
        qint64 link = -1;
        const qint64 directory = qint64(TIFFCurrentDirOffset(tiff));
        if (!directoryExtent(&file, bigTiff, bigEndian, quint64(directory), size, &pageEnd, &link))
            break;
        uint64_t* offsets = nullptr;
        uint64_t* byteCounts = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) || !TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &byteCounts))
            break;
        bool inside = true;
        // A page's end is the furthest of its directory data and its strips.
        for (uint32_t strip = 0; inside && strip < TIFFNumberOfStrips(tiff); ++strip) {
            inside = offsets[strip] + byteCounts[strip] <= uint64_t(size);
            pageEnd = qMax(pageEnd, qint64(offsets[strip] + byteCounts[strip]));
        }
        if (!inside)
            break;
        ++pages;
        end = qMax(end, pageEnd);
        linkPosition = link;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    if (pages == 0)
        return 0;
    // Zeroing the last intact page's link ends the page chain there. Truncating at `end` then
    // drops any partly written data that came after it.
    const QByteArray noLink(bigTiff ? 8 : 4, '\0');
    if (!file.seek(linkPosition) || file.write(noLink) != noLink.size() || !file.resize(end) || !file.flush()) {
        *error = file.errorString();
        return -1;
    }
    return pages;
}

TiffPageWriter::TiffPageWriter() = default;

TiffPageWriter::~TiffPageWriter()
{
    closeHandle();
}

void TiffPageWriter::takeLibraryError(const QString& message)
{
    if (m_libraryError.isEmpty())
        m_libraryError = message;
}

bool TiffPageWriter::failWith(const QString& what)
{
    // Only the first libtiff error is appended, because takeLibraryError() ignores later ones.
    const QString detail = m_libraryError.isEmpty() ? what : what + QLatin1String(" (") + m_libraryError + QLatin1Char(')');
    closeHandle();
    return fail(detail);
}

bool TiffPageWriter::needsBigTiff(const QSize& pageSize, int samples, qint64 pages, qint64 classicLimit)
{
    // Dividing the limit by the page count avoids overflowing a product. Example: 1000×1000 pages
    // with 3 samples need 3,000,000 bytes each; with 2000 pages and a limit of 4,000,000,000 the
    // share is 2,000,000, so BigTIFF is chosen. A zero page count or an empty page never asks for
    // it.
    const qint64 pageBytes = qint64(pageSize.width()) * pageSize.height() * samples;
    return pages > 0 && pageBytes > 0 && pageBytes > classicLimit / pages;
}

bool TiffPageWriter::begin(const QString& path)
{
    // A writer can be begun again; any open handle is closed and the page count, layout and stored
    // error are reset.
    closeHandle();
    ImageIO2::begin(path);
    m_pageCount = 0;
    m_bigTiff = false;
    m_libraryError.clear();
    m_output = openOutput();
    return m_output != nullptr;
}

TIFF* TiffPageWriter::openClient(QIODevice* device, const char* mode)
{
    OpenOptions open;
    // Passing `this` lets errorHandler hand libtiff's errors to takeLibraryError().
    TIFFOpenOptionsSetErrorHandlerExtR(open.options, errorHandler, this);
    TIFFOpenOptionsSetWarningHandlerExtR(open.options, warningHandler, this);
    return TIFFClientOpenExt(QFile::encodeName(fileName()).constData(), mode, device, readProc, writeProc, seekProc,
        closeProc, sizeProc, mapProc, unmapProc, open.options);
}

bool TiffPageWriter::openHandle(QIODevice* device, bool bigTiff)
{
    // Mode "w8" creates BigTIFF and "w" classic TIFF.
    m_tiff = openClient(device, bigTiff ? "w8" : "w");
    m_bigTiff = bigTiff;
    return m_tiff != nullptr;
}

bool TiffPageWriter::switchToBigTiff()
{
    // libtiff cannot change the layout of a file it writes: the pages so far are copied, strips
    // as they are, into a new BigTIFF file, which takes the place of the classic one.
    if (!closeHandle())
        return false;
    // The lambda reads the finished pages from the classic device and writes them into the new
    // one. On success, `m_tiff` stays open on the new device so later pages go on from there.
    return replaceOutput([this](QIODevice* classic, QIODevice* big) {
        TIFF* source = openClient(classic, "r");
        if (!source)
            return false;
        bool copied = openHandle(big, true);
        for (int page = 0; copied && page < m_pageCount; ++page)
            copied = (page == 0 || TIFFReadDirectory(source)) && copyPage(source, m_tiff);
        TIFFClose(source);
        if (copied) {
            m_output = big;
            return true;
        }
        if (m_tiff) {
            TIFFClose(m_tiff);
            m_tiff = nullptr;
        }
        return false;
    });
}

bool TiffPageWriter::failPage(const QString& what)
{
    const QString detail = m_libraryError.isEmpty() ? what : what + QLatin1String(" (") + m_libraryError + QLatin1Char(')');
    // Whatever libtiff would still write on closing belongs to the failed page.
    stopOutput();
    closeHandle();
    // If the output cannot be rolled back to the last marked page, the whole write fails.
    // Otherwise the error is reported through failKeepingPages, keeping the pages before.
    if (!rollBackToMark())
        return fail(detail);
    return failKeepingPages(detail);
}

bool TiffPageWriter::addPage(const QImage& image)
{
    if (failed())
        return false;
    if (!m_output)
        return fail(QStringLiteral("no file was begun"));
    if (image.isNull())
        return failPage(QStringLiteral("page %1 is an empty picture").arg(m_pageCount + 1));
    // The layout for the first page is chosen from the expected page count; later pages switch
    // only when the file's actual growth would pass the classic limit.
    if (!m_tiff) {
        const int samples = image.hasAlphaChannel() ? 4 : 3;
        if (!openHandle(m_output, needsBigTiff(image.size(), samples, expectedPageCount(), classicSizeLimit())))
            return failWith(QStringLiteral("cannot start the TIFF file"));
        if (!checkOutput())
            return false;
    } else if (!m_bigTiff && canReplaceOutput() && m_output->size() + pageBytesAtMost(image) > classicSizeLimit()) {
        if (!switchToBigTiff())
            return failPage(QStringLiteral("cannot change to the BigTIFF layout before page %1").arg(m_pageCount + 1));
        // After a switch the mark is moved to the copied pages, so a later rollback targets the
        // new file.
        markKeptPages(m_pageCount);
    }
    if (!writePage(image) || outputRefused())
        return failPage(QStringLiteral("cannot write page %1").arg(m_pageCount + 1));
    ++m_pageCount;
    // Advancing the mark after each page means a later failure rolls back only the page that
    // failed.
    markKeptPages(m_pageCount);
    return true;
}

bool TiffPageWriter::writePage(const QImage& image)
{
    // Rows are read as 32-bit ARGB; these formats need no conversion, others are converted once.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage converted = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    // An image whose alpha is fully opaque is written with 3 samples instead of 4.
    const QImage source = withoutOpaqueAlpha(converted);
    const bool opaque = !source.hasAlphaChannel();
    const bool premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied;
    const int width = source.width();
    const int height = source.height();
    const uint16_t samples = opaque ? 3 : 4;
    const qint64 rowBytes = qint64(width) * samples;
    // Strips hold about StripBytes before compression, with at least one row and at most the whole
    // height. Example: 1000 pixels × 3 samples = 3000 bytes a row gives 65,536 / 3000 = 21 rows. A
    // row of more than 65,536 bytes gives 0, which is raised to 1.
    const uint32_t rowsPerStrip = static_cast<uint32_t>(qBound<qint64>(1, StripBytes / rowBytes, height));

    bool ok = TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) && TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width))
        && TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(height)) && TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8))
        && TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, samples)
        && TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB))
        && TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG))
        && TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW))
        && TIFFSetField(m_tiff, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL))
        && TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip)
        && TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH)) && TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, 72.0)
        && TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, 72.0);
    if (ok && !opaque) {
        // Alpha is declared unassociated, which is why premultiplied pixels are unpremultiplied
        // below.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(m_tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    if (!ok)
        return false;

    // The buffer fits one full strip; the last strip may be shorter and passes only its own rows'
    // bytes.
    std::vector<uint8_t> strip(static_cast<size_t>(rowBytes * rowsPerStrip));
    for (int firstRow = 0, stripIndex = 0; firstRow < height; firstRow += int(rowsPerStrip), ++stripIndex) {
        const int rows = qMin(int(rowsPerStrip), height - firstRow);
        uint8_t* out = strip.data();
        for (int y = firstRow; y < firstRow + rows; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb pixel = premultiplied ? qUnpremultiply(line[x]) : line[x];
                *out++ = uint8_t(qRed(pixel));
                *out++ = uint8_t(qGreen(pixel));
                *out++ = uint8_t(qBlue(pixel));
                if (!opaque)
                    *out++ = uint8_t(qAlpha(pixel));
            }
        }
        if (TIFFWriteEncodedStrip(m_tiff, uint32_t(stripIndex), strip.data(), tmsize_t(rowBytes * rows)) < 0)
            return false;
    }
    // Writing the directory finishes this page and starts the next one.
    return TIFFWriteDirectory(m_tiff) != 0;
}

bool TiffPageWriter::end()
{
    // A file with no page is a failure, even when nothing else went wrong.
    if (!failed() && m_pageCount == 0)
        failWith(QStringLiteral("no page was added"));
    const bool closed = closeHandle();
    // When pages were kept from before a failed page, they are committed despite the failure.
    // Otherwise committing needs no failure and a clean close.
    const bool written = keptPageCount() > 0
        ? commitOutput()
        : !failed() && (closed || failWith(QStringLiteral("cannot complete the TIFF file"))) && commitOutput();
    // The base end() runs whatever the outcome.
    ImageIO2::end();
    return written;
}

void TiffPageWriter::reject()
{
    closeHandle();
    ImageIO2::reject();
}

// Clears `m_output` even when no handle is open, so no later page writes to it. The result is
// whether libtiff flushed its pending data; TIFFClose leaves the device open through closeProc.
bool TiffPageWriter::closeHandle()
{
    m_output = nullptr;
    if (!m_tiff)
        return true;
    const bool flushed = TIFFFlush(m_tiff) != 0;
    TIFFClose(m_tiff);
    m_tiff = nullptr;
    return flushed;
}
