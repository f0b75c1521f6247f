/*
 * Hosts the scene viewport, its four masks, the main, share, annotation and presenter toolbars and
 * the snapshots side bar, and wires them to the shared services in the constructor. Cameras are
 * started from the stored settings through a debounce, the main camera first and the
 * picture-in-picture inset after it, and device errors go through a status queue gated by a notice
 * gate. The window's place is rebuilt from the saved geometry with placeOnScreen, and the floating
 * toolbars load their state only once the window is exposed. Closing is a protocol: open dialogs
 * are ended, the managers are asked, and shutDown saves everything once; endWithoutAsking skips
 * the questions.
 */
#include "ui/mainwindow.h"
#include "ui_mainwindow.h"

#include "core/applicaionmanagerbase.h"
#include "core/appsettings.h"
#include "core/cameracfg.h"
#include "core/debounce.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/miccfg.h"
#include "core/orthogonalrotation.h"
#include "core/pipgeometry.h"
#include "core/recordoptions.h"
#include "core/settingskeys.h"
#include "core/textmirrorwritemode.h"
#include "recording/recordmanager.h"
#include "snapshots/imageformat.h"
#include "snapshots/medialibrarymodule.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/devicestatusqueue.h"
#include "ui/editobjectoptionsflyout.h"
#include "ui/eschandler.h"
#include "ui/maintoolbarwidget.h"
#include "ui/modaldialogs.h"
#include "ui/noticegate.h"
#include "ui/presentertoolstoolbar.h"
#include "ui/recordpromptdialogs.h"
#include "ui/toolbarstate.h"
#include "ui/uilog.h"
#include "ui/x11closerequestfilter.h"
#include "view/sceneviewport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <optional>

namespace {

// Gives the stored size only when it converts to a valid QSize; a missing value, text or a zero or
// negative side gives (-1, -1), the same "no size" marker the recording options and the opened
// camera size use.
QSize sizeSetting(QSettings* settings, const QString& group, const QString& key)
{
    const QVariant value = readSetting(settings, group, key);
    return value.canConvert<QSize>() && value.toSize().isValid() ? value.toSize() : QSize(-1, -1);
}

// The stored audio choice of the recording options; missing keys give 0, 0, mono, not legacy.
record::audioCodecParam audioCodecParamFromMap(const QVariantMap& map)
{
    record::audioCodecParam param;
    param.sampleRate = map.value(QStringLiteral("sampleRate"), 0.0f).toFloat();
    param.bitRate = map.value(QStringLiteral("bitRate"), 0).toInt();
    // The stored key is stereoSupport, and the bool becomes 1 or 0 in the parameter.
    param.stereo = map.value(QStringLiteral("stereoSupport"), false).toBool() ? 1 : 0;
    param.legacy = map.value(QStringLiteral("legacy"), false).toBool();
    return param;
}

// The camera picked for group ("mainCamera" or "PictureInPicture").
nsVideoLM::CameraCfg cameraFromSettings(QSettings* settings, const QString& group)
{
    // The unique identifier read here decides later whether a camera is started at all:
    // startVideoDeviceCore and startPipVideoDevice stop on an empty one.
    nsVideoLM::CameraCfg camera;
    camera.devName = readSetting(settings, group, SKey::CameraName).toString();
    camera.devUniqueID = readSetting(settings, group, SKey::CameraIdentifier).toString();
    camera.resolution = sizeSetting(settings, group, SKey::Resolution);
    camera.codec = readSetting(settings, group, SKey::Compression).toString();
    return camera;
}

// The mirror-and-rotate flag is stored per device, under a group named by the camera's unique
// identifier rather than under the main camera or inset group; missing, it is false.
bool mirrorAndRotateOf(QSettings* settings, const nsVideoLM::CameraCfg& camera)
{
    return readSetting(settings, camera.devUniqueID, SKey::MirrorAndRotate, false).toBool();
}

// The rotate and mirror flags take no part, so a change of only those does not release the inset
// camera; setPipCamera still sends the new flags.
bool sameInsetCamera(const nsVideoLM::CameraCfg& a, const nsVideoLM::CameraCfg& b)
{
    return a.devName == b.devName && a.devUniqueID == b.devUniqueID && a.codec == b.codec
        && a.resolution == b.resolution;
}

// A stored zoom that is not a usable factor (0, negative, not a number) counts as 1.
double usableZoom(const QVariant& stored)
{
    // Examples: a stored 2.5 gives 2.5; "abc" fails the conversion and gives 1.0; -3, 0 and
    // infinity also give 1.0.
    bool ok = false;
    const double zoom = stored.toDouble(&ok);
    return ok && std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0;
}

// What QWidget::saveGeometry() wrote (its layout since Qt 5.4, versions 2 and 3).
struct SavedGeometry
{
    QRect frame;
    QRect normal;
    bool maximized = false;
    bool fullScreen = false;
    // Positive whenever readSavedGeometry returns a value; only used for the log line in
    // restoreWindowGeometry.
    int screenWidth = 0;
};

std::optional<SavedGeometry> readSavedGeometry(const QByteArray& saved)
{
    // Reads the saved bytes field by field, in the order they were written; any stream error or
    // failed check gives nullopt rather than a partly filled result.
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    qint32 screenNumber = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    qint32 screenWidth = 0;
    SavedGeometry geometry;
    stream >> magic >> major >> minor;
    // A header that does not match, or a major version outside 2 to 3, stops the read before any
    // rectangle is taken.
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 2 || major > 3)
        return std::nullopt;
    // The screen number is read only to step past it; it is not kept.
    stream >> geometry.frame >> geometry.normal >> screenNumber >> maximized >> fullScreen >> screenWidth;
    // An invalid normal rectangle or a screen width of 0 or less makes the whole record unusable.
    if (stream.status() != QDataStream::Ok || !geometry.normal.isValid() || screenWidth <= 0)
        return std::nullopt;
    geometry.maximized = maximized != 0;
    geometry.fullScreen = fullScreen != 0;
    geometry.screenWidth = screenWidth;
    return geometry;
}

}  // namespace

