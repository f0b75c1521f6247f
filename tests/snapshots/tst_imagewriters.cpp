/*
 * Checks the ImageIO2 writers that ImageIO2::create picks from a format and a multi-page flag:
 * SimpleImageIO for one picture, PdfImageIO and MultiTiffImageIO for documents. Every writer is
 * driven as begin(file), then addPage() per picture, then end() or reject(). The result is read
 * back through QImageReader, the TIFF page reader, or the pdfinfo and pdftoppm tools. Failures
 * come from a capacity-limited device, a process file-size limit and a folder that does not exist;
 * they must show in errorString() and leave nothing behind. init() gives every row a fresh
 * temporary folder, so listing its files shows exactly what a writer kept.
 */
#include "support/processio.h"
#include "support/failingiodevice.h"
#include "support/filesizelimit.h"
#include "support/generatedframes.h"
#include "support/pdfpages.h"
#include "support/tiffpages.h"
#include "support/testmain.h"

#include "snapshots/imageio2.h"
#include "snapshots/multitiffimageio.h"
#include "snapshots/pdfimageio.h"
#include "snapshots/simpleimageio.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cerrno>
#include <cstring>

namespace {

using testsupport::FileSizeLimit;
using testsupport::noisyPicture;
using testsupport::readTiffPages;
using testsupport::TiffPage;

// A smooth gradient with a few hard shapes: hard enough for JPEG, easy to compare.
QImage generatedPicture(int width, int height, bool translucent = false)
{
    // Red rises with x and green with y, blue stays 128, and alpha, when translucent, cycles as (x
    // + y) % 256. For a width of 320, x = 160 gives red 160 × 255 / 320 = 127.
    QImage image(width, height, translucent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(x * 255 / width, y * 255 / height, 128, translucent ? (x + y) % 256 : 255);
    }
    QPainter painter(&image);
    // For 320 × 200 the rectangle spans (40, 25) to (120, 75), and the ellipse is centred at (213,
    // 100) with radii 53 and 33, by integer division.
    painter.fillRect(width / 8, height / 8, width / 4, height / 4, QColor(220, 30, 30, translucent ? 200 : 255));
    painter.setBrush(QColor(20, 40, 200));
    painter.drawEllipse(QPoint(width * 2 / 3, height / 2), width / 6, height / 6);
    return image;
}

// Random pixels, which no encoder can squeeze much.
// Mean absolute difference per colour channel (and alpha), 0 for identical pictures.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both sides are converted to ARGB32 so pictures of any format compare. The loop uses the left
    // picture's size, so callers compare sizes first.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            sum += qAbs(qRed(l[x]) - qRed(r[x])) + qAbs(qGreen(l[x]) - qGreen(r[x])) + qAbs(qBlue(l[x]) - qBlue(r[x]))
                + qAbs(qAlpha(l[x]) - qAlpha(r[x]));
        }
    }
    // Divides by four channels per pixel: if every pixel differs by 4 in one channel only, the
    // result is 1.
    return sum / (4.0 * left.width() * left.height());
}

