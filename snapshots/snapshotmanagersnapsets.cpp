// The snap-set half of SnapshotManager.
#include "snapshots/snapshotmanager.h"

#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "snapshots/foldersnapsetwriter.h"
#include "snapshots/intervalunit.h"
#include "snapshots/manualsnapsetcontroller.h"
#include "snapshots/modalprompts.h"
#include "snapshots/singlefilesnapsetwriter.h"
#include "snapshots/snapsetcontrols.h"
#include "snapshots/snapsetrecovery.h"
#include "snapshots/snapshotslog.h"
#include "snapshots/timersnapsetcontroller.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryFile>
#include <QtDebug>

namespace {

QString sessionKey(const QString& key)
{
    return settingsKey(SGroup::SnapSetSession, key);
}

}  // namespace

void SnapshotManager::takeSnapSet()
{
    if (m_snapSetPhase != SnapSetPhase::None || !m_snapSetDialogs || !m_settings) {
        qCDebug(lcSnapshots) << "No snap set started: one runs already or nothing can show the wizard";
        return;
    }
    if (!m_snapSetDialogs->runWizard(m_mainWindow))
        return;

    const bool singleFile = m_settings->value(sessionKey(SKey::SnapToSingleFile), true).toBool();
    const QString dir = SnapSetWriter::targetDir(m_settings, singleFile ? SGroup::SnapSetFile : SGroup::SnapSetFolder);
    if (!canWriteSnapSetTo(dir)) {
        warnNotWritable(dialogParent());
        return;
    }

    std::unique_ptr<SnapSetWriter> writer;
    if (singleFile) {
        auto single = std::make_unique<SingleFileSnapSetWriter>(this, m_settings, expectedSnapSetPages());
        writer = std::move(single);
    } else {
        writer = std::make_unique<FolderSnapSetWriter>(this, m_settings);
    }
    if (writer->hasFailed()) {
        const QString error = writer->errorString();
        writer->reject();
        warn(dialogParent(), error);
        return;
    }

    beginActivity();
    SnapSetController* controller = nullptr;
    if (m_settings->value(sessionKey(SKey::ManualMode), true).toBool()) {
        auto* manual = new ManualSnapSetController(this, m_snapSetDialogs->createManualControl(m_mainWindow));
        manual->setRecordingActive(m_recording);
        controller = manual;
    } else {
        controller = new TimerSnapSetController(this, m_settings, m_snapSetDialogs->createTimerControl(m_mainWindow));
    }
    m_snapSetController = controller;
    m_snapSetWriter = std::move(writer);
    if (auto* single = qobject_cast<SingleFileSnapSetWriter*>(m_snapSetWriter.get()))
        single->setDialogParent(controller->controlDialog());

    connect(controller, &SnapSetController::snapshotRequired, this, &SnapshotManager::snapSetSnapshotRequired);
    connect(controller, &SnapSetController::scanDocumentRequired, this, &SnapshotManager::scanDocumentRequired);
    connect(controller, &SnapSetController::accepted, this, &SnapshotManager::acceptSnapSet);
    connect(controller, &SnapSetController::rejected, this, &SnapshotManager::rejectSnapSet);
    if (m_bus.guiServer) {
        m_snapSetReply = connect(m_bus.guiServer, &GuiInterface::takeSnapshot, this, &SnapshotManager::gotSnapSetSnapshot);
        m_snapSetReject =
            connect(m_bus.guiServer, &GuiInterface::rejectSnapShot, this, &SnapshotManager::rejectSnapSetSnapshot);
    }
    m_snapSetPhase = SnapSetPhase::Running;
    controller->run();
}

bool SnapshotManager::canWriteSnapSetTo(const QString& dir)
{
    if (!QDir(dir).mkpath(QStringLiteral("."))) {
        qCWarning(lcSnapshots).noquote() << "Could not create the snap-set folder" << dir;
        return false;
    }
    // A new file of our own: an existing file of that name is never opened, let alone truncated.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".snapset-XXXXXX")));
    if (!probe.open()) {
        qCWarning(lcSnapshots).noquote() << "Cannot write in the snap-set folder" << dir << ":" << probe.errorString();
        return false;
    }
    return true;
}