MainWindow::MainWindow(const UiServices& services, QWidget* parent)
    : QMainWindow(parent)
    , WidgetHelper(this)
    , _services(services)
    , _ui(std::make_unique<Ui::MainWindow>())
    , _cameraStartDebounce(new Debounce(CameraStartDelayMs, this))
    , _noticeGate(new NoticeGate(this))
    , _deviceStatus(new DeviceStatusQueue(this, _noticeGate))
{
    // Camera start always goes through this debounce; initializeCameras and optionsChange start
    // it, and only its timeout calls startVideoDeviceCore.
    connect(_cameraStartDebounce, &Debounce::timeout, this, &MainWindow::startVideoDeviceCore);
    // The event loop depth at construction; dialogLoopRunning compares the current depth against
    // it to tell whether a nested dialog loop is running.
    _topLoopLevel = QThread::currentThread()->loopLevel();
    connect(_deviceStatus, &DeviceStatusQueue::deviceFailed, this, &MainWindow::onDeviceFailed);
    connect(_deviceStatus, &DeviceStatusQueue::errorAcknowledged, this, &MainWindow::openOptions);

    _ui->setupUi(this);
    // Taken right after setupUi and before any restore, so it is the form's designed size that
    // restoreWindowGeometry and placeOnScreen fall back to.
    _formSize = size();
    _mainToolBar = _ui->mainToolBarWidget;
    // The toolbar gets its services before postSetupUi connects to its signals and before
    // initializeCameras may click its options button.
    _mainToolBar->setServices(_services);
    // Without a record manager no prompts are set, and onDeviceFailed then only resets the
    // toolbar's record state.
    if (_services.recordManager)
        _services.recordManager->setPrompts(RecordPromptDialogs::forWindow(this, _noticeGate));
    _mainToolBar->setMainWindow(this);
    _mainToolBar->setLiveView(_ui->sceneViewport);
    _ui->sceneViewport->setServices(_services);
    // Each object options request builds a new EditObjectOptionsFlyout for the given action,
    // toolbar and engine.
    _ui->sceneViewport->setObjectOptionsFactory([](QAction* options, QToolBar* toolBar, EngineClient* engine) {
        return new EditObjectOptionsFlyout(options, toolBar, engine);
    });
    _ui->shareToolBarWidget->setServices(_services);
    _ui->shareToolBarWidget->setMainWindow(this);
    _ui->shareToolBarWidget->setLiveView(_ui->sceneViewport);
    // All four masks share the one mask tool from the services.
    for (MaskWidgetBase* mask : {static_cast<MaskWidgetBase*>(_ui->topMask), static_cast<MaskWidgetBase*>(_ui->bottomMask),
             static_cast<MaskWidgetBase*>(_ui->leftMask), static_cast<MaskWidgetBase*>(_ui->rightMask)})
        mask->setMaskTool(_services.maskTool);
    postSetupUi();
    applyThemeStyle();

    // Geometry comes first, then the stored dock and toolbar state; the floating toolbars' own
    // state is loaded later in loadToolBarStates.
    restoreWindowGeometry(UserWindowGeometry::stored(settingsStore()));
    restoreState(readSetting(settingsStore(), SGroup::MainWindow, SKey::State).toByteArray(), 0);

    // Missing setting means the side bar starts hidden.
    _mainToolBar->setSideBarVisible(readSetting(settingsStore(), SGroup::MainWindow, SKey::HasSideBar, false).toBool());

    _ui->statusWidget->hide();
    _ui->corvantaLogoItem->hide();

    _ui->snapshots->setServices(_services);
    _ui->snapshots->loadSettings();
    if (_services.mediaLibrary)
        _ui->snapshots->setMediaLibrary(_services.mediaLibrary);

    _closeRequestFilter = X11CloseRequestFilter::install(this);
    // Runs after the toolbar and labels exist, since the camera signals it connects update both.
    initializeCameras();
    updateStatusLabel();
    // Deferred so the window is up first; showWhatsNew waits further if a modal dialog is open
    // then.
    QTimer::singleShot(DeferredStartDelayMs, this, &MainWindow::showWhatsNew);
}

MainWindow::~MainWindow()
{
    // Deleted here by hand, as createToolBars also does before building new ones.
    delete _presenterToolBar;
    delete _annotationToolBar;
}

void MainWindow::postSetupUi()
{
    _ui->snapshotsDummy->hide();
    // Lets eventFilter resize the viewport and masks whenever the scene area changes size.
    _ui->scenePlace->installEventFilter(this);
    menuBar()->hide();
    // Installed on the whole application, not only on this window.
    qApp->installEventFilter(new __internal::EscHandler(this, _services.undoManager));

    connect(_mainToolBar, &MainToolBarWidget::commitFullScreen, this, &MainWindow::commitFullScreenMode);
    connect(_mainToolBar, &MainToolBarWidget::commitSideBarVisible, this, &MainWindow::commitSideBarVisible);
    connect(_mainToolBar, &MainToolBarWidget::showCurrentZoom, this, &MainWindow::showCurrentZoom);
    connect(_mainToolBar, &MainToolBarWidget::contextMenuRequested, this,
        &MainWindow::on_MainWindow_customContextMenuRequested);
    connect(_mainToolBar, &MainToolBarWidget::optionsChange, this, &MainWindow::optionsChange);
    connect(_ui->shareToolBarWidget, &ShareToolBarWidget::toolBarActiveChanged, this,
        &MainWindow::shareToolBarActiveChanged);
    connect(_ui->sceneViewport, &SceneViewport::wheeled, this, &MainWindow::on_sceneViewport_wheeled);
    connect(_ui->sceneViewport, &SceneViewport::activateWindowRequested, this, [this] { activateWindow(); });
    connect(_ui->sceneViewport, &SceneViewport::gestureZoom, this, &MainWindow::on_sceneViewport_gestureZoom);

    _ui->recordStatusLabel->hide();
    _ui->recordTimeLabel->hide();
    // Without a GUI server the record labels stay hidden, as no status or time can arrive.
    if (GuiServer* gui = _services.bus.guiServer) {
        connect(gui, &GuiInterface::recordStatusChange, this, &MainWindow::on_recordStatusChange);
        connect(gui, &GuiInterface::recordingTimeChange, this, &MainWindow::on_recordingTimeChange);
    }
    _ui->actionToolbars_Image_Effects_Tools->setChecked(false);
}