QStringList filesIn(const QString& folder)
{
    // Hidden files count too, so no leftover of a writer is overlooked.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString pdfInfo(const QString& path)
{
    // Gives an empty string if pdfinfo cannot start, runs over 30 seconds or exits with an error.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Renders the first page of a PDF at `dpi` with pdftoppm.
QImage renderPdfPage(const QString& path, int dpi)
{
    QProcess process;
    // -singlefile makes pdftoppm write "<prefix>.png" for the first page only, here next to the
    // PDF; a null image comes back on failure.
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                                  QStringLiteral("-singlefile"), path, path + QLatin1String(".render")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QImage();
    return QImage(path + QLatin1String(".render.png"));
}

// A buffer that counts every byte written to it, those written over again included.
class CountingBuffer : public QBuffer {
public:
    qint64 written() const { return m_written; }

protected:
    // Counts every byte asked to be written. Seeking back and rewriting adds to written(), while
    // size() stays the length of the result.
    qint64 writeData(const char* data, qint64 size) override
    {
        m_written += size;
        return QBuffer::writeData(data, size);
    }

private:
    qint64 m_written = 0;
};

}  // namespace

class TestImageWriters : public QObject {
    Q_OBJECT

private slots:
    void init();

    void createChoosesTheWriter_data();
    void createChoosesTheWriter();

    void singlePictureReadsBack_data();
    void singlePictureReadsBack();
    void singlePictureKeepsTheLastPageAndRejectRemovesIt();
    void opaquePictureIsStoredWithoutAlpha();
    void undefinedFormatFollowsTheSuffix();

    void pdfHasOneLetterPagePerPicture_data();
    void pdfHasOneLetterPagePerPicture();
    void pdfFitsAndCentresThePicture_data();
    void pdfFitsAndCentresThePicture();
    void pdfRejectRemovesEndAndDestructionKeep();
    void pdfAtItsSizeLimitKeepsThePagesBefore_data();
    void pdfAtItsSizeLimitKeepsThePagesBefore();
    void longPdfWritesItsBytesAboutOnce_data();
    void longPdfWritesItsBytesAboutOnce();

    void multiTiffReadsBackPageByPage();
    void multiTiffAppearsOnlyWhenComplete();

    void fullDeviceFailsAndReportsIt_data();
    void fullDeviceFailsAndReportsIt();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void unwritableFolderFailsAtOnce_data();
    void unwritableFolderFailsAtOnce();
    void failureIsKeptUntilTheNextBegin();

    void nameTakenWhileWriting_data();
    void nameTakenWhileWriting();

private:
    // Replaced by init() before each row; the old folder goes with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestImageWriters::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageWriters::createChoosesTheWriter_data()
{
    // An empty writer column means create() returns no writer, as for Jpeg and Png with several
    // pages.
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("multiPage");
    QTest::addColumn<QString>("writer");

    QTest::newRow("tiff multi") << ImageFormat::Tiff.id() << true << "MultiTiffImageIO";
    QTest::newRow("pdf multi") << ImageFormat::Pdf.id() << true << "PdfImageIO";
    // An empty id reads as the undefined format, which gets a PDF writer for several pages and a
    // single-picture writer otherwise.
    QTest::newRow("undefined multi") << QString() << true << "PdfImageIO";
    QTest::newRow("jpg multi") << ImageFormat::Jpg.id() << true << "";
    QTest::newRow("png multi") << ImageFormat::Png.id() << true << "";
    QTest::newRow("pdf single") << ImageFormat::Pdf.id() << false << "PdfImageIO";
    QTest::newRow("jpg single") << ImageFormat::Jpg.id() << false << "SimpleImageIO";
    QTest::newRow("bmp single") << ImageFormat::Bmp.id() << false << "SimpleImageIO";
    QTest::newRow("tiff single") << ImageFormat::Tiff.id() << false << "SimpleImageIO";
    QTest::newRow("undefined single") << QString() << false << "SimpleImageIO";
}

void TestImageWriters::createChoosesTheWriter()
{
    QFETCH(QString, formatId);
    QFETCH(bool, multiPage);
    QFETCH(QString, writer);

    const ImageFormat format = imageFormatFromVariant(formatId);
    // kind stays empty when create() returns null.
    const std::unique_ptr<ImageIO2> io = ImageIO2::create(format, multiPage);
    QString kind;
    if (dynamic_cast<MultiTiffImageIO*>(io.get()))
        kind = QStringLiteral("MultiTiffImageIO");
    else if (dynamic_cast<PdfImageIO*>(io.get()))
        kind = QStringLiteral("PdfImageIO");
    else if (dynamic_cast<SimpleImageIO*>(io.get()))
        kind = QStringLiteral("SimpleImageIO");
    QCOMPARE(kind, writer);
    // Only the single-picture writer is checked to carry the requested format.
    if (io && kind == QLatin1String("SimpleImageIO"))
        QCOMPARE(io->format().id(), format.id());
    // Every created writer starts at Medium quality.
    if (io)
        QCOMPARE(io->quality(), ImageQuality::Medium);
}

void TestImageWriters::singlePictureReadsBack_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<QString>("qualityId");
    QTest::addColumn<QByteArray>("readerFormat");
    QTest::addColumn<double>("tolerance");

    // Tolerance is the highest mean difference allowed: lower JPEG quality loses more, and the
    // lossless formats must match exactly.
    QTest::newRow("jpg low") << ImageFormat::Jpg.id() << "low" << QByteArray("jpeg") << 3.0;
    QTest::newRow("jpg medium") << ImageFormat::Jpg.id() << "medium" << QByteArray("jpeg") << 2.0;
    QTest::newRow("jpg high") << ImageFormat::Jpg.id() << "high" << QByteArray("jpeg") << 1.0;
    QTest::newRow("png high") << ImageFormat::Png.id() << "high" << QByteArray("png") << 0.0;
    QTest::newRow("png low") << ImageFormat::Png.id() << "low" << QByteArray("png") << 0.0;
    QTest::newRow("bmp") << ImageFormat::Bmp.id() << "medium" << QByteArray("bmp") << 0.0;
    QTest::newRow("tiff") << ImageFormat::Tiff.id() << "high" << QByteArray("tiff") << 0.0;
}

void TestImageWriters::singlePictureReadsBack()
{
    QFETCH(QString, formatId);
    QFETCH(QString, qualityId);
    QFETCH(QByteArray, readerFormat);
    QFETCH(double, tolerance);

    const ImageFormat format = imageFormatFromVariant(formatId);
    const QImage picture = generatedPicture(320, 200);
    const QString file = path(QStringLiteral("picture.") + format.suffix());
    // The quality is set before begin().
    auto io = ImageIO2::create(format, false);
    QVERIFY(io);
    io->setQuality(imageQualityFromVariant(qualityId));
    QVERIFY(io->begin(file));
    QVERIFY2(io->addPage(picture), qPrintable(io->errorString()));
    QVERIFY(io->end());
    QVERIFY(io->errorString().isEmpty());

    QImageReader reader(file);
    QCOMPARE(reader.format(), readerFormat);
    const QImage back = reader.read();
    QCOMPARE(back.size(), picture.size());
    QVERIFY2(meanDifference(back, picture) <= tolerance, qPrintable(QString::number(meanDifference(back, picture))));
    // Only the final file is left, with no temporary one beside it.
    QCOMPARE(filesIn(m_dir->path()), QStringList {QFileInfo(file).fileName()});
    if (readerFormat == "png") {
        // Compressed as Qt compresses by default, whatever the quality (a JPEG setting).
        QByteArray expected;
        // Writes the same picture with Qt's PNG writer at default settings, to compare byte for
        // byte.
        QBuffer buffer(&expected);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(QImageWriter(&buffer, "png").write(picture));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.size(), qint64(expected.size()));
        QVERIFY(written.readAll() == expected);
    }
}