int SnapshotManager::expectedSnapSetPages() const
{
    if (m_settings->value(sessionKey(SKey::ManualMode), true).toBool())
        return 0;
    if (m_settings->value(sessionKey(SKey::UseCounter), true).toBool())
        return qMax(1, m_settings->value(sessionKey(SKey::Quantity)).toInt());
    const qint64 interval = IntervalUnit::milliseconds(m_settings->value(sessionKey(SKey::Interval)).toLongLong(),
        intervalUnitFromVariant(m_settings->value(sessionKey(SKey::IntervalUnit))));
    const qint64 duration = IntervalUnit::milliseconds(m_settings->value(sessionKey(SKey::Duration)).toLongLong(),
        intervalUnitFromVariant(m_settings->value(sessionKey(SKey::DurationUnit))));
    return int(qMin<qint64>(duration / interval + 1, 1000000));
}

void SnapshotManager::snapSetSnapshotRequired()
{
    if (m_snapSetPhase != SnapSetPhase::Running)
        return;
    if (m_flash && m_settings->value(SGroup::SnapSets + QLatin1Char('/') + SKey::EnableFlash, false).toBool())
        m_flash->show();
    m_snapSetTag = QUuid::createUuid();
    m_snapSetScanPending = false;
    if (m_bus.engineClient)
        emit m_bus.engineClient->getSnapshot(m_snapSetTag);
}

void SnapshotManager::scanDocumentRequired()
{
    if (m_snapSetPhase != SnapSetPhase::Running)
        return;
    m_snapSetTag = QUuid::createUuid();
    m_snapSetScanPending = true;
    const bool annotations =
        m_settings->value(settingsKey(SGroup::Snapshots, SKey::DrawAnnotationsOverScannedDocument), true).toBool();
    if (m_bus.engineClient)
        emit m_bus.engineClient->beginSnapShotDraw(m_snapSetTag, SnapShotProperties(SnapShotProperties::Document),
            annotations, true);
}

void SnapshotManager::gotSnapSetSnapshot(const QList<QUuid>& tags, const QImage& img)
{
    if (m_snapSetTag.isNull() || !tags.contains(m_snapSetTag))
        return;
    if (m_bus.engineClient)
        emit m_bus.engineClient->endSnapShotDraw(m_snapSetTag);
    m_snapSetTag = QUuid();
    const bool lastPage = m_snapSetPhase == SnapSetPhase::WaitingForLastPage;
    if (img.isNull()) {
        emit snapshotFailed();
    } else {
        emit snapshotCompleted();
        if (m_snapSetWriter && !m_snapSetWriter->takeSnapshot(img)) {
            // The pages written before the failing one are kept; the set cannot go on.
            endSnapSetKeepingPages(true);
            return;
        }
    }
    if (lastPage)
        endSnapSetKeepingPages(false);
}

void SnapshotManager::rejectSnapSetSnapshot(const QUuid& tag)
{
    if (m_snapSetTag.isNull() || (!tag.isNull() && tag != m_snapSetTag))
        return;
    m_snapSetTag = QUuid();
    emit snapshotRejected();
    if (m_bus.engineClient)
        emit m_bus.engineClient->endSnapShotDraw(tag);
    if (m_snapSetPhase == SnapSetPhase::WaitingForLastPage)
        endSnapSetKeepingPages(false);
}

void SnapshotManager::acceptSnapSet()
{
    // Its name question was ended by a close that then did not happen: asked again.
    if (m_snapSetPhase == SnapSetPhase::WaitingForName) {
        finishEnding();
        return;
    }
    if (m_snapSetPhase != SnapSetPhase::Running)
        return;
    // A picture already asked for is part of the set: it is waited for, within the usual bound.
    if (!m_snapSetTag.isNull() && !m_snapSetScanPending) {
        stopTakingPages(true);
        m_snapSetPhase = SnapSetPhase::WaitingForLastPage;
        m_lastPageTimer.start(m_replyTimer.interval());
        return;
    }
    endSnapSetKeepingPages(false);
}

