/*
 * Takes single and area snapshots and turns each picture into a saved file, a PDF, a print job or
 * a clipboard image. A single request carries a fresh tag: a reply handler on the GUI server and a
 * timeout each clear it. An area draw is opened through the engine client, and its picture or
 * rejection comes back on the GUI server. The share commands from the engine server set the mode
 * and then ask the drawer for the picture. Names are claimed on the main thread; pictures are
 * encoded on a one-thread pool, and each result is posted back to finishWrite. m_activity counts
 * open work, and isActiveChanged fires only on the 0-to-1 and 1-to-0 transitions.
 */
#include "snapshots/snapshotmanager.h"

#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/guiclient.h"
#include "core/filemoves.h"
#include "core/guiserver.h"
#include "core/savenames.h"
#include "core/settingskeys.h"
#include "snapshots/imageio2.h"
#include "snapshots/imagequality.h"
#include "snapshots/modalprompts.h"
#include "snapshots/snapsetcontroller.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/snapsetwriter.h"
#include "snapshots/snapshotescapefilter.h"
#include "snapshots/snapshotslog.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QRunnable>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

namespace {

// isFreeNameBeside builds its pattern from this same string, so the generated names and the
// matcher stay in step.
const QString DateFormat = QStringLiteral("yyyyMMdd_hhmmss");

// Names tried when another program takes the free name between the check and the creation.
constexpr int MaxClaimAttempts = 100;

}  // namespace

SnapshotManager::SnapshotManager(const MessageBus& bus, QSettings* settings, QObject* parent)
    : ApplicaionManagerBase(parent)
    , m_bus(bus)
    , m_settings(settings)
    , m_escapeFilter(new SnapshotEscapeFilter(bus.engineClient, this))
{
    // Escape, wherever the focus is, ends up in discardDraw.
    connect(m_escapeFilter, &SnapshotEscapeFilter::discardRequested, this, &SnapshotManager::discardDraw);
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(DefaultReplyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &SnapshotManager::on_replyTimeout);
    m_lastPageTimer.setSingleShot(true);
    connect(&m_lastPageTimer, &QTimer::timeout, this, [this] {
        // Ends the set only if it still waits for its last page; once the phase has moved on, the
        // timeout changes nothing.
        if (m_snapSetPhase == SnapSetPhase::WaitingForLastPage)
            endSnapSetKeepingPages(false);
    });
    // One thread: writes run one at a time, in the order they were started.
    m_writers.setMaxThreadCount(1);
}

SnapshotManager::~SnapshotManager()
{
    // The jobs post their results to this object; none may still run once it is gone.
    m_writers.waitForDone();
}

bool SnapshotManager::askForQuit()
{
    return askForQuitSnapSet();
}