void TestImageWriters::singlePictureKeepsTheLastPageAndRejectRemovesIt()
{
    const QString file = path(QStringLiteral("snap.png"));
    SimpleImageIO io(ImageFormat::Png);
    QVERIFY(io.begin(file));
    QVERIFY(io.addPage(generatedPicture(40, 30)));
    // The second page overwrites the first picture in the same file.
    QVERIFY(io.addPage(generatedPicture(64, 48)));
    QCOMPARE(QImage(file).size(), QSize(64, 48));
    // reject() removes the file this writer wrote.
    io.reject();
    QVERIFY(filesIn(m_dir->path()).isEmpty());

    // Rejecting without having written leaves a file at that name alone.
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    // A new writer that never wrote a page: reject() before begin(), and again after begin()
    // without a page, both leave the existing file alone.
    SimpleImageIO idle(ImageFormat::Png);
    idle.reject();
    QVERIFY(idle.begin(file));
    idle.reject();
    QVERIFY(QFile::exists(file));
    // Ending without a picture is no success either, and leaves that file alone too.
    QVERIFY(idle.begin(file));
    // end() with no page returns false.
    QVERIFY(!idle.end());
    QVERIFY(QFile::exists(file));
}

void TestImageWriters::opaquePictureIsStoredWithoutAlpha()
{
    // Without translucency every alpha is 255, so this format has an alpha channel but no
    // transparency. The PNG must be written without alpha and read back unchanged.
    const QImage opaque = generatedPicture(64, 48).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString file = path(QStringLiteral("opaque.png"));
    SimpleImageIO io(ImageFormat::Png);
    QVERIFY(io.begin(file));
    QVERIFY(io.addPage(opaque));
    QVERIFY(io.end());
    const QImage back(file);
    QVERIFY(!back.hasAlphaChannel());
    QCOMPARE(meanDifference(back, opaque), 0.0);
}

void TestImageWriters::undefinedFormatFollowsTheSuffix()
{
    // The undefined format gives a single-picture writer that takes the encoder from the file
    // suffix.
    auto io = ImageIO2::create(RuntimeEnum<ImageFormat>::undefined(), false);
    QVERIFY(io->begin(path(QStringLiteral("a.png"))));
    QVERIFY(io->addPage(generatedPicture(16, 16)));
    QVERIFY(io->end());
    QCOMPARE(QImageReader(path(QStringLiteral("a.png"))).format(), QByteArray("png"));

    // No suffix, no format: a failure, not a file.
    QVERIFY(io->begin(path(QStringLiteral("nosuffix"))));
    // begin() succeeds because single pictures open their file late. With no suffix there is no
    // encoder, so addPage() and end() fail with an error.
    QVERIFY(!io->addPage(generatedPicture(16, 16)));
    QVERIFY(!io->end());
    QVERIFY(!io->errorString().isEmpty());
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("a.png")});
}

void TestImageWriters::pdfHasOneLetterPagePerPicture_data()
{
    QTest::addColumn<QString>("qualityId");
    QTest::addColumn<bool>("multiPage");
    QTest::addColumn<int>("pages");

    // Picture widths grow by 100 per page, yet every page is letter size.
    QTest::newRow("high, three pages") << "high" << true << 3;
    QTest::newRow("low, one page") << "low" << false << 1;
    // An unknown quality id is undefined; the PDF is still written.
    QTest::newRow("undefined quality, two pages") << "bogus" << true << 2;
}