void SnapshotManager::stopTakingPages(bool keepPendingPage)
{
    if (m_snapSetController)
        m_snapSetController->stopSnapSet();
    if (keepPendingPage || m_snapSetTag.isNull())
        return;
    // A document scan in the overlay, or a picture still on its way, is dropped.
    if (m_bus.engineClient)
        emit m_bus.engineClient->endSnapShotDraw(m_snapSetTag);
    m_snapSetTag = QUuid();
}

void SnapshotManager::endSnapSetKeepingPages(bool afterFailure)
{
    if (m_snapSetPhase != SnapSetPhase::Running && m_snapSetPhase != SnapSetPhase::WaitingForLastPage)
        return;
    // Stopped before anything is told or asked: the dialogs below run the set's timers, its
    // window's buttons and the engine's replies, none of which may take a page or end it again.
    m_lastPageTimer.stop();
    stopTakingPages(false);
    m_snapSetPhase = SnapSetPhase::Ending;
    m_snapSetErrorTold.clear();
    if (afterFailure && m_snapSetWriter->asksForName()) {
        // Why the set ended, and what naming it keeps, is known before the name is asked, also
        // while a close holds the other warnings back.
        m_snapSetErrorTold = m_snapSetWriter->errorString();
        qCWarning(lcSnapshots).noquote() << m_snapSetErrorTold;
        if (m_prompts)
            m_prompts->warnBeforeQuestion(dialogParent(), tr("Error"), m_snapSetErrorTold);
    }
    finishEnding();
}

void SnapshotManager::finishEnding()
{
    m_snapSetPhase = SnapSetPhase::Ending;
    const QStringList files = m_snapSetWriter->end();
    if (m_snapSetWriter->waitsForName()) {
        m_snapSetPhase = SnapSetPhase::WaitingForName;
        return;
    }
    // A failure and anything end() adds to it, in one message, unless it was told already.
    const QString error = m_snapSetWriter->errorString() != m_snapSetErrorTold ? m_snapSetWriter->errorString() : QString();
    if (files.isEmpty())
        m_snapSetWriter->reject();
    snapSetFinished();
    if (!files.isEmpty())
        emit snapshotsAdded(files);
    // Only now, over the main window: nothing of the set runs while the message is open.
    if (!error.isEmpty())
        warn(dialogParent(), error);
}

void SnapshotManager::rejectSnapSet()
{
    // An end under way decides for itself; its questions may be open.
    if (m_snapSetPhase == SnapSetPhase::None || m_snapSetPhase == SnapSetPhase::Ending)
        return;
    stopTakingPages(false);
    m_snapSetWriter->reject();
    snapSetFinished();
}

void SnapshotManager::endSnapSetUnasked()
{
    // An end under way is inside its own questions, whose callers still run: it decides.
    if (m_snapSetPhase == SnapSetPhase::None || m_snapSetPhase == SnapSetPhase::Ending)
        return;
    // A picture still on its way is not waited for.
    m_lastPageTimer.stop();
    stopTakingPages(false);
    m_snapSetPhase = SnapSetPhase::Ending;
    const QStringList files = m_snapSetWriter->endUnasked();
    if (m_snapSetWriter->hasFailed())
        qCWarning(lcSnapshots).noquote() << "Ending the snap set as the program ends:" << m_snapSetWriter->errorString();
    if (files.isEmpty())
        m_snapSetWriter->reject();
    snapSetFinished();
    if (!files.isEmpty())
        emit snapshotsAdded(files);
}

void SnapshotManager::snapSetFinished()
{
    disconnect(m_snapSetReply);
    disconnect(m_snapSetReject);
    m_lastPageTimer.stop();
    if (m_bus.engineClient)
        emit m_bus.engineClient->endSnapShotDraw(QUuid());
    m_snapSetTag = QUuid();
    m_snapSetPhase = SnapSetPhase::None;
    m_snapSetErrorTold.clear();
    m_snapSetWriter.reset();
    if (m_snapSetController) {
        m_snapSetController->disconnect(this);
        // Nothing of the set runs on while it waits for its deletion.
        m_snapSetController->stopSnapSet();
        // The exit question open over its window goes with the window: both stay until it
        // is answered, and the controller is deleted then.
        if (!m_exitQuestionOpen) {
            if (QWidget* window = m_snapSetController->controlDialog())
                window->hide();
            m_snapSetController->deleteLater();
        }
        m_snapSetController = nullptr;
    }
    endActivity();
}

