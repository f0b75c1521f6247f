// Milliseconds from a single-snapshot request (save mode, no flash) to the file complete on disk
// and announced, and the longest time the GUI thread was busy meanwhile.
//
// The engine's reply is the prepared picture, sent from the event loop as the engine sends it,
// so the figures are those of the snapshot road itself: request, reply, name, claim, encoding,
// flushing to disk and renaming into place.
//
// The road is measured against the image writer alone on the same picture (temporary file,
// flush to disk, rename: the price of never leaving a half-written snapshot belongs to the
// writer), and, for information, against a bare QImage::save of it with the same quality (no
// flush, no rename).
//
// Goals: at most 1.3 times the writer alone; the GUI thread never busy longer than 16 ms.
//
//   snapshot [--quick]     --quick: three runs per case instead of seven

#include "bench/benchsupport.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "snapshots/imageio2.h"
#include "snapshots/snapshotmanager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double GoalRatio = 1.3;
constexpr double GoalStallMs = 16.0;

// Gradients, shapes, text and sensor-like noise, so that the encoders work about as hard as on
// a camera frame of a page; opaque premultiplied ARGB as the engine composes it.
QImage cameraLikePicture(const QSize& size)
{
    QImage image = bench::noisyPaper(size, 7);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(size.height() / 30);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 40));
    for (int row = 1; row < 28; ++row)
        painter.drawText(size.width() / 10, row * size.height() / 29, QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(row));
    painter.setPen(QPen(QColor(200, 30, 30), size.height() / 150));
    painter.drawEllipse(QRect(size.width() / 2, size.height() / 3, size.width() / 3, size.height() / 3));
    return image;
}

using bench::median;

struct Case {
    QSize size;
    QString formatId;
    QByteArray writerFormat;
    const char* name;
};

struct Result {
    double bareMs = 0;
    double writerMs = 0;
    double snapshotMs = 0;
    double longestStallMs = 0;
    bool failed = false;
};

Result measure(const Case& c, int runs, QSettings& settings, SnapshotManager& manager, const QString& folder,
    QImage& reply)
{
    Result result;
    reply = cameraLikePicture(c.size);
    settings.setValue(SGroup::Snapshots + QStringLiteral("/") + SKey::ImageFormat, c.formatId);

    std::vector<double> bare;
    std::vector<double> writer;
    std::vector<double> ours;
    for (int run = 0; run < runs; ++run) {
        const QString barePath = folder + QStringLiteral("/bare.") + QString::fromLatin1(c.writerFormat);
        QElapsedTimer clock;
        clock.start();
        if (!reply.save(barePath, c.writerFormat.constData(), 95))
            result.failed = true;
        bare.push_back(clock.nsecsElapsed() / 1e6);
        QFile::remove(barePath);

        clock.restart();
        std::unique_ptr<ImageIO2> alone = ImageIO2::create(imageFormatFromVariant(c.formatId), false);
        alone->setQuality(ImageQuality::High);
        if (!alone->begin(barePath) || !alone->addPage(reply) || !alone->end())
            result.failed = true;
        writer.push_back(clock.nsecsElapsed() / 1e6);
        QFile::remove(barePath);

        QString written;
        QEventLoop wait;
        const auto added = QObject::connect(&manager, &SnapshotManager::snapshotsAdded, &wait, [&](const QStringList& files) {
            written = files.value(0);
            wait.quit();
        });
        // Ticks of the GUI thread; the longest gap between two is the longest it was busy.
        QElapsedTimer sinceTick;
        double longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6 - 1.0);
            sinceTick.restart();
        });
        QTimer::singleShot(20000, &wait, &QEventLoop::quit);
        clock.restart();
        sinceTick.start();
        ticker.start();
        manager.takeSingleSnapshot(SnapshotManager::Save, true);
        wait.exec();
        ours.push_back(clock.nsecsElapsed() / 1e6);
        ticker.stop();
        QObject::disconnect(added);
        result.longestStallMs = std::max(result.longestStallMs, longestGap);
        if (written.isEmpty() || !QFile::exists(written))
            result.failed = true;
        QFile::remove(written);
    }
    result.bareMs = median(bare);
    result.writerMs = median(writer);
    result.snapshotMs = median(ours);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = app.arguments().contains(QStringLiteral("--quick")) ? 3 : 7;

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("snapshots"));
    QSettings settings(dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat);
    settings.beginGroup(SGroup::Snapshots);
    settings.setValue(SKey::SaveToDir, folder);
    settings.setValue(SKey::EnableFlash, false);
    settings.setValue(SKey::PromptName, false);
    settings.setValue(SKey::ImageQuality, QStringLiteral("high"));
    settings.endGroup();

    EngineClient engine;
    GuiServer gui;
    QImage reply;
    QObject::connect(&engine, &EngineInterface::getSnapshot, &gui, [&](const QUuid& tag) {
        QTimer::singleShot(0, &gui, [&, tag] { emit gui.takeSnapshot({tag}, reply); });
    });
    MessageBus bus;
    bus.engineClient = &engine;
    bus.guiServer = &gui;
    SnapshotManager manager(bus, &settings, nullptr);
    // The folder exists before the first timed run, as it does after the first snapshot.
    SnapshotManager::generateFileName(QDir(folder), QString(), QString(), true);

    const std::vector<Case> cases{
        {QSize(1920, 1080), QStringLiteral("image/jpeg"), "jpg", "1080p jpeg"},
        {QSize(1920, 1080), QStringLiteral("image/Png"), "png", "1080p png"},
        {QSize(3840, 2160), QStringLiteral("image/jpeg"), "jpg", "2160p jpeg"},
        {QSize(3840, 2160), QStringLiteral("image/Png"), "png", "2160p png"},
    };
    bool met = true;
    std::printf("%-11s %10s %10s %12s %9s %8s %12s  goals: vs writer <= %.1f, GUI busy <= %.0f ms\n", "case",
        "bare save", "writer", "snapshot", "vs writer", "vs bare", "GUI busy", GoalRatio, GoalStallMs);
    for (const Case& c : cases) {
        const Result r = measure(c, runs, settings, manager, folder, reply);
        const double vsWriter = r.writerMs > 0 ? r.snapshotMs / r.writerMs : 0.0;
        const double vsBare = r.bareMs > 0 ? r.snapshotMs / r.bareMs : 0.0;
        const bool ok = !r.failed && vsWriter <= GoalRatio && r.longestStallMs <= GoalStallMs;
        met = met && ok;
        std::printf("%-11s %7.1f ms %7.1f ms %9.1f ms %9.2f %8.2f %9.1f ms  %s\n", c.name, r.bareMs, r.writerMs,
            r.snapshotMs, vsWriter, vsBare, r.longestStallMs, r.failed ? "FAILED" : (ok ? "ok" : "OVER"));
    }
    return met ? 0 : 1;
}