void TestImageWriters::pdfHasOneLetterPagePerPicture()
{
    QFETCH(QString, qualityId);
    QFETCH(bool, multiPage);
    QFETCH(int, pages);

    const QString file = path(QStringLiteral("doc.pdf"));
    auto io = ImageIO2::create(ImageFormat::Pdf, multiPage);
    io->setQuality(imageQualityFromVariant(qualityId));
    QVERIFY(io->begin(file));
    for (int page = 0; page < pages; ++page)
        QVERIFY(io->addPage(generatedPicture(200 + page * 100, 150)));
    // Before end() nothing exists under the final name.
    QVERIFY(!QFile::exists(file));
    QVERIFY(io->end());

    const QString info = pdfInfo(file);
    QVERIFY2(!info.isEmpty(), "pdfinfo could not read the document");
    // The pattern ties the count to the end of pdfinfo's "Pages:" line, so 3 cannot match 30.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts \\(letter\\)"))), qPrintable(info));
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("doc.pdf")});
}

void TestImageWriters::pdfFitsAndCentresThePicture_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::newRow("wide") << QSize(800, 100);
    QTest::newRow("tall") << QSize(100, 800);
}

void TestImageWriters::pdfFitsAndCentresThePicture()
{
    QFETCH(QSize, pictureSize);

    QImage red(pictureSize, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = path(QStringLiteral("fit.pdf"));
    PdfImageIO io;
    io.setQuality(ImageQuality::Low);
    QVERIFY(io.begin(file));
    QVERIFY(io.addPage(red));
    QVERIFY(io.end());

    // At 72 dpi one pixel is one point: the page is 612 x 792 with 10-point margins, so the
    // printable area is 592 x 772 starting at (10, 10).
    const QImage page = renderPdfPage(file, 72);
    QCOMPARE(page.size(), QSize(612, 792));
    auto isRed = [&](int x, int y) {
        const QColor c = page.pixelColor(x, y);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // The picture is scaled to fit 592 × 772 keeping its shape. Wide 800 × 100: scale min(0.74,
    // 7.72) = 0.74, drawn 592 × 74 at (10, 359). Tall 100 × 800: scale min(5.92, 0.965) = 0.965,
    // drawn 96.5 × 772 at (257.75, 10).
    const double scale = qMin(592.0 / pictureSize.width(), 772.0 / pictureSize.height());
    const QSizeF drawn = QSizeF(pictureSize) * scale;
    const QPointF topLeft(10 + (592 - drawn.width()) / 2, 10 + (772 - drawn.height()) / 2);
    // The page centre, half of 612 × 792.
    const QPoint centre(306, 396);
    QVERIFY(isRed(centre.x(), centre.y()));
    // Just inside and just outside each edge of where the picture should be.
    QVERIFY(isRed(int(topLeft.x() + 2), centre.y()));
    // Two points outside each edge must not be red; for the wide picture x = 8 lies in the left
    // margin.
    QVERIFY(!isRed(int(topLeft.x() - 2), centre.y()));
    QVERIFY(isRed(int(topLeft.x() + drawn.width() - 2), centre.y()));
    QVERIFY(!isRed(int(topLeft.x() + drawn.width() + 2), centre.y()));
    QVERIFY(isRed(centre.x(), int(topLeft.y() + 2)));
    QVERIFY(!isRed(centre.x(), int(topLeft.y() - 2)));
    QVERIFY(isRed(centre.x(), int(topLeft.y() + drawn.height() - 2)));
    QVERIFY(!isRed(centre.x(), int(topLeft.y() + drawn.height() + 2)));
}

void TestImageWriters::pdfRejectRemovesEndAndDestructionKeep()
{
    const QString rejected = path(QStringLiteral("rejected.pdf"));
    const QString dropped = path(QStringLiteral("dropped.pdf"));
    {
        // reject() removes the document and forgets its file name.
        PdfImageIO io;
        QVERIFY(io.begin(rejected));
        QVERIFY(io.addPage(generatedPicture(50, 50)));
        io.reject();
        QVERIFY(io.fileName().isEmpty());

        // Destroyed at the end of the scope without end(), the PDF writer keeps what it has, so
        // this file survives with one page.
        PdfImageIO open;
        QVERIFY(open.begin(dropped));
        QVERIFY(open.addPage(generatedPicture(50, 50)));
    }
    QVERIFY(!QFile::exists(rejected));
    QVERIFY(pdfInfo(dropped).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("dropped.pdf")});
}

void TestImageWriters::pdfAtItsSizeLimitKeepsThePagesBefore_data()
{
    QTest::addColumn<bool>("roomForThePage");
    QTest::newRow("no room for the page") << false;
    QTest::newRow("room for the page, not for its ending") << true;
}

void TestImageWriters::pdfAtItsSizeLimitKeepsThePagesBefore()
{
    QFETCH(bool, roomForThePage);
    // Three small pages, then a larger last one; noisy pixels keep encoded sizes near the raw
    // data.
    const QList<QImage> pictures {noisyPicture(40, 30, 1), noisyPicture(40, 30, 2), noisyPicture(40, 30, 3),
        noisyPicture(200, 150, 4)};
    // Where the last page ends, from the same pages written in full.
    QBuffer whole;
    // The same pages are written to a buffer through setOutputDevice; no file appears at
    // whole.pdf, as the final file listing shows.
    QVERIFY(whole.open(QIODevice::ReadWrite));
    {
        PdfImageIO io;
        io.setOutputDevice(&whole);
        QVERIFY(io.begin(path(QStringLiteral("whole.pdf"))));
        for (const QImage& picture : pictures)
            QVERIFY(io.addPage(picture));
        QVERIFY(io.end());
    }
    // Finds the page-tree dictionary in the full document's bytes; it must exist past offset 0.
    const int pageTree = whole.data().indexOf("<<\n/Type /Pages\n");
    QVERIFY(pageTree > 0);
    // Searching back from two bytes before "<<" skips the newline just before it. lastPageEnd is
    // therefore the start of the line preceding the dictionary, where the last page's data ends.
    const qint64 lastPageEnd = whole.data().lastIndexOf('\n', pageTree - 2) + 1;

    const QString file = path(QStringLiteral("full.pdf"));
    PdfImageIO io;
    QString growing;
    // With a tag set, the observer learns the temporary file's path while it exists; growing keeps
    // the last such path.
    io.setTemporaryTag(QStringLiteral(".partial"));
    io.setTemporaryFileObserver([&growing](const QString& partial, bool exists) {
        if (exists)
            growing = partial;
    });
    QVERIFY(io.begin(file));
    for (int page = 0; page < pictures.size() - 1; ++page)
        QVERIFY(io.addPage(pictures[page]));
    bool added = true;
    {
        // The limit lasts only for the fourth addPage. It is set either 16 bytes past the partial
        // file's current size, leaving no room for the page, or 16 bytes past where the page ends
        // in the full document, leaving room for the page but not for its ending.
        FileSizeLimit limit(rlim_t(roomForThePage ? lastPageEnd : QFileInfo(growing).size()) + 16);
        added = io.addPage(pictures.last());
    }
    QVERIFY(!added);
    // The three earlier pages stay kept after the failed one.
    QCOMPARE(io.keptPageCount(), pictures.size() - 1);
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    QVERIFY2(io.errorString().contains(tooLarge), qPrintable(io.errorString()));
    // end() still succeeds: it finishes a document of the kept pages, which reads without
    // complaint.
    QVERIFY(io.end());
    QString complaints;
    QCOMPARE(testsupport::pdfPageCount(file, &complaints), pictures.size() - 1);
    QCOMPARE(complaints, QString());
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("full.pdf")});
}

