// Milliseconds and bytes per page of the picture writers, next to ImageMagick's `convert`
// writing the same pages to the same kind of file.
//
// Pages are camera-sized (1920x1080 and 3840x2160), opaque, in the format the snapshot road
// delivers (premultiplied ARGB). ImageMagick reads the page from a raw RGB file; its time is
// given whole ("IM ms") and without its start-up and the reading of the raw pages ("net",
// measured by writing the same input to null:). Wall-clock and processor (user + system)
// milliseconds are both shown, the latter being steadier on a busy machine. Our times
// include flushing the file to disk and renaming it into place; ImageMagick's do not.
//
//   writers [--quick]     --quick: one run per case instead of three

#include "bench/benchsupport.h"
#include "snapshots/imageio2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr int DocumentPages = 20;

// A busy picture: gradients, shapes, text and sensor-like noise, so that the encoders work
// about as hard as on a camera frame of a document.
QImage cameraLikePage(const QSize& size)
{
    QImage image = bench::noisyPaper(size, 42);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 40);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 40));
    for (int row = 0; row < 30; ++row) {
        painter.drawText(QPointF(size.width() * 0.08, size.height() * (0.1 + row * 0.028)),
            QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog 0123456789").arg(row));
    }
    painter.setPen(QPen(QColor(200, 20, 20), size.height() / 200.0));
    painter.setBrush(QColor(20, 90, 200, 120));
    painter.drawEllipse(QRectF(size.width() * 0.6, size.height() * 0.5, size.width() * 0.3, size.height() * 0.35));
    return image;
}

struct Result {
    double msPerPage = -1;
    double cpuMsPerPage = -1;  // user + system time, of this process or of convert
    qint64 bytesPerPage = -1;
};

double cpuMs(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

using bench::median;

// Runs `write` `runs` times; it returns the path it wrote (empty on failure). `who` says
// whose processor time counts: RUSAGE_SELF or RUSAGE_CHILDREN.
Result measure(int runs, int pages, int who, const std::function<QString()>& write)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    Result result;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpuBefore = cpuMs(who);
        timer.start();
        const QString path = write();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpuTimes.push_back(cpuMs(who) - cpuBefore);
        if (path.isEmpty())
            return Result();
        result.bytesPerPage = QFileInfo(path).size() / pages;
        QFile::remove(path);
    }
    result.msPerPage = median(times) / pages;
    result.cpuMsPerPage = median(cpuTimes) / pages;
    return result;
}

QString writeOurs(const QString& path, const ImageFormat& format, bool multiPage, const ImageQuality& quality, const QImage& page,
    int pages)
{
    auto io = ImageIO2::create(format, multiPage);
    io->setQuality(quality);
    bool ok = io->begin(path);
    for (int i = 0; i < pages && ok; ++i)
        ok = io->addPage(page);
    ok = io->end() && ok;
    if (!ok)
        std::fprintf(stderr, "writing %s failed: %s\n", qPrintable(path), qPrintable(io->errorString()));
    return ok ? path : QString();
}

// Debian's ImageMagick policy forbids the PDF coder; such cases are shown without a comparison.
bool magickRefusedByPolicy = false;

QString runConvert(const QStringList& arguments, const QString& output)
{
    QProcess process;
    process.start(QStringLiteral("convert"), arguments + QStringList {output});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        const QByteArray error = process.readAllStandardError();
        if (error.contains("security policy"))
            magickRefusedByPolicy = true;
        else
            std::fprintf(stderr, "convert failed: %s\n", error.constData());
        return QString();
    }
    return output == QLatin1String("null:") ? QStringLiteral("null:") : output;
}

struct Case {
    QString label;
    ImageFormat format;
    bool multiPage;
    const ImageQuality* quality;
    int pages;
    QStringList convertOptions;  // how ImageMagick is asked for the same kind of output
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const int runs = quick ? 1 : 3;
    const bool haveConvert = !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty();
    QTemporaryDir dir;

    QTextStream out(stdout);
    out << "writers: ms and bytes per page; ImageMagick " << (haveConvert ? "convert" : "(not installed)") << ", median of "
        << runs << " run(s)\n";
    out << QStringLiteral("case").leftJustified(30) << QStringLiteral("%1%2%3").arg("ms", 8).arg("cpu ms", 8).arg("bytes", 10)
        << " |" << QStringLiteral("%1%2%3%4%5").arg("IM ms", 8).arg("net", 8).arg("cpu ms", 8).arg("net", 8).arg("bytes", 10) << '\n';

