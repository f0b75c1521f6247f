// A long time-lapse snap set as one PDF file: 10,000 small pages (64x48 pictures of noisy paper,
// each its own) written one by one as the snap-set file writer does, then ended. Shows the bytes
// the process wrote against the size of the finished file, and the time and bytes per page of the
// first and the last 100 pages; pdfinfo reads the file back.
//
// Goals: at most 1.5 times the file's size written; the last 100 pages take at most twice the
// time per page of the first 100.
//
//   pdf_snapset [--quick] [--keep PATH]     --quick: 2,000 pages; --keep: also copy the file to PATH

#include "tests/support/processio.h"
#include "bench/benchsupport.h"
#include "snapshots/imageio2.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr double GoalWrittenPerSize = 1.5;
constexpr double GoalLastPerFirst = 2.0;
constexpr int WindowPages = 100;

double mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

struct Window {
    std::vector<double> ms;
    std::vector<double> bytes;
};

}  // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    bench::hideDebugMessages();
    const QStringList arguments = app.arguments();
    const int pages = arguments.contains(QStringLiteral("--quick")) ? 2000 : 10000;
    const int keepAt = arguments.indexOf(QStringLiteral("--keep"));
    const QString keep = keepAt > 0 ? arguments.value(keepAt + 1) : QString();

    QTemporaryDir dir;
    if (!dir.isValid() || testsupport::bytesWrittenByThisProcess() < 0) {
        std::fprintf(stderr, "no temporary folder, or no count of the bytes written in /proc/self/io\n");
        return 1;
    }
    const QString file = dir.filePath(QStringLiteral("set.pdf"));
    std::unique_ptr<ImageIO2> writer = ImageIO2::create(ImageFormat::Pdf, true);
    // As a snap set's file grows: under a locked partial name.
    writer->setTemporaryTag(QStringLiteral(".partial"));

    std::vector<double> ms(size_t(pages), 0.0);
    std::vector<double> bytes(size_t(pages), 0.0);
    const qint64 writtenBefore = testsupport::bytesWrittenByThisProcess();
    QElapsedTimer total;
    total.start();
    bool ok = writer->begin(file);
    for (int page = 0; page < pages && ok; ++page) {
        const QImage picture = bench::noisyPaper(QSize(64, 48), quint32(page));
        const qint64 before = testsupport::bytesWrittenByThisProcess();
        QElapsedTimer clock;
        clock.start();
        ok = writer->addPage(picture);
        ms[size_t(page)] = clock.nsecsElapsed() / 1e6;
        bytes[size_t(page)] = double(testsupport::bytesWrittenByThisProcess() - before);
    }
    ok = writer->end() && ok;
    const double totalSeconds = total.nsecsElapsed() / 1e9;
    // Each reading of /proc/self/io is a read, not a write: the count holds the writer's bytes alone.
    const qint64 written = testsupport::bytesWrittenByThisProcess() - writtenBefore;
    if (!ok) {
        std::fprintf(stderr, "writing the set failed: %s\n", qPrintable(writer->errorString()));
        return 1;
    }
    const qint64 size = QFileInfo(file).size();
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(file, keep);
    }

    Window first;
    Window last;
    first.ms.assign(ms.begin(), ms.begin() + WindowPages);
    first.bytes.assign(bytes.begin(), bytes.begin() + WindowPages);
    last.ms.assign(ms.end() - WindowPages, ms.end());
    last.bytes.assign(bytes.end() - WindowPages, bytes.end());
    const double writtenPerSize = double(written) / double(size);
    const double lastPerFirst = mean(last.ms) / mean(first.ms);

    std::printf("%d pages of 64x48 in %.1f s; file %.2f MB, %.0f bytes a page\n", pages, totalSeconds, size / 1e6,
        double(size) / pages);
    std::printf("bytes written:        %10.2f MB = %5.2f x the file   (goal <= %.1f)\n", written / 1e6, writtenPerSize,
        GoalWrittenPerSize);
    std::printf("first %d pages:      %8.3f ms a page (median %.3f), %8.0f bytes written a page\n", WindowPages, mean(first.ms),
        bench::median(first.ms), mean(first.bytes));
    std::printf("last %d pages:       %8.3f ms a page (median %.3f), %8.0f bytes written a page\n", WindowPages, mean(last.ms),
        bench::median(last.ms), mean(last.bytes));
    std::printf("last / first:         %10.2f x                      (goal <= %.1f)\n", lastPerFirst, GoalLastPerFirst);

    std::fflush(stdout);
    bool readBack = true;
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        std::printf("pdfinfo: not installed\n");
    } else {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {file});
        readBack = pdfinfo.waitForFinished(120000) && pdfinfo.exitCode() == 0;
        const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        const QString complaints = QString::fromLocal8Bit(pdfinfo.readAllStandardError()).trimmed();
        const QRegularExpressionMatch counted =
            QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(info);
        readBack = readBack && counted.hasMatch() && counted.captured(1).toInt() == pages && complaints.isEmpty();
        std::printf("pdfinfo: %s pages%s%s\n", counted.hasMatch() ? qPrintable(counted.captured(1)) : "no", complaints.isEmpty() ? "" : "; says: ",
            qPrintable(complaints));
    }

    const bool met = readBack && writtenPerSize <= GoalWrittenPerSize && lastPerFirst <= GoalLastPerFirst;
    if (!met)
        std::printf("goal missed\n");
    return met ? 0 : 1;
}