void TestImageWriters::longPdfWritesItsBytesAboutOnce_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("given device") << false;
    QTest::newRow("file") << true;
}

void TestImageWriters::longPdfWritesItsBytesAboutOnce()
{
    QFETCH(bool, toFile);
    // Many tiny pages make any rewriting of earlier output stand out against the final size.
    constexpr int Pages = 500;
    const QImage picture = noisyPicture(24, 16);
    const QString file = path(QStringLiteral("long.pdf"));
    CountingBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    PdfImageIO io;
    if (!toFile)
        io.setOutputDevice(&buffer);
    // A negative count means the system does not report bytes written; only the file row needs the
    // count.
    const qint64 writtenBefore = testsupport::bytesWrittenByThisProcess();
    if (toFile && writtenBefore < 0)
        QSKIP("this system does not count the bytes a process writes");
    QVERIFY(io.begin(file));
    for (int page = 0; page < Pages; ++page)
        QVERIFY(io.addPage(picture));
    QVERIFY2(io.end(), qPrintable(io.errorString()));

    // For a file, the process's own counter also takes in any other writes it makes meanwhile.
    const qint64 written = toFile ? testsupport::bytesWrittenByThisProcess() - writtenBefore : buffer.written();
    const qint64 size = toFile ? QFileInfo(file).size() : buffer.size();
    // Allows at most one and a half times the final size. A writer that rewrote everything on each
    // page would write about Pages / 2, some 250, times the size.
    QVERIFY2(written <= size * 3 / 2, qPrintable(QStringLiteral("%1 bytes written for %2").arg(written).arg(size)));
    if (!toFile) {
        // The buffer's bytes are copied to the file so pdfinfo can count the pages.
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        QCOMPARE(copy.write(buffer.data()), size);
    }
    const QString info = pdfInfo(file);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(Pages))), qPrintable(info));
}