void SnapshotManager::setRecordingActive(bool recording)
{
    m_recording = recording;
    if (auto* manual = qobject_cast<ManualSnapSetController*>(m_snapSetController.data()))
        manual->setRecordingActive(recording);
}

bool SnapshotManager::askForQuitSnapSet()
{
    switch (m_snapSetPhase) {
    case SnapSetPhase::None:
        return true;
    case SnapSetPhase::Ending:
        // Its own questions are open (a close that comes then waits for them).
        return false;
    case SnapSetPhase::WaitingForName: {
        const auto answer = askExitQuestion();
        if (m_snapSetPhase != SnapSetPhase::WaitingForName)
            return answer != ModalPrompts::SnapSetExitAnswer::Cancel;
        switch (answer) {
        case ModalPrompts::SnapSetExitAnswer::Save:
            finishEnding();
            return m_snapSetPhase == SnapSetPhase::None;
        case ModalPrompts::SnapSetExitAnswer::Discard:
            rejectSnapSet();
            return true;
        case ModalPrompts::SnapSetExitAnswer::Cancel:
            break;
        }
        // Back to where it was: the name is asked again, once the close has returned.
        QTimer::singleShot(0, this, [this] {
            if (m_snapSetPhase == SnapSetPhase::WaitingForName)
                finishEnding();
        });
        return false;
    }
    case SnapSetPhase::Running:
    case SnapSetPhase::WaitingForLastPage:
        break;
    }
    // The pause holds a timer set's finishing delay too; the set may still end while the
    // question is open, when a page still on its way fails or is its last.
    const QPointer<SnapSetController> controller = m_snapSetController.data();
    const bool wasPaused = controller->isPaused();
    controller->pauseSnapSet();
    const QPointer<QWidget> window = controller->controlDialog();
    const auto answer = askExitQuestion();
    // It ended meanwhile (its last page failed, say), through its own questions.
    if (!controller || m_snapSetController != controller)
        return answer != ModalPrompts::SnapSetExitAnswer::Cancel;
    switch (answer) {
    case ModalPrompts::SnapSetExitAnswer::Save:
        controller->pauseSnapSet();
        controller->acceptSnapSet();
        // The window closes now: a picture still on its way is not waited for.
        if (m_snapSetPhase == SnapSetPhase::WaitingForLastPage)
            endSnapSetKeepingPages(false);
        return m_snapSetPhase == SnapSetPhase::None;
    case ModalPrompts::SnapSetExitAnswer::Discard:
        controller->pauseSnapSet();
        controller->rejectSnapSet();
        return true;
    case ModalPrompts::SnapSetExitAnswer::Cancel:
        break;
    }
    // Back to where it was: a set the user had paused stays paused, with its time.
    if (!wasPaused && m_snapSetPhase == SnapSetPhase::Running)
        controller->resumeSnapSet();
    if (window)
        window->setFocus(Qt::OtherFocusReason);
    return false;
}

ModalPrompts::SnapSetExitAnswer SnapshotManager::askExitQuestion()
{
    const QPointer<SnapSetController> controller = m_snapSetController.data();
    QWidget* window = controller ? controller->controlDialog() : nullptr;
    m_exitQuestionOpen = true;
    const auto answer = m_prompts ? m_prompts->askSaveSnapSetOnExit(window) : ModalPrompts::SnapSetExitAnswer::Cancel;
    m_exitQuestionOpen = false;
    // A set that ended while the question was open left its controller for now.
    if (controller && controller != m_snapSetController) {
        if (QWidget* ended = controller->controlDialog())
            ended->hide();
        controller->deleteLater();
    }
    return answer;
}