void SnapshotManager::quit()
{
    // The controller's set is rejected first, then any set still waiting for its name.
    if (m_snapSetController)
        m_snapSetController->rejectSnapSet();
    // Left waiting for its name when nobody could be asked: its pages go as a running set's do.
    rejectSnapSet();
    m_writers.waitForDone();
    // Runs the finishWrite calls the jobs posted, so their warnings and activity counts are
    // settled before quit returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SnapshotManager::quitUnasked()
{
    // Keeps the set's pages instead of rejecting them.
    endSnapSetUnasked();
    m_writers.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SnapshotManager::takeSingleSnapshot(const SingleSnapshotMode& mode, bool noFlash)
{
    m_mode = mode;
    qCDebug(lcSnapshots) << "Taking single snapshot, mode:" << int(mode);
    // A request still waiting is replaced: only one reply handler may be connected.
    dropPendingSingle();
    beginActivity();
    if (m_bus.guiServer)
        m_replyConnection = connect(m_bus.guiServer, &GuiInterface::takeSnapshot, this, &SnapshotManager::gotSingleSnapshot);
    // A flash shows only when it is not suppressed, a flash widget exists, settings exist and
    // EnableFlash is set; it defaults to off.
    if (!noFlash && m_flash && m_settings && m_settings->value(settingsKey(SGroup::Snapshots, SKey::EnableFlash), false).toBool())
        m_flash->show();
    // Replies carrying any other tag are ignored by gotSingleSnapshot.
    m_singleTag = QUuid::createUuid();
    // Started before the emit, so a reply that arrives during the emit stops it.
    m_replyTimer.start();
    if (m_bus.engineClient)
        emit m_bus.engineClient->getSnapshot(m_singleTag);
}

void SnapshotManager::takeAdvancedSnapshot(const SnapShotProperties& kind, const SingleSnapshotMode& mode, bool)
{
    m_mode = mode;
    qCDebug(lcSnapshots) << "Taking Advanced snapshot, mode:" << int(mode);
    // A second area snapshot replaces the first: its tag, its reply handlers and its count.
    if (!m_areaTag.isNull()) {
        disconnectAreaReplies();
        m_areaTag = QUuid();
        endActivity();
    }
    if (m_bus.guiServer) {
        m_areaReplyConnection =
            connect(m_bus.guiServer, &GuiInterface::takeSnapshot, this, &SnapshotManager::gotAdvancedSnapshot);
        m_areaRejectConnection =
            connect(m_bus.guiServer, &GuiInterface::rejectSnapShot, this, &SnapshotManager::rejectSnapShot);
    }
    // Connected once for the manager's lifetime; a second connection would run each command twice.
    if (m_bus.engineServer && !m_shareCommandsConnected) {
        EngineServer* server = m_bus.engineServer;
        connect(server, &EngineInterface::saveAsSnapShot, this, &SnapshotManager::saveAsSnapShot);
        connect(server, &EngineInterface::openAsPdfSnapShot, this, &SnapshotManager::openAsPdfSnapShot);
        connect(server, &EngineInterface::printSnapShot, this, &SnapshotManager::printSnapShot);
        connect(server, &EngineInterface::copySnapShotToClipboard, this, &SnapshotManager::copySnapShotToClipboard);
        connect(server, &EngineInterface::shareSnapShot, this, &SnapshotManager::shareSnapShot);
        m_shareCommandsConnected = true;
    }
    m_areaTag = QUuid::createUuid();
    // Annotations are always used outside document scans. For a document they follow the setting,
    // default true, and they are also used when there are no settings.
    const bool annotations = kind != SnapShotProperties::Document
        || !m_settings || m_settings->value(settingsKey(SGroup::Snapshots, SKey::DrawAnnotationsOverScannedDocument), true).toBool();
    beginActivity();
    if (EngineClient* client = m_bus.engineClient)
        emit client->beginSnapShotDraw(m_areaTag, kind, annotations, false);
}

void SnapshotManager::disconnectAreaReplies()
{
    disconnect(m_areaReplyConnection);
    disconnect(m_areaRejectConnection);
}

void SnapshotManager::gotAdvancedSnapshot(const QList<QUuid>& tags, const QImage& img)
{
    // Also drops any late reply after a reject or after an earlier reply has already cleared the
    // tag.
    if (m_areaTag.isNull() || !tags.contains(m_areaTag))
        return;
    const QUuid tag = m_areaTag;
    if (EngineClient* client = m_bus.engineClient)
        emit client->endSnapShotDraw(tag);
    m_areaTag = QUuid();
    disconnectAreaReplies();
    qCDebug(lcSnapshots) << "gotAdvancedSnapshot gotten";
    // Either way the draw is closed and its activity ended.
    if (img.isNull())
        qCWarning(lcSnapshots) << "The area snapshot came back without a picture; nothing is written";
    else
        processSingleSnapshot(img);
    endActivity();
}

void SnapshotManager::rejectSnapShot(const QUuid& tag)
{
    if (m_areaTag.isNull())
        return;
    // A null tag closes the current draw; any other tag must match it.
    if (!tag.isNull() && tag != m_areaTag)
        return;
    m_areaTag = QUuid();
    disconnectAreaReplies();
    qCDebug(lcSnapshots) << "Snapshot reject";
    endActivity();
    // Forwards the tag as received, which may be null.
    if (EngineClient* client = m_bus.engineClient)
        emit client->endSnapShotDraw(tag);
}

void SnapshotManager::discardDraw(const QUuid& tag)
{
    // Without a GUI client nothing is sent, and the draw stays open.
    if (GuiClient* gui = m_bus.guiClient)
        emit gui->rejectSnapShot(tag);
    else
        qCWarning(lcSnapshots) << "No GUI end to send the discarded area snapshot to; it stays open";
}

void SnapshotManager::requestAreaPicture(SingleSnapshotMode mode, const QUuid& tag)
{
    // Set before the request, so the picture that comes back is handled in this mode.
    m_mode = mode;
    if (EngineClient* client = m_bus.engineClient)
        emit client->requestSnapShot(tag);
}

void SnapshotManager::saveAsSnapShot(const QUuid& tag)
{
    requestAreaPicture(Save, tag);
}

void SnapshotManager::openAsPdfSnapShot(const QUuid& tag)
{
    requestAreaPicture(OpenAsPdf, tag);
}

void SnapshotManager::printSnapShot(const QUuid& tag)
{
    requestAreaPicture(Print, tag);
}

void SnapshotManager::copySnapShotToClipboard(const QUuid& tag)
{
    requestAreaPicture(Copy, tag);
}

void SnapshotManager::shareSnapShot(const QUuid& tag)
{
    // Sharing takes the same path as saving: the returned picture is saved.
    requestAreaPicture(Save, tag);
}


void SnapshotManager::beginActivity()
{
    // Two overlapping jobs emit the signal once, when the first one begins.
    if (++m_activity == 1)
        emit isActiveChanged();
}

void SnapshotManager::endActivity()
{
    // The guard keeps an extra call from taking the count below zero.
    if (m_activity > 0 && --m_activity == 0)
        emit isActiveChanged();
}

void SnapshotManager::dropPendingSingle()
{
    // With nothing pending this is a no-op, so calling it twice cannot end an activity twice.
    if (m_singleTag.isNull())
        return;
    m_singleTag = QUuid();
    m_replyTimer.stop();
    disconnect(m_replyConnection);
    endActivity();
}

void SnapshotManager::on_replyTimeout()
{
    // A timeout that fires after the reply was handled is ignored.
    if (m_singleTag.isNull())
        return;
    qCWarning(lcSnapshots).noquote() << "No picture came from the engine within" << m_replyTimer.interval()
                         << "ms; the snapshot is dropped";
    dropPendingSingle();
}

void SnapshotManager::gotSingleSnapshot(const QList<QUuid>& tags, const QImage& img)
{
    if (m_singleTag.isNull() || !tags.contains(m_singleTag))
        return;
    // Tag, timer and handler are cleared before processing, so no second reply can arrive while
    // its dialogs are open.
    m_singleTag = QUuid();
    m_replyTimer.stop();
    disconnect(m_replyConnection);
    qCDebug(lcSnapshots) << "Snapshot gotten";
    processSingleSnapshot(img);
    // Only now: the menu and the dialogs above run while the snapshot still counts as active.
    endActivity();
}

void SnapshotManager::processSingleSnapshot(const QImage& img)
{
    switch (m_mode) {
    case Ask: {
        qCDebug(lcSnapshots) << "Asking user for snapshot destination";
        // The menu must not open under the flash.
        while (m_flash && m_flash->isVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        int answer = Ask;
        if (m_prompts)
            answer = m_prompts->askSnapshotAction(QCursor::pos());
        else
            qCWarning(lcSnapshots) << "No one to ask what to do with the snapshot; it is dropped";
        // Any answer outside Ask to Copy becomes Ask, and Ask ends here without doing anything.
        if (answer < Ask || answer > Copy)
            answer = Ask;
        m_mode = SingleSnapshotMode(answer);
        // Recurses at most once, since the mode is no longer Ask.
        if (m_mode != Ask)
            processSingleSnapshot(img);
        break;
    }
    case Save:
        saveSingleSnapshot(img);
        break;
    case OpenAsPdf:
        openSingleSnapshotPdf(img);
        break;
    case Print:
        printSnapshot(img);
        break;
    case Copy:
        QGuiApplication::clipboard()->setImage(img, QClipboard::Clipboard);
        break;
    }
}

void SnapshotManager::saveSingleSnapshot(const QImage& img)
{
    qCDebug(lcSnapshots) << "Saving single snapshot";
    // Without settings nothing is saved and no warning is shown.
    if (!m_settings)
        return;
    const QDir folder(snapshotsDir());
    const ImageFormat stored = imageFormatFromVariant(m_settings->value(settingsKey(SGroup::Snapshots, SKey::ImageFormat)),
        ImageFormat::defaultFor(SGroup::Snapshots));
    const ImageQuality quality = imageQualityFromVariant(m_settings->value(settingsKey(SGroup::Snapshots, SKey::ImageQuality)));

    QString fileName;
    Claim claim = Claim::Failed;
    if (m_settings->value(settingsKey(SGroup::Snapshots, SKey::PromptName), false).toBool()) {
        const ChosenName chosen = askSaveImageFileName(folder, stored.suffix(), allImageFormats(), dialogParent());
        fileName = chosen.path;
        // An empty path means the dialog gave no name.
        if (fileName.isEmpty())
            return;
        if (chosen.completed) {
            // The dialog asked before replacing the name it returned, not the one completed here:
            // a file of that name stays, and the picture takes a free name beside it.
            fileName = claimFreeNameBeside(fileName);
            claim = fileName.isEmpty() ? Claim::Failed : Claim::Created;
        } else {
            // Either a new empty file or a test that an existing file can be written.
            claim = claimFile(fileName);
        }
    } else {
        // claimNewFile always stamps the name and cleans the prefix.
        fileName = claimNewFile(folder, m_settings->value(settingsKey(SGroup::Snapshots, SKey::FileNamePrefix)).toString(), stored.suffix());
        claim = fileName.isEmpty() ? Claim::Failed : Claim::Created;
    }
    if (claim == Claim::Failed) {
        warnNotWritable(dialogParent());
        return;
    }
    // A suffix none of the five formats has (jpeg, tiff, ...) leaves the choice to Qt's writers.
    const ImageFormat format = ImageFormat::fromSuffix(QFileInfo(fileName).suffix(), RuntimeEnum<ImageFormat>::undefined());
    writeInBackground(img, fileName, format, quality, claim, false);
}

void SnapshotManager::openSingleSnapshotPdf(const QImage& img)
{
    qCDebug(lcSnapshots) << "Opening snapshot as PDF";
    if (!m_settings)
        return;
    // An empty prefix gives a name made of the stamp alone.
    const QString fileName = claimNewFile(QDir(snapshotsDir()), QString(), ImageFormat::Pdf.suffix());
    if (fileName.isEmpty()) {
        warnNotWritable(dialogParent());
        return;
    }
    const ImageQuality quality = imageQualityFromVariant(m_settings->value(settingsKey(SGroup::Snapshots, SKey::ImageQuality)));
    writeInBackground(img, fileName, ImageFormat::Pdf, quality, Claim::Created, true);
}

void SnapshotManager::printSnapshot(const QImage& img)
{
    qCDebug(lcSnapshots) << "Printing snapshot";
    QPrinter printer(QPrinter::ScreenResolution);
    // With no prompts, or when the dialog returns false, nothing is printed and no warning is
    // shown.
    if (!m_prompts || !m_prompts->askPrint(&printer, dialogParent()))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        qCWarning(lcSnapshots).noquote() << "Could not start printing on" << printer.printerName() << printer.outputFileName();
        warn(dialogParent(), tr("Could not print the snapshot."));
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF page = painter.viewport();
    if (!img.isNull() && !page.isEmpty()) {
        // As large as the page allows without distortion, centred.
        const QSizeF fitted = QSizeF(img.size()).scaled(page.size(), Qt::KeepAspectRatio);
        const QRectF target(page.center().x() - fitted.width() / 2, page.center().y() - fitted.height() / 2,
            fitted.width(), fitted.height());
        painter.drawImage(target, img, QRectF(img.rect()));
    }
    if (!painter.end()) {
        qCWarning(lcSnapshots).noquote() << "Could not complete printing on" << printer.printerName() << printer.outputFileName();
        warn(dialogParent(), tr("Could not print the snapshot."));
    }
}

QString SnapshotManager::snapshotsDir() const
{
    const QString stored = m_settings ? m_settings->value(settingsKey(SGroup::Snapshots, SKey::SaveToDir)).toString() : QString();
    return savenames::absoluteFolderOr(stored, QStandardPaths::PicturesLocation, QStringLiteral("snapshot folder"));
}

QString SnapshotManager::cleanPrefix(const QString& prefix)
{
    return savenames::cleanPrefix(prefix);
}

QString SnapshotManager::generateFileName(const QDir& dir, const QString& prefix, const QString& suffix, bool alwaysStamp)
{
    return generateFileName(dir, prefix, suffix, alwaysStamp, QDateTime::currentDateTime());
}

QString SnapshotManager::generateFileName(const QDir& dir, const QString& prefix, const QString& suffix, bool alwaysStamp,
    const QDateTime& time)
{
    // A failure is only logged; the name search still runs, and creating the file then fails.
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        qCWarning(lcSnapshots).noquote() << "Could not create the folder" << dir.absolutePath();
    QString extension;
    if (!suffix.isEmpty())
        extension = suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix;
    const QString clean = cleanPrefix(prefix);
    // Without forced stamping, the cleaned prefix alone is tried first: "page" gives page.png when
    // that name is free.
    if (!alwaysStamp && !clean.isEmpty()) {
        const QString path = dir.absoluteFilePath(clean + extension);
        if (!filemoves::isTaken(path))
            return path;
    }
    const QString stamp = time.toString(DateFormat);
    // Tried in order: page_<stamp>.png, then page_<stamp>_1.png, _2 and so on. The loop has no
    // bound and ends only when a name is free.
    const QString base = clean.isEmpty() ? stamp : clean + QLatin1Char('_') + stamp;
    for (qint64 n = 0;; ++n) {
        const QString name = n == 0 ? base + extension : base + QLatin1Char('_') + QString::number(n) + extension;
        const QString path = dir.absoluteFilePath(name);
        if (!filemoves::isTaken(path))
            return path;
    }
}

QString SnapshotManager::freeNameBeside(const QString& path)
{
    const QFileInfo info(path);
    // completeBaseName keeps inner dots: "a.b.png" gives base "a.b" and suffix "png".
    return generateFileName(info.absoluteDir(), info.completeBaseName(), info.suffix(), false);
}

bool SnapshotManager::isFreeNameBeside(const QString& name, const QString& path)
{
    const QFileInfo info(path);
    const QString clean = cleanPrefix(info.completeBaseName());
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The cleaned name alone, where cleaning changed it; else generateFileName's stamped names,
    // each field of the time as digits.
    if (name == clean + extension)
        return name != info.fileName();
    // Every y, M, d, h, m and s becomes \d, so the stamp matches eight digits, an underscore and
    // six digits.
    const QString stamp =
        QRegularExpression::escape(DateFormat).replace(QRegularExpression(QStringLiteral("[yMdhms]")), QStringLiteral("\\d"));
    const QString base = clean.isEmpty() ? stamp : QRegularExpression::escape(clean) + QLatin1Char('_') + stamp;
    // Anchored on both ends, with an optional _N counter before the extension.
    const QRegularExpression stamped(
        QStringLiteral("^%1(_\\d+)?%2$").arg(base, QRegularExpression::escape(extension)));
    return stamped.match(name).hasMatch();
}

SnapshotManager::ChosenName SnapshotManager::askSaveImageFileName(const QDir& dir, const QString& suffix,
    const QList<ImageFormat>& formats, QWidget* parent, const QString& completion)
{
    ChosenName chosen;
    // With no prompts nothing is asked, and the empty path reads as no choice.
    if (!m_prompts)
        return chosen;
    // The dialog opens a missing folder's parent with the folder's name as the file name.
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        qCWarning(lcSnapshots).noquote() << "Could not create the folder" << dir.absolutePath();
    QString selected;
    // The filter of the stored suffix is preselected, but only when it is a known format.
    if (!suffix.isEmpty()) {
        const ImageFormat& format = ImageFormat::fromSuffix(suffix, RuntimeEnum<ImageFormat>::undefined());
        if (!format.isUndefined())
            selected = ImageFormat::createFileDialogFilterFor({format});
    }
    chosen.path = m_prompts->askSaveFileName(parent, dir.absolutePath(), ImageFormat::createFileDialogFilterFor(formats),
        &selected, &chosen.unanswered);
    if (chosen.path.isEmpty())
        return chosen;
    const QString typedSuffix = QFileInfo(chosen.path).suffix().toLower();
    const bool offered = std::any_of(formats.cbegin(), formats.cend(),
        [&typedSuffix](const ImageFormat& format) { return format.suffixes().contains(typedSuffix); });
    // A name without an offered suffix is completed: "scan.txt" becomes "scan.txt.jpg" when no
    // completion is given.
    if (!offered) {
        chosen.path += QLatin1Char('.') + (completion.isEmpty() ? ImageFormat::Jpg.suffix() : completion);
        chosen.completed = true;
    }
    return chosen;
}

QWidget* SnapshotManager::dialogParent() const
{
    return m_mainWindow;
}

void SnapshotManager::warn(QWidget* parent, const QString& text)
{
    qCWarning(lcSnapshots).noquote() << text;
    if (m_prompts)
        m_prompts->warn(parent, tr("Error"), text);
}

void SnapshotManager::warnNotWritable(QWidget* parent)
{
    warn(parent, tr("You must have write permission to the output directory."));
}

QString SnapshotManager::claimNewFile(const QDir& dir, const QString& prefix, const QString& suffix)
{
    // Always stamped, so each attempt can land on a new _N.
    return claimFirstFree([&] { return generateFileName(dir, prefix, suffix, true); });
}

QString SnapshotManager::claimFreeNameBeside(const QString& path)
{
    return claimFirstFree([&] { return freeNameBeside(path); });
}

QString SnapshotManager::claimFirstFree(const std::function<QString()>& freeName)
{
    for (int attempt = 0; attempt < MaxClaimAttempts; ++attempt) {
        const QString path = freeName();
        // NewOnly fails when the file exists, so creating it is what claims the name. The empty
        // file is closed when file goes out of scope.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // A failure with the name still free, such as missing permission, ends the search at once
        // with an empty string.
        if (!filemoves::isTaken(path)) {
            qCWarning(lcSnapshots).noquote() << "Could not create" << path << ":" << file.errorString();
            return QString();
        }
    }
    // After MaxClaimAttempts names were all taken, the claim fails.
    return QString();
}

SnapshotManager::Claim SnapshotManager::claimFile(const QString& path)
{
    QFile file(path);
    // A file created here is the one finishWrite removes if the write fails.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Claim::Created;
    // Opened for appending, an existing file is tested without being truncated; the writer
    // replaces it only once the new picture is complete.
    if (QFileInfo(path).isFile() && file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Claim::Existing;
    qCWarning(lcSnapshots).noquote() << "Could not create" << path << ":" << file.errorString();
    return Claim::Failed;
}

void SnapshotManager::writeInBackground(const QImage& img, const QString& path, const ImageFormat& format,
    const ImageQuality& quality, Claim claim, bool openWhenWritten)
{
    // Paired with the endActivity in finishWrite, on success and on failure.
    beginActivity();
    // The job captures this; the destructor and quit wait for the pool, so it never outlives the
    // manager.
    m_writers.start(QRunnable::create([this, img, path, format, quality, claim, openWhenWritten] {
        bool written = false;
        QString error = QStringLiteral("no writer for this format");
        // Without a writer, written stays false and the error keeps this default text.
        if (std::unique_ptr<ImageIO2> writer = ImageIO2::create(format, false)) {
            writer->setQuality(quality);
            // Stops at the first step that fails; the error comes from the writer.
            written = writer->begin(path) && writer->addPage(img) && writer->end();
            error = writer->errorString();
        }
        // Queued, so finishWrite runs on this object's thread rather than the pool's.
        QMetaObject::invokeMethod(
            this, [=] { finishWrite(path, claim, openWhenWritten, written, error); }, Qt::QueuedConnection);
    }));
}

void SnapshotManager::finishWrite(const QString& path, Claim claim, bool openWhenWritten, bool written, const QString& error)
{
    if (!written) {
        // Only a file this manager created is removed; an existing file it was allowed to replace
        // is left as it was.
        if (claim == Claim::Created)
            QFile::remove(path);
        warn(dialogParent(), tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), error));
        endActivity();
        return;
    }
    emit snapshotsAdded({path});
    // Only the PDF path asks for the file to be opened.
    if (openWhenWritten && !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qCWarning(lcSnapshots).noquote() << "Could not open" << path;
        if (m_prompts)
            m_prompts->warn(dialogParent(), QString(), tr("No application is associated with this type of media."));
    }
    endActivity();
}

void SnapshotManager::recoverInterruptedSnapSets(const std::function<bool()>& stopRequested)
{
    if (!m_settings)
        return;
    // Runs with the system file calls and may stop early when stopRequested returns true; only
    // recovered files are announced.
    const QStringList files = SnapSetRecovery::recover(m_settings, SnapSetRecovery::FileCalls::system(), stopRequested);
    if (!files.isEmpty())
        emit snapshotsAdded(files);
}