void TestImageWriters::multiTiffReadsBackPageByPage()
{
    // Opaque and translucent pages in RGB32, ARGB32, RGB888 and premultiplied formats, at
    // differing sizes.
    const QList<QImage> pictures {generatedPicture(320, 200), generatedPicture(64, 300, true),
        generatedPicture(101, 77).convertToFormat(QImage::Format_RGB888),
        generatedPicture(90, 60, true).convertToFormat(QImage::Format_ARGB32_Premultiplied),
        generatedPicture(70, 50).convertToFormat(QImage::Format_ARGB32_Premultiplied)};
    const QString file = path(QStringLiteral("set.tif"));
    auto io = ImageIO2::create(ImageFormat::Tiff, true);
    QVERIFY(io->begin(file));
    for (const QImage& picture : pictures)
        QVERIFY2(io->addPage(picture), qPrintable(io->errorString()));
    QVERIFY(io->end());

    const QList<TiffPage> pages = readTiffPages(file);
    QCOMPARE(pages.size(), pictures.size());
    // Opaque pages are stored without alpha, whatever their format.
    const int samples[] = {3, 4, 3, 4, 3};
    // Each page keeps its size, with three or four samples, LZW and the horizontal predictor, at
    // 72 dpi.
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(pages[i].size, pictures[i].size());
        QCOMPARE(pages[i].samples, samples[i]);
        QCOMPARE(pages[i].compression, COMPRESSION_LZW);
        QCOMPARE(pages[i].predictor, PREDICTOR_HORIZONTAL);
        QCOMPARE(pages[i].xResolution, 72.0f);
        // Stored exactly, but un-premultiplying may round differently from Qt's own conversion.
        const double tolerance = pictures[i].format() == QImage::Format_ARGB32_Premultiplied ? 0.5 : 0.0;
        // Compared against the source converted to ARGB32, the form the page pixels come back in.
        const double difference = meanDifference(pages[i].pixels, pictures[i].convertToFormat(QImage::Format_ARGB32));
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("page %1 differs by %2").arg(i).arg(difference)));
    }
    // QImageReader must see the same number of pages.
    QImageReader reader(file);
    QCOMPARE(reader.imageCount(), pictures.size());
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("set.tif")});
}

void TestImageWriters::multiTiffAppearsOnlyWhenComplete()
{
    const QString file = path(QStringLiteral("set.tif"));
    {
        MultiTiffImageIO io;
        QVERIFY(io.begin(file));
        QVERIFY(io.addPage(generatedPicture(32, 32)));
        // Pages go to a temporary file until end(), so nothing has the final name yet.
        QVERIFY(!QFile::exists(file));
        io.reject();
        QVERIFY(filesIn(m_dir->path()).isEmpty());

        // Ended without pages: nothing to keep.
        QVERIFY(io.begin(file));
        // end() without pages fails and leaves no file.
        QVERIFY(!io.end());
        QVERIFY(filesIn(m_dir->path()).isEmpty());

        // Dropped while open: nothing kept either.
        MultiTiffImageIO open;
        // Unlike the PDF writer, a TIFF writer dropped while open keeps nothing.
        QVERIFY(open.begin(file));
        QVERIFY(open.addPage(generatedPicture(32, 32)));
    }
    QVERIFY(filesIn(m_dir->path()).isEmpty());
}

void TestImageWriters::fullDeviceFailsAndReportsIt_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("multiPage");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<bool>("fits");

    // 100 bytes hardly hold a header. 20 000 cannot take one 200 × 150 noisy page of 90 000 raw
    // colour bytes, while 10 MiB takes three.
    const qint64 tiny = 100;
    const qint64 small = 20000;
    const qint64 ample = 10 * 1024 * 1024;
    for (const ImageFormat& format : allImageFormats()) {
        for (bool multiPage : {false, true}) {
            // Format and page-mode pairs without a writer, such as multi-page Jpeg, make no rows.
            if (!ImageIO2::create(format, multiPage))
                continue;
            const QByteArray name = format.name().toLatin1() + (multiPage ? " multi" : " single");
            QTest::newRow(name + " tiny") << format.id() << multiPage << tiny << false;
            QTest::newRow(name + " small") << format.id() << multiPage << small << false;
            QTest::newRow(name + " ample") << format.id() << multiPage << ample << true;
        }
    }
}