    // Qt's PNG writer turns quality 95 into zlib level 0; its PDF engine embeds pictures as
    // JPEG at quality 94 with 4:2:0 sampling.
    const QStringList jpeg420 {QStringLiteral("-sampling-factor"), QStringLiteral("4:2:0")};
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage page = cameraLikePage(size);
        const QString raw = dir.filePath(QStringLiteral("page.rgb"));
        {
            QFile file(raw);
            file.open(QIODevice::WriteOnly);
            const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
            for (int y = 0; y < rgb.height(); ++y)
                file.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        }
        const QStringList input {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
            QStringLiteral("-depth"), QStringLiteral("8")};

        QList<Case> cases;
        for (const ImageQuality* quality : {&ImageQuality::Low, &ImageQuality::Medium, &ImageQuality::High}) {
            cases << Case {QStringLiteral("JPEG ") + quality->name(), ImageFormat::Jpg, false, quality, 1,
                jpeg420 + QStringList {QStringLiteral("-quality"), QString::number(quality->writerQuality())}};
        }
        cases << Case {QStringLiteral("PNG High"), ImageFormat::Png, false, &ImageQuality::High, 1,
            {QStringLiteral("-define"), QStringLiteral("png:compression-level=0")}};
        cases << Case {QStringLiteral("TIFF single"), ImageFormat::Tiff, false, &ImageQuality::High, 1,
            {QStringLiteral("-compress"), QStringLiteral("none")}};
        for (const ImageQuality* quality : {&ImageQuality::Low, &ImageQuality::Medium, &ImageQuality::High}) {
            const QString dpi = QString::number(quality->pdfResolution());
            cases << Case {QStringLiteral("PDF %1p %2 dpi").arg(DocumentPages).arg(dpi), ImageFormat::Pdf, true, quality,
                DocumentPages,
                jpeg420 + QStringList {QStringLiteral("-compress"), QStringLiteral("jpeg"), QStringLiteral("-quality"),
                              QStringLiteral("94"), QStringLiteral("-density"), dpi}};
        }
        cases << Case {QStringLiteral("TIFF %1p LZW").arg(DocumentPages), ImageFormat::Tiff, true, &ImageQuality::Medium, DocumentPages,
            {QStringLiteral("-compress"), QStringLiteral("lzw"), QStringLiteral("-define"), QStringLiteral("tiff:predictor=2"),
                QStringLiteral("-density"), QStringLiteral("72")}};

        // ImageMagick's start-up and reading of n raw pages, taken off its times for "net".
        QHash<int, Result> overhead;
        if (haveConvert) {
            for (int pages : {1, DocumentPages}) {
                QStringList arguments;
                for (int i = 0; i < pages; ++i)
                    arguments << input << QStringLiteral("rgb:") + raw;
                overhead[pages] = measure(runs, pages, RUSAGE_CHILDREN, [&] { return runConvert(arguments, QStringLiteral("null:")); });
            }
        }

        for (const Case& c : cases) {
            const QString label = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(c.label);
            const QString ours = dir.filePath(QStringLiteral("ours.") + c.format.suffix());
            const Result mine = measure(runs, c.pages, RUSAGE_SELF, [&] { return writeOurs(ours, c.format, c.multiPage, *c.quality, page, c.pages); });
            Result magick;
            if (haveConvert) {
                QStringList arguments;
                for (int i = 0; i < c.pages; ++i)
                    arguments << input << QStringLiteral("rgb:") + raw;
                arguments << c.convertOptions;
                const QString theirs = dir.filePath(QStringLiteral("magick.") + c.format.suffix());
                magick = measure(runs, c.pages, RUSAGE_CHILDREN, [&] { return runConvert(arguments, theirs); });
            }
            const bool compared = magick.msPerPage >= 0;
            const double net = magick.msPerPage - overhead.value(c.pages).msPerPage;
            const double cpuNet = magick.cpuMsPerPage - overhead.value(c.pages).cpuMsPerPage;
            auto number = [&](double value, int width) {
                return QStringLiteral("%1").arg(compared ? QString::number(value, 'f', 1) : QStringLiteral("-"), width);
            };
            out << label.leftJustified(30) << QStringLiteral("%1").arg(mine.msPerPage, 8, 'f', 1)
                << QStringLiteral("%1").arg(mine.cpuMsPerPage, 8, 'f', 1) << QStringLiteral("%1").arg(mine.bytesPerPage, 10)
                << " |" << number(magick.msPerPage, 8) << number(net, 8) << number(magick.cpuMsPerPage, 8) << number(cpuNet, 8)
                << QStringLiteral("%1").arg(compared ? QString::number(magick.bytesPerPage) : QStringLiteral("-"), 10) << '\n';
            out.flush();
        }
    }
    if (magickRefusedByPolicy)
        out << "(-: ImageMagick refused the format under its security policy, /etc/ImageMagick-6/policy.xml)\n";
    return 0;
}