SceneViewport* MainWindow::sceneViewport() const
{
    return _ui->sceneViewport;
}

MainToolBarWidget* MainWindow::mainToolBar() const
{
    return _mainToolBar;
}

QWidget* MainWindow::scenePlace() const
{
    return _ui->scenePlace;
}

void MainWindow::setCurrentZoom(double zoom)
{
    _mainToolBar->setZoomValue(zoom, QPointF(0, 0));
}

void MainWindow::presenterToolBarSetVisible(bool visible)
{
    _ui->actionToolbars_Presenter_Tools->setChecked(visible);
}

void MainWindow::annotateToolBarSetVisible(bool visible)
{
    _ui->actionToolbars_Annotation_Tools->setChecked(visible);
}

void MainWindow::effectsToolBarSetVisible(bool visible)
{
    _ui->actionToolbars_Image_Effects_Tools->setChecked(visible);
}

bool MainWindow::event(QEvent* event)
{
    return QMainWindow::event(event);
}

// Two jobs: the first exposure of the window loads the toolbar states once, and a resize of the
// scene area sizes the viewport and all four masks to match it; every event is still passed on to
// the base.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Expose also arrives when the window becomes hidden, hence the isExposed check; the filter is
    // removed so the states load only once.
    if (_toolBarStatesPending && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        loadToolBarStates();
    }
    if (watched == _ui->scenePlace && event->type() == QEvent::Resize) {
        const QSize size = _ui->scenePlace->size();
        _ui->sceneViewport->resize(size);
        _ui->topMask->setSceneSize(size);
        _ui->bottomMask->setSceneSize(size);
        _ui->leftMask->setSceneSize(size);
        _ui->rightMask->setSceneSize(size);
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Camera start-up and device status ----

void MainWindow::initializeCameras()
{
    GuiServer* gui = _services.bus.guiServer;
    // Without a GUI server nothing is connected and no camera is started.
    if (!gui)
        return;
    connect(gui, &GuiInterface::videoDeviceStatus, this, &MainWindow::on_videoDeviceStatus);
    connect(gui, &GuiInterface::mainCameraStarted, this, &MainWindow::on_mainCameraStarted);
    // The size the engine actually opened goes to both the toolbar and the status label, replacing
    // the (-1, -1) shown as "None".
    connect(gui, &GuiInterface::mainCameraResolution, this, [this](const QSize& size) {
        _openedCameraSize = size;
        if (_mainToolBar)
            _mainToolBar->setOpenedCameraSize(size);
        updateStatusLabel();
    });
    _cameraStartDebounce->startIfIdle();
    // With no main camera chosen, the options open after the same delay as the What's New check;
    // if the settings message is up, they wait until it is finished, queued so they come after its
    // dialog has returned.
    if (readSetting(settingsStore(), SGroup::MainCamera, SKey::CameraIdentifier).toString().isEmpty()) {
        QTimer::singleShot(DeferredStartDelayMs, this, [this] {
            // Why the options come up again is read first.
            if (_settingsMessage)
                connect(_settingsMessage, &QDialog::finished, this, &MainWindow::openOptions, Qt::QueuedConnection);
            else
                openOptions();
        });
    }
}

void MainWindow::openOptions()
{
    // A dialog that follows another one (the settings message, a device error) does not come
    // up once the window is closing: the close ended the one before it.
    if (isClosing())
        return;
    // Clicks the toolbar's options button so the same path as a user's click runs.
    _mainToolBar->actionMainOptions()->click();
}

void MainWindow::startVideoDeviceCore()
{
    qCDebug(lcUi, "MainWindow::startVideoDeviceCore");
    EngineClient* engine = _services.bus.engineClient;
    if (!engine)
        return;

    // Camera, microphone and recording options are built afresh from the settings on every start.
    nsVideoLM::CameraCfg camera = cameraFromSettings(settingsStore(), SGroup::MainCamera);
    nsVideoLM::MicCfg microphone;
    microphone.devUniqueID = readSetting(settingsStore(), SGroup::MainCamera, SKey::MicrophoneIdentifier).toString();
    microphone.devName = readSetting(settingsStore(), SGroup::MainCamera, SKey::MicrophoneName).toString();
    camera.rotateAndMirrorMainCam = mirrorAndRotateOf(settingsStore(), camera);

    const record::audioCodecParam audio =
        audioCodecParamFromMap(readSetting(settingsStore(), SGroup::Recording, SKey::AudioCodecFormat).toMap());
    microphone.sampleRate = audio.sampleRate;
    microphone.legacySampleRate = audio.legacy;

    // The live camera's record options are fixed values here except the codec ids and the audio
    // choice, which come from the recording settings.
    record::RecordOptions options;
    options.resolution = 1;
    options.size = QSize(-1, -1);
    options.countdown = std::chrono::seconds(0);
    options.videoCodecId = readSetting(settingsStore(), SGroup::Recording, SKey::VideoCodecID, 0).toInt();
    options.audioCodecId = readSetting(settingsStore(), SGroup::Recording, SKey::AudioCodecID, 0).toInt();
    options.audio = audio;
    options.audioDelay = 0;
    options.applyZoom = true;
    options.recordLimit = std::chrono::seconds(0);

    // Sent before the identifier check, so the text mirror mode reaches the engine even when no
    // main camera is chosen.
    const bool mirrorText = readSetting(settingsStore(), SGroup::Text, SKey::MirrorText, false).toBool();
    emit engine->setTextMirrorWriteMode(
        TextMirrorWriteMode(mirrorText ? TextMirrorWriteMode::KeepMirrorState : TextMirrorWriteMode::Normal));

    // No main camera chosen: neither the main camera nor the inset is started.
    if (camera.devUniqueID.isEmpty())
        return;
    emit engine->setMainCamera(camera, microphone, options);
    startPipVideoDevice();
}

void MainWindow::startPipVideoDevice()
{
    EngineClient* engine = _services.bus.engineClient;
    const bool enabled = readSetting(settingsStore(), SGroup::PiP, SKey::Enabled, false).toBool();
    nsVideoLM::PipGeometry geometry;
    geometry.position = readSetting(settingsStore(), SGroup::PiP, SKey::Position, 0).toInt();
    geometry.floatingPosition = readSetting(settingsStore(), SGroup::PiP, SKey::FloatingPosition, QPointF()).toPointF();
    geometry.size = readSetting(settingsStore(), SGroup::PiP, SKey::Size, 0.0).toDouble();
    geometry.showOnTop = readSetting(settingsStore(), SGroup::PiP, SKey::ShowOnTop, false).toBool();

    auto camera = std::make_unique<nsVideoLM::CameraCfg>(cameraFromSettings(settingsStore(), SGroup::PiP));
    camera->rotateAndMirrorPipCam = mirrorAndRotateOf(settingsStore(), *camera);

    // The old inset camera is released when the inset is now off or the chosen camera differs; the
    // same camera, still enabled, is kept running and only set again below.
    if (_pipCamera && !(enabled && sameInsetCamera(*_pipCamera, *camera)))
        emit engine->releasePipCamera(nsVideoLM::cameraCfgKey(*_pipCamera));

    // Switched off: the inset is forgotten and the toolbar button goes dark.
    if (!enabled) {
        _pipCamera.reset();
        _mainToolBar->showPipState();
        return;
    }
    _pipCamera = std::move(camera);
    // Enabled but no camera chosen: the setting is switched off so the button matches, and the
    // options open to pick one.
    if (_pipCamera->devUniqueID.isEmpty()) {
        writeSetting(settingsStore(), SGroup::PiP, SKey::Enabled, false);
        _mainToolBar->showPipState();
        openOptions();
        return;
    }
    // The camera is set before its geometry; both are keyed by cameraCfgKey of the same
    // configuration.
    emit engine->setPipCamera(*_pipCamera);
    emit engine->setPipGeometry(nsVideoLM::cameraCfgKey(*_pipCamera), geometry);
    _mainToolBar->showPipState();
}

// Releases the main camera and the current inset one; _pipCamera itself is kept.
void MainWindow::clearAllCameras()
{
    EngineClient* engine = _services.bus.engineClient;
    if (!engine)
        return;
    emit engine->releaseMainCamera();
    if (_pipCamera)
        emit engine->releasePipCamera(nsVideoLM::cameraCfgKey(*_pipCamera));
}

void MainWindow::on_videoDeviceStatus(const QString& id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
    const QString& message)
{
    _deviceStatus->report(id, kind, code, message);
}

void MainWindow::onDeviceFailed()
{
    // A failed device ends any recording and puts the toolbar's record button back to off.
    if (_services.recordManager)
        _services.recordManager->stopRecord();
    _mainToolBar->setRecordStatus(false);
}

void MainWindow::on_mainCameraStarted(const QString& cameraId)
{
    Q_UNUSED(cameraId)
    if (!readSetting(settingsStore(), SGroup::MainWindow, SKey::RefreshZoomRotateMirror, false).toBool())
        return;
    _mainToolBar->setSceneRotation(OrthogonalRotation(readSetting(settingsStore(), SGroup::MainWindow, SKey::Rotate, 0).toInt()));
    _mainToolBar->setZoomValue(usableZoom(readSetting(settingsStore(), SGroup::MainWindow, SKey::Zoom)), QPointF(0, 0));
    _mainToolBar->setSceneMirror(readSetting(settingsStore(), SGroup::MainWindow, SKey::Mirror, false).toBool());
}

void MainWindow::optionsChange()
{
    // Options may have changed the cameras, so they are started again through the debounce, and
    // the snapshot format label is refreshed.
    _cameraStartDebounce->startIfIdle();
    updateStatusLabel();
}

// ---- Window, full screen and side bar ----

const QMargins MainWindow::FrameAllowance(8, 40, 8, 8);
// A restored rectangle narrower or lower than this is not used; the window opens at its form size
// instead.
const QSize MainWindow::MinimumUsableSize(640, 400);

// Example: available (0, 0, 1920x1040), frame 8, 40, 8, 8, so room is 1904x992. A 1200x800 window
// restored at (100, 100) has the frame (92, 60, 1216x848), inside the area, and stays at (100,
// 100). Restored at (1500, 100), its frame starts at 1492 and overruns the right edge, title bar
// too, so the frame moves to left 704 (1919 - 1216 + 1) and the window to 712.
MainWindow::Placement MainWindow::placeOnScreen(const QRect& restored, const QSize& formSize, const QRect& available,
                                                const QMargins& frame, bool savedOnThisScreen)
{
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QPoint frameOffset(frame.left(), frame.top());
    const QSize room = available.size() - frameExtra;
    const auto fits = [&](const QSize& size) {
        // An invalid available area accepts any size, so nothing is shrunk or moved against it.
        return !available.isValid() || (size.width() <= room.width() && size.height() <= room.height());
    };
    // The restored rectangle must be valid and at least MinimumUsableSize to be used at all.
    const bool usable = restored.isValid() && restored.width() >= MinimumUsableSize.width()
        && restored.height() >= MinimumUsableSize.height();
    if (usable && fits(restored.size())) {
        QRect framed = restored.marginsAdded(frame);
        // Where the user left it on this screen stays as long as the title bar can be taken
        // to move it; a place from a screen of another size is brought wholly onto this one.
        const QRect titleBar(framed.topLeft(), QSize(framed.width(), frame.top()));
        const bool keep = !available.isValid() || available.contains(framed)
            || (savedOnThisScreen && available.contains(titleBar));
        if (!keep) {
            framed.moveLeft(qBound(available.left(), framed.left(), available.right() - framed.width() + 1));
            framed.moveTop(qBound(available.top(), framed.top(), available.bottom() - framed.height() + 1));
        }
        // Returns position, size, not maximised, saved geometry usable, and forced set when the
        // place had to be moved.
        return {framed.topLeft() + frameOffset, restored.size(), false, true, !keep};
    }
    // Centred on the screen; a form larger than the screen gets what fits as its normal size
    // and opens maximised.
    const bool formFits = fits(formSize);
    // Example: a 2000x1200 form with room 1904x992 becomes 1904x992, centred, and opens maximised.
    const QSize size = formFits ? formSize : formSize.boundedTo(room);
    QRect framed(QPoint(), size + frameExtra);
    framed.moveCenter(available.center());
    // A usable but oversized restored rectangle, or a form that does not fit, marks the placement
    // as forced.
    return {available.isValid() ? framed.topLeft() + frameOffset : QPoint(), size, !formFits, usable,
            usable || !formFits};
}

// The window is first put into a plain normal state at its form size, so whatever restoreGeometry
// leaves is measured from a known start.
void MainWindow::restoreWindowGeometry(const QByteArray& saved, const QRect& available)
{
    const Qt::WindowStates fullStates = Qt::WindowMaximized | Qt::WindowFullScreen;
    setWindowState(windowState() & ~fullStates);
    resize(_formSize);
    QRect restored;
    bool restoredByQt = false;
    bool savedMaximized = false;
    bool savedFullScreen = false;
    if (!saved.isEmpty()) {
        const std::optional<SavedGeometry> geometry = readSavedGeometry(saved);
        // When Qt accepts the bytes, the parsed normal rectangle is used if the bytes could be
        // read here, else Qt's own normal geometry or geometry; Qt has also set the maximised and
        // full screen states itself.
        if (restoreGeometry(saved)) {
            restoredByQt = true;
            restored = geometry ? geometry->normal : (windowState() & fullStates ? normalGeometry() : this->geometry());
        } else if (geometry) {
            // Qt refuses a geometry saved on a screen of another width; it still tells where
            // the window was and whether it was maximised, and is fitted to this screen below.
            restored = geometry->normal;
            savedMaximized = geometry->maximized;
            savedFullScreen = geometry->fullScreen;
            qCDebug(lcUi).noquote() << QStringLiteral("The window geometry was saved on a screen %1 pixels wide; "
                                                      "it is fitted to this one")
                                           .arg(geometry->screenWidth);
        } else {
            qCWarning(lcUi, "The saved window geometry cannot be read; the window opens at its default size");
        }
    }
    // Without a given area, the screen under the restored rectangle's centre is used, else the
    // primary screen; with no screen at all the area is invalid and placeOnScreen neither fits nor
    // moves.
    QRect area = available;
    if (area.isNull()) {
        QScreen* screen = restored.isValid() ? QGuiApplication::screenAt(restored.center()) : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect();
    }

    const Placement placement = placeOnScreen(restored, _formSize, area, FrameAllowance, restoredByQt);
    const Qt::WindowStates state = windowState();
    // No restored rectangle: only the size is set, and the window system places the window.
    if (restored.isNull()) {
        resize(placement.size);
    } else {
        // The window itself is placed, not its frame: the frame Qt measures under some window
        // managers misses their border, and a frame position saved with it and given back
        // moves the window by that border at every start. The normal geometry is set outside
        // the maximised state, as restoreGeometry() does.
        setWindowState(state & ~fullStates);
        setGeometry(QRect(placement.position, placement.size));
        setWindowState(state);
    }
    // Maximised either because the form did not fit or because the refused saved geometry said so.
    if (placement.maximized || savedMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (savedFullScreen)
        setWindowState(windowState() | Qt::WindowFullScreen);
    // Leaving full screen returns to the state beneath it: maximised where the place does not fit.
    if (isFullScreen())
        _wasMaximized = isMaximized();
    // The saved bytes are passed on only when the restored place was usable; otherwise an empty
    // array is.
    _userGeometry.placed(placement.savedUsable ? saved : QByteArray(), placement.forced, normalGeometry(), windowState());
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show does this work; later shows just pass to the base.
    if (_firstShowDone)
        return;
    _firstShowDone = true;
    _ui->sceneViewport->applyResize();
    createToolBars();
}

void MainWindow::createToolBars()
{
    // Any earlier toolbars are deleted first, so calling this again replaces them.
    delete _annotationToolBar;
    _annotationToolBar = new AnnotationToolsToolBar(
        _ui->actionToolbars_Annotation_Tools, _ui->annotationToolsExpander, this, _services);
    _annotationToolBar->setObjectName(QStringLiteral("annotationToolsToolBar"));
    delete _presenterToolBar;
    _presenterToolBar = new PresenterToolsToolBar(
        _ui->actionToolbars_Presenter_Tools, _ui->presenterToolsExpander, this);
    _presenterToolBar->setObjectName(QStringLiteral("presenterToolsToolBar"));
    _annotationToolBar->setPresenterControl(_services.presenterControl);
    _presenterToolBar->setPresenterControl(_services.presenterControl);
    _presenterToolBar->setServices(_services);
    // Each floating toolbar keeps clear of the main toolbar and of the other floating one.
    _annotationToolBar->toolBarState()->setKeepClearOf(_mainToolBar, {_presenterToolBar});
    _presenterToolBar->toolBarState()->setKeepClearOf(_mainToolBar, {_annotationToolBar});

    // The toolbars' place and visibility are their ToolBarState's alone: restoring the window
    // state here would show them once more with Qt's own floating flags at Qt's place. They
    // come after the main window is on the screen, where the window manager stacks them above
    // it; shown earlier, they are mapped before it and end up below it.
    QWindow* window = windowHandle();
    // Not yet exposed: eventFilter loads the states on the first Expose, and _toolBarStatesPending
    // holds until then.
    if (window && !window->isExposed()) {
        window->installEventFilter(this);
        _toolBarStatesPending = true;
    } else {
        loadToolBarStates();
    }
}

void MainWindow::loadToolBarStates()
{
    // Cleared first; shutDown saves the toolbar states only while this is false.
    _toolBarStatesPending = false;
    _annotationToolBar->toolBarState()->load(_services.settings);
    _presenterToolBar->toolBarState()->load(_services.settings);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Any window state change, also one made by the window manager, updates the toolbar's full
    // screen mode.
    if (event->type() == QEvent::WindowStateChange)
        _mainToolBar->setFullScreenMode(isFullScreen());
}

void MainWindow::setFullScreenMode(bool value)
{
    _mainToolBar->setFullScreenMode(value);
}

void MainWindow::commitFullScreenMode(bool on)
{
    emit fullScreenModeChanged();
    // Only with a side bar: in full screen the snapshots list gives way to its placeholder.
    if (readSetting(settingsStore(), SGroup::MainWindow, SKey::HasSideBar, false).toBool()) {
        _ui->snapshots->setVisible(!on);
        _ui->snapshotsDummy->setVisible(on);
    }
    // The margins are taken once, on the first call and before any change, so they are the
    // designed ones restored on leaving.
    if (_savedMargins.isEmpty()) {
        for (QLayout* layout : {static_cast<QLayout*>(_ui->horizontalLayout), static_cast<QLayout*>(_ui->snapshotsLayout),
                 static_cast<QLayout*>(_ui->verticalLayout)})
            _savedMargins.append({layout, layout->contentsMargins()});
    }
    if (on) {
        for (const auto& saved : qAsConst(_savedMargins))
            saved.first->setContentsMargins(0, 0, 0, 0);
        // The isFullScreen checks let this run when the window already has the wanted state, as
        // after changeEvent, without showing it again.
        if (!isFullScreen()) {
            _wasMaximized = isMaximized();
            showFullScreen();
        }
    } else {
        for (const auto& saved : qAsConst(_savedMargins))
            saved.first->setContentsMargins(saved.second);
        if (isFullScreen()) {
            if (_wasMaximized)
                showMaximized();
            else
                showNormal();
        }
    }
}

void MainWindow::commitSideBarVisible(bool visible)
{
    _ui->snapshots->setVisible(visible);
    _ui->snapshotsDummy->setVisible(!visible);
}

// Shrinks by one pixel and back so that a resize reaches the layout even though the final size is
// unchanged.
void MainWindow::onGeometryUpdateFullScreen()
{
    const QSize size = this->size();
    resize(size - QSize(1, 1));
    resize(size);
}

void MainWindow::shareToolBarActiveChanged(bool isActive)
{
    auto hideForShare = [isActive](QToolBar* bar, bool* hiddenByShare) {
        if (!bar)
            return;
        // A bar is hidden only if visible and remembered as hidden by share; on deactivation only
        // such bars come back, so one the user had hidden stays hidden.
        if (isActive && !bar->isHidden()) {
            bar->hide();
            *hiddenByShare = true;
        } else if (!isActive && *hiddenByShare) {
            bar->show();
            *hiddenByShare = false;
        }
    };
    hideForShare(_annotationToolBar, &_annotationBarHiddenByShare);
    hideForShare(_presenterToolBar, &_presenterBarHiddenByShare);
}

void MainWindow::updateStatusLabel()
{
    // What the camera delivers; the stored size may be one it does not offer.
    const QSize resolution = _openedCameraSize;
    // Before the camera opens the size is (-1, -1) and the label reads None.
    if (resolution.width() <= 0 || resolution.height() <= 0)
        _ui->cameraResolutionLabel->setText(tr("Video: <b>None</b>"));
    else
        _ui->cameraResolutionLabel->setText(tr("Video: <b>%1x%2</b>").arg(resolution.width()).arg(resolution.height()));
    const ImageFormat& format = RuntimeEnum<ImageFormat>::fromId(readSetting(settingsStore(), SGroup::Snapshots, SKey::ImageFormat).toString());
    // QString::arg fills the lowest-numbered placeholder, so the single %3 takes the format name.
    _ui->snapshotsFormatLabel->setText(tr("Snapshots: <b>%3</b>").arg(format.name()));
}

void MainWindow::reportSettingsMovedAside(const QString& aside)
{
    const QString text = tr("The settings could not be read, so the program starts with its default settings. "
                            "The old settings file was kept as %1.")
                             .arg(QDir::toNativeSeparators(aside));
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Settings"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("settingsMovedAsideMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Opened without blocking; initializeCameras uses _settingsMessage to open the options only
    // after it is finished.
    box->open();
    _settingsMessage = box;
}

void MainWindow::showCurrentZoom(double value)
{
    // One decimal: 2 shows as 2.0, 1.5 as 1.5.
    _ui->zoomLabel->setText(tr("Zoom: <b>%1</b>").arg(value, 0, 'f', 1));
}

void MainWindow::showWhatsNew()
{
    // Not seen, so it comes at the next start.
    if (isClosing())
        return;
    // Shown only with a callback set and no version stored (or 0); writing 1 afterwards makes it
    // come once.
    if (!_services.showWhatsNew || readSetting(settingsStore(), SGroup::Update, SKey::WhatsNewVersion, 0).toInt() > 0)
        return;
    // Over a modal dialog (the first start's options) it would show but take no click: it
    // waits until that dialog is closed.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // Queued so the check runs again after the dialog has returned, and repeats until no modal
        // dialog is up.
        connect(modal, &QDialog::finished, this, &MainWindow::showWhatsNew, Qt::QueuedConnection);
        return;
    }
    _services.showWhatsNew();
    writeSetting(settingsStore(), SGroup::Update, SKey::WhatsNewVersion, 1);
}

void MainWindow::on_MainWindow_customContextMenuRequested(QPoint pos)
{
    // Without an active window of the application no menu is shown.
    if (!QApplication::activeWindow())
        return;
    QMenu* menu = _ui->annotationsDropDownMenu;
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    // exec blocks until the menu closes; only then is the viewport lowered.
    menu->exec(mapToGlobal(pos));
    _ui->sceneViewport->lower();
}

void MainWindow::on_snapshots_openFolder()
{
    _mainToolBar->displayFolderBrowser();
}

void MainWindow::on_sceneViewport_wheeled(const QWheelEvent& event)
{
    // 120 angle units are one step: a delta of 240 zooms by 2 steps, -120 by one step out,
    // anchored at the wheel's position.
    _mainToolBar->setZoomDelta(event.angleDelta().y() / 120.0, event.position());
}

void MainWindow::on_sceneViewport_gestureZoom(QPointF point, double delta)
{
    // The gesture's delta multiplies the current zoom: 2.0 with a delta of 1.1 becomes 2.2.
    _mainToolBar->setZoomValue(_mainToolBar->zoomValue() * delta, point);
}

// ---- Close protocol and recording display ----

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignored first, so every early return keeps the window open; only the end accepts it, once
    // shutDown has run.
    event->ignore();
    if (!_shutDown) {
        // Asked again while the managers ask their questions (a second click on the close
        // button): those questions are the answer. An end without asking closes by itself.
        if (_askingManagers || _endingUnasked)
            return;
        // Marks the window as closing and shuts the notice gate, so openOptions and showWhatsNew
        // stop and notices wait.
        beginClose();
        // Never inside another dialog's event loop, whose caller still holds what the managers
        // would end: the open dialogs end first, and the close goes on once they have returned.
        if (ModalDialogs::anyOpen()) {
            // A close arriving while closeAfterDialogs is already retrying is dropped.
            if (_closeRounds > 0)
                return;
            ModalDialogs::endAllUnanswered();
            // Dialogs still open or a nested loop still running: the close is retried from a
            // timer, and closeAfterDialogs calls close() again.
            if (!closeCanGoOn()) {
                _closeRounds = 1;
                QTimer::singleShot(0, this, &MainWindow::closeAfterDialogs);
                return;
            }
        }
        // No manager list in the services means none are asked.
        const QList<ApplicaionManagerBase*> managers = _services.managers ? *_services.managers : QList<ApplicaionManagerBase*>();
        _askingManagers = true;
        // The managers are given a check on _endingUnasked while their questions are open.
        const bool agreed = ApplicaionManagerBase::askAllForQuit(managers, [this] { return _endingUnasked; });
        _askingManagers = false;
        // The end without asking came while the questions were open: it finishes the close.
        if (_endingUnasked)
            return;
        if (!agreed) {
            // A refusal reopens the notice gate and clears the closing flag; the window stays.
            callOffClose();
            return;
        }
        shutDown();
    }
    event->accept();
}