void TestImageWriters::fullDeviceFailsAndReportsIt()
{
    QFETCH(QString, formatId);
    QFETCH(bool, multiPage);
    QFETCH(qint64, capacity);
    QFETCH(bool, fits);

    // A device that refuses writes past its capacity and records that it refused.
    testsupport::FailingIODevice device(capacity);
    auto io = ImageIO2::create(imageFormatFromVariant(formatId), multiPage);
    io->setOutputDevice(&device);
    const QString file = path(QStringLiteral("out.") + io->format().suffix());
    bool ok = io->begin(file);
    const int pages = multiPage ? 3 : 1;
    // Each call comes before && ok, so every step runs even after an earlier failure, and ok ends
    // false if any step failed.
    for (int page = 0; page < pages; ++page)
        ok = io->addPage(noisyPicture(200, 150)) && ok;
    ok = io->end() && ok;

    QCOMPARE(ok, fits);
    QCOMPARE(device.hasRefused(), !fits);
    if (fits) {
        QVERIFY(io->errorString().isEmpty());
        if (io->format() != ImageFormat::Pdf) {
            // The device's bytes are read back in place; QImageReader only reads them.
            QBuffer buffer(const_cast<QByteArray*>(&device.data()));
            QImageReader reader(&buffer);
            // Readers that report zero images for a single picture count as one page.
            QCOMPARE(reader.imageCount() > 0 ? reader.imageCount() : 1, pages);
            QCOMPARE(reader.read().size(), QSize(200, 150));
        } else {
            QVERIFY(device.data().startsWith("%PDF") && device.data().contains("%%EOF"));
        }
    } else {
        // The device's error text must reach errorString().
        QVERIFY2(io->errorString().contains(QLatin1String("No space left on device")), qPrintable(io->errorString()));
    }
    // With an output device nothing reaches the folder.
    QVERIFY(filesIn(m_dir->path()).isEmpty());
}

void TestImageWriters::fullDiskLeavesNoFile_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("multiPage");

    QTest::newRow("jpg") << ImageFormat::Jpg.id() << false;
    QTest::newRow("png") << ImageFormat::Png.id() << false;
    QTest::newRow("bmp") << ImageFormat::Bmp.id() << false;
    QTest::newRow("tiff") << ImageFormat::Tiff.id() << false;
    QTest::newRow("pdf") << ImageFormat::Pdf.id() << true;
    QTest::newRow("multi-page tiff") << ImageFormat::Tiff.id() << true;
}

void TestImageWriters::fullDiskLeavesNoFile()
{
    QFETCH(QString, formatId);
    QFETCH(bool, multiPage);

    auto io = ImageIO2::create(imageFormatFromVariant(formatId), multiPage);
    const QString file = path(QStringLiteral("full.") + io->format().suffix());
    bool ok = false;
    {
        // Room for headers, not for the pictures.
        FileSizeLimit limit(20000);
        // 20 000 bytes leave room for headers but not for a 400 × 300 noisy page.
        ok = io->begin(file);
        for (int page = 0; page < (multiPage ? 3 : 1); ++page)
            ok = io->addPage(noisyPicture(400, 300)) && ok;
        ok = io->end() && ok;
    }
    QVERIFY(!ok);
    // Every format names the system's reason, as the writer saw it.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    QVERIFY2(io->errorString().contains(tooLarge), qPrintable(io->errorString()));
    // After the failure the writer holds no file name, and neither a temporary nor a final file
    // remains.
    QVERIFY(io->fileName().isEmpty());
    QCOMPARE(filesIn(m_dir->path()), QStringList());
}

void TestImageWriters::unwritableFolderFailsAtOnce_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("multiPage");

    QTest::newRow("jpg") << ImageFormat::Jpg.id() << false;
    QTest::newRow("pdf") << ImageFormat::Pdf.id() << true;
    QTest::newRow("multi-page tiff") << ImageFormat::Tiff.id() << true;
}

void TestImageWriters::unwritableFolderFailsAtOnce()
{
    QFETCH(QString, formatId);
    QFETCH(bool, multiPage);

    auto io = ImageIO2::create(imageFormatFromVariant(formatId), multiPage);
    // The subfolders do not exist, so no file can be created there.
    const QString file = path(QStringLiteral("missing/folder/out.") + io->format().suffix());
    // Single pictures open their file when the page comes, documents when they begin.
    const bool begun = io->begin(file);
    // Document writers fail at begin(), single-picture writers only when the page comes.
    QCOMPARE(begun, !multiPage);
    QVERIFY(!io->addPage(generatedPicture(20, 20)));
    QVERIFY(!io->end());
    QVERIFY2(io->errorString().contains(QLatin1String("cannot create a file")), qPrintable(io->errorString()));
    QVERIFY(!QFile::exists(file));
}