void MainWindow::beginClose()
{
    _closing = true;
    _noticeGate->shut();
}

bool MainWindow::dialogLoopRunning() const
{
    // True when the current thread is in more nested event loops than when the window was built.
    return QThread::currentThread()->loopLevel() > _topLoopLevel;
}

bool MainWindow::closeCanGoOn() const
{
    return !ModalDialogs::anyOpen() && !dialogLoopRunning();
}

void MainWindow::closeAfterDialogs()
{
    // endWithoutAsking has taken over the close; the retries stop here.
    if (_endingUnasked) {
        _closeRounds = 0;
        return;
    }
    if (closeCanGoOn()) {
        _closeRounds = 0;
        // Re-enters closeEvent with the round count back at 0, so the managers are asked there.
        close();
        return;
    }
    // An ended dialog's caller is still on its way out, or asks something new: that ends too.
    if (_closeRounds++ >= MaxCloseRounds) {
        qCWarning(lcUi) << "The window stays open: its dialogs keep opening again";
        _closeRounds = 0;
        callOffClose();
        // Told on the screen too: the user sees why the window is still there.
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Close"),
            tr("The window stays open because a dialog keeps opening again. "
               "Close that dialog first, then close the window again."),
            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("closeGivenUpMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    if (ModalDialogs::anyOpen())
        ModalDialogs::endAllUnanswered();
    // Each retry waits CloseRetryMs and ends any dialog that opened in between.
    QTimer::singleShot(CloseRetryMs, this, &MainWindow::closeAfterDialogs);
}

void MainWindow::callOffClose()
{
    _closing = false;
    _noticeGate->open();
}

void MainWindow::endWithoutAsking()
{
    // Runs once: a second call, or a call after shutDown, does nothing.
    if (_shutDown || _endingUnasked)
        return;
    qCInfo(lcUi) << "The program ends without asking: its work is kept";
    _endingUnasked = true;
    beginClose();
    // New modal dialogs are refused before the open ones are ended, so none can take their place.
    ModalDialogs::refuseNew(this);
    ModalDialogs::endAllUnanswered();
    _endRounds = 0;
    finishEndingUnasked();
}

void MainWindow::finishEndingUnasked()
{
    // The ended dialogs' callers (the close's own questions among them) return first: they
    // may still hold what the managers end.
    if (dialogLoopRunning() && _endRounds++ < MaxCloseRounds) {
        if (ModalDialogs::anyOpen())
            ModalDialogs::endAllUnanswered();
        QTimer::singleShot(CloseRetryMs, this, &MainWindow::finishEndingUnasked);
        return;
    }
    const bool stuck = dialogLoopRunning();
    if (stuck)
        qCWarning(lcUi) << "A dialog did not end: the program ends from inside its event loop";
    shutDown();
    close();
    // Every event loop still running is told to end, the application's own with them.
    if (stuck)
        QCoreApplication::exit(0);
}

void MainWindow::shutDown()
{
    // Runs once; both close paths may reach it.
    if (_shutDown)
        return;
    _shutDown = true;
    const QList<ApplicaionManagerBase*> managers = _services.managers ? *_services.managers : QList<ApplicaionManagerBase*>();
    // The ending-unasked path uses quitAllUnasked instead of quitAll.
    if (_endingUnasked)
        ApplicaionManagerBase::quitAllUnasked(managers);
    else
        ApplicaionManagerBase::quitAll(managers);
    // What came during the close, the managers' last words among them, is in the log.
    _noticeGate->dropWaiting();
    // Cameras are released after the managers have quit and before the states are saved.
    clearAllCameras();
    // Toolbars whose state was never loaded keep the stored one.
    if (_annotationToolBar && !_toolBarStatesPending)
        _annotationToolBar->toolBarState()->save(_services.settings);
    if (_presenterToolBar && !_toolBarStatesPending)
        _presenterToolBar->toolBarState()->save(_services.settings);
    saveWindowState();
}

void MainWindow::saveWindowState()
{
    QSettings* settings = settingsStore();
    // Without a settings store nothing is saved.
    if (!settings)
        return;
    _userGeometry.save(settings, saveGeometry(), normalGeometry(), windowState());
    settings->beginGroup(SGroup::MainWindow);
    // Unless RefreshZoomRotateMirror is on, the stored rotation, zoom and mirror go back to 0, 1
    // and off for the next start.
    if (!settings->value(SKey::RefreshZoomRotateMirror, false).toBool()) {
        settings->setValue(SKey::Rotate, 0);
        settings->setValue(SKey::Zoom, 1);
        settings->setValue(SKey::Mirror, false);
    }
    settings->setValue(SKey::State, saveState(0));
    settings->endGroup();
    settings->sync();
    // A failed sync is only logged, with the file name and whether it was an access or a format
    // error.
    if (settings->status() != QSettings::NoError) {
        qCWarning(lcUi).noquote() << QStringLiteral("Saving the window state to %1 failed (%2)")
                                    .arg(settings->fileName())
                                    .arg(settings->status() == QSettings::AccessError ? QStringLiteral("access error")
                                                                                       : QStringLiteral("format error"));
    }
}

void MainWindow::on_recordStatusChange(const record::RecordStatus& status)
{
    switch (status.value()) {
    // A countdown blinks dashes in the time label until recording or a time arrives.
    case record::RecordStatus::Countdown:
        flickerRecordTimer(true);
        break;
    case record::RecordStatus::Recording:
        _ui->recordTimeLabel->setText(QStringLiteral("00:00:00"));
        stopRecordBlink();
        setRecordLabelsVisible(true);
        break;
    // Status 0, Stopped and StartFailed all hide the labels and end the blinking.
    case 0:
    case record::RecordStatus::Stopped:
    case record::RecordStatus::StartFailed:
        setRecordLabelsVisible(false);
        stopRecordBlink();
        break;
    default:
        break;
    }
}

void MainWindow::flickerRecordTimer(bool on)
{
    if (!on) {
        stopRecordBlink();
        return;
    }
    // Only one blink timer at a time; a second countdown keeps the running one.
    if (_recordBlinkTimer)
        return;
    _recordBlinkTimer = new QTimer(this);
    connect(_recordBlinkTimer, &QTimer::timeout, this, &MainWindow::on_recTimer);
    _ui->recordTimeLabel->setText(QStringLiteral("--:--:--"));
    setRecordLabelsVisible(true);
    _recordBlinkTimer->start(RecordBlinkIntervalMs);
}

void MainWindow::stopRecordBlink()
{
    if (!_recordBlinkTimer)
        return;
    _recordBlinkTimer->stop();
    // Disconnected before deleteLater, so a timeout already queued no longer reaches on_recTimer.
    _recordBlinkTimer->disconnect(this);
    _recordBlinkTimer->deleteLater();
    _recordBlinkTimer = nullptr;
}

void MainWindow::on_recTimer()
{
    // Alternates each interval: empty text becomes dashes, any text becomes empty.
    setRecordTime(_ui->recordTimeLabel->text().isEmpty() ? QStringLiteral("--:--:--") : QString());
}

void MainWindow::on_recordingTimeChange(const QTime& time)
{
    // A real time ends the blinking and shows, for example, 00:01:05.
    stopRecordBlink();
    setRecordTime(time.toString(QStringLiteral("hh:mm:ss")));
    setRecordLabelsVisible(true);
}

void MainWindow::setRecordTime(const QString& text)
{
    _ui->recordTimeLabel->setText(text);
    // The same text goes to the main toolbar, which shows it in full screen.
    _mainToolBar->recordingTimeChange(text);
}

void MainWindow::setRecordLabelsVisible(bool visible)
{
    _ui->recordStatusLabel->setVisible(visible);
    _ui->recordTimeLabel->setVisible(visible);
}

QSettings* MainWindow::settingsStore() const
{
    // Null when the services hold no settings.
    return _services.settings ? _services.settings->settings() : nullptr;
}