void TestImageWriters::failureIsKeptUntilTheNextBegin()
{
    // A device of capacity 0 accepts nothing, so the PDF writer already fails in begin().
    testsupport::FailingIODevice full(0);
    PdfImageIO io;
    io.setOutputDevice(&full);
    QVERIFY(!io.begin(path(QStringLiteral("a.pdf"))));
    const QString firstError = io.errorString();
    QVERIFY(!io.addPage(generatedPicture(20, 20)));
    QVERIFY(!io.end());
    // Later failing calls keep the first error rather than replacing it.
    QCOMPARE(io.errorString(), firstError);

    // Without a device the writer goes back to files, and begin() clears the error.
    io.setOutputDevice(nullptr);
    QVERIFY(io.begin(path(QStringLiteral("b.pdf"))));
    QVERIFY(io.errorString().isEmpty());
    QVERIFY(io.addPage(generatedPicture(20, 20)));
    QVERIFY(io.end());
    QCOMPARE(filesIn(m_dir->path()), QStringList {QStringLiteral("b.pdf")});
}

void TestImageWriters::nameTakenWhileWriting_data()
{
    QTest::addColumn<QString>("formatId");
    QTest::addColumn<bool>("multiPage");
    QTest::addColumn<bool>("keepExisting");
    QTest::addColumn<int>("pages");
    // Unasked, the file replaces what is there: the empty file a snapshot claims, or a name
    // the user confirmed.
    QTest::newRow("jpg, replacing") << ImageFormat::Jpg.id() << false << false << 1;
    QTest::newRow("pdf, replacing") << ImageFormat::Pdf.id() << true << false << 2;
    QTest::newRow("jpg, keeping") << ImageFormat::Jpg.id() << false << true << 1;
    // The second page replaces the first: that file is the writer's own.
    QTest::newRow("png of two pages, keeping") << ImageFormat::Png.id() << false << true << 2;
    QTest::newRow("pdf, keeping") << ImageFormat::Pdf.id() << true << true << 2;
    QTest::newRow("multi-page tiff, keeping") << ImageFormat::Tiff.id() << true << true << 2;
}

void TestImageWriters::nameTakenWhileWriting()
{
    QFETCH(QString, formatId);
    QFETCH(bool, multiPage);
    QFETCH(bool, keepExisting);
    QFETCH(int, pages);
    const ImageFormat& format = RuntimeEnum<ImageFormat>::fromId(formatId);
    const QString suffix = format.suffix();
    const QString file = path(QStringLiteral("set.") + suffix);
    // The first free name offered is taken as well by the time of the move.
    const QString alsoTaken = path(QStringLiteral("set_1.") + suffix);
    // With a free-name callback the writer ends at set_2, since set_1 is taken too. Without one it
    // replaces the other program's file under the requested name.
    const QString expected = keepExisting ? path(QStringLiteral("set_2.") + suffix) : file;
    {
        QFile other(alsoTaken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("theirs");
    }

    std::unique_ptr<ImageIO2> io = ImageIO2::create(format, multiPage);
    QVERIFY(io);
    int offered = 0;
    // Each call offers the next name, set_1 first and then set_2.
    if (keepExisting)
        io->setFreeNameWhenTaken([&] { return path(QStringLiteral("set_%1.").arg(++offered) + suffix); });
    // Another program saves under the name while the file is written.
    io->setTemporaryTag(QStringLiteral(".t"));
    // Called with exists telling whether the temporary file is there. The first time it is,
    // another program's file takes the final name.
    io->setTemporaryFileObserver([&file](const QString&, bool exists) {
        QFile other(file);
        if (exists && !other.exists() && other.open(QIODevice::WriteOnly))
            other.write("theirs");
    });
    QVERIFY(io->begin(file));
    for (int n = 1; n <= pages; ++n)
        QVERIFY2(io->addPage(generatedPicture(32 * n, 24 * n)), qPrintable(io->errorString()));
    QVERIFY2(io->end(), qPrintable(io->errorString()));

    // savedFileName() reports where the result actually went.
    QCOMPARE(io->savedFileName(), expected);
    QFile other(file);
    QVERIFY(other.open(QIODevice::ReadOnly));
    // The other program's content survives only when keeping.
    QCOMPARE(other.readAll() == "theirs", keepExisting);
    QFile also(alsoTaken);
    QVERIFY(also.open(QIODevice::ReadOnly));
    QCOMPARE(also.readAll(), QByteArray("theirs"));
    // Documents hold every page; a single picture holds only the last one, 32 × pages by 24 ×
    // pages.
    if (format == ImageFormat::Pdf)
        QCOMPARE(testsupport::pdfPageCount(expected), pages);
    else if (multiPage)
        QCOMPARE(readTiffPages(expected).size(), pages);
    else
        QCOMPARE(QImageReader(expected).size(), QSize(32 * pages, 24 * pages));
    // Duplicates go when the result took the requested name, and the list is sorted to match
    // entryList's order by name.
    QStringList files{QFileInfo(file).fileName(), QFileInfo(alsoTaken).fileName(), QFileInfo(expected).fileName()};
    files.removeDuplicates();
    files.sort();
    QCOMPARE(filesIn(m_dir->path()), files);
}

LUMORA_TEST_MAIN(TestImageWriters)
#include "tst_imagewriters.moc"
