/*
 * Builds the main toolbar: capture, zoom, rotate, mirror, time stamp, picture-in-picture,
 * full-screen and collapse buttons, plus status lines for the video size and snapshot format. Four
 * state fields drive what is shown: m_fullScreen, m_collapsed, m_recording and m_rotation. Setters
 * change a field, mark a display bit and call invalidateDisplay, which repeats applyDisplay until
 * no bits are left. In full screen the widget becomes a movable, translucent floating window at
 * the bottom centre of the screen. Most actions are sent to the engine client from the bus and
 * saved in settings; either may be missing, and setServices supplies them after construction.
 */
#include "ui/maintoolbarwidget.h"

#include "ui_maintoolbarwidget.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/objectposition.h"
#include "core/settingskeys.h"
#include "core/timestampproperties.h"
#include "recording/recordmanager.h"
#include "snapshots/imageformat.h"
#include "snapshots/snapshotmanager.h"
#include "ui/folderbrowser.h"
#include "ui/mainwindow.h"
#include "ui/mediabrowserwidget.h"
#include "ui/recordflyout.h"
#include "ui/screencastomatic.h"
#include "ui/snapshotflyout.h"
#include "view/sceneviewport.h"
#include "view/viewout.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

// Applied by commitFullScreenMode when the bar floats in full screen.
const double MainToolBarWidget::MainToolbarFullscreenOpacity = 0.75;
const int MainToolBarWidget::MainToolbarFullscreenCornerRadius = 10;

namespace {

QString zoomText(double zoom)
{
    // One decimal in bold rich text; for example 2.345 shows as "Zoom: <b>2.3</b>".
    return MainToolBarWidget::tr("Zoom: <b>%1</b>").arg(zoom, 0, 'f', 1);
}

}  // namespace

MainToolBarWidget::MainToolBarWidget(QWidget* parent)
    : ToolBarWidgetBase(parent)
    , WidgetHelper(this)
    , ui(new Ui::MainToolBarWidget)
    , m_recordFlyout(new RecordFlyout(this))
    , m_snapshotFlyout(new SnapshotFlyout(this))
    , m_snapshotMenu(new QMenu)
    , m_screencastOMatic(new ScreencastOMatic(this))
{
    ui->setupUi(this);
    // In a narrow window the status lines give up their room to the recording indicator, so
    // starting a recording does not widen the window.
    ui->statusWidget->setMinimumWidth(1);
    applyThemeStyle();
    postSetupUi();
    // FullScreenChanged is not marked, so the first pass lays out the embedded form without
    // calling commitFullScreenMode.
    markDisplay(RotationChanged | TimeStampChanged | RecordingChanged | CollapsedChanged);
    invalidateDisplay();
    // The toolbars button starts hidden; its click handler stays connected.
    ui->toolbarsButton->hide();
}

MainToolBarWidget::~MainToolBarWidget()
{
    delete m_snapshotMenu;
    delete ui;
}

void MainToolBarWidget::postSetupUi()
{
    auto* recordAction = new QWidgetAction(this);
    // Each flyout lives inside a menu through a QWidgetAction, so it opens and closes like a popup
    // menu.
    recordAction->setDefaultWidget(m_recordFlyout);
    ui->recordResolutionContextMenu->addAction(recordAction);
    ui->recordResolutionContextMenu->setWindowFlags(ui->recordResolutionContextMenu->windowFlags() | Qt::FramelessWindowHint);

    auto* snapshotAction = new QWidgetAction(this);
    snapshotAction->setDefaultWidget(m_snapshotFlyout);
    m_snapshotMenu->addAction(snapshotAction);
    m_snapshotMenu->setWindowFlags(m_snapshotMenu->windowFlags() | Qt::FramelessWindowHint);
    m_snapshotMenu->setStyleSheet(QStringLiteral("background-color: #212C3B;"));
    // The filter below watches presses and moves on this button to start a drag.
    ui->snapshotButton->installEventFilter(this);

    // The record flyout reloads its data each time its menu opens, and its close signal closes the
    // menu.
    connect(ui->recordResolutionContextMenu, &QMenu::aboutToShow, m_recordFlyout, &RecordFlyout::showData);
    connect(m_recordFlyout, &RecordFlyout::close, this, &MainToolBarWidget::on_recordFlyoutHide);
    ui->zoomControlWidget->setObjectName(QStringLiteral("zoomControl"));
    ui->zoomControlWidget->setupZoom(0.5, 16, 24);
    connect(ui->zoomControlWidget, &ZoomControlWidget::valueChanged, this, &MainToolBarWidget::on_zoomChanged);
    // Emitted after a short delay because signals sent from the constructor would reach no
    // receiver yet.
    QTimer::singleShot(10, this, &MainToolBarWidget::zoomLabelChange);

    ui->zoomLabel->setText(zoomText(zoomValue()));
    updateStatusLabel();
}

void MainToolBarWidget::setFullScreenMode(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    markDisplay(FullScreenChanged);
    // Leaving or entering full screen always ends collapsed mode.
    ui->collapseToolbarButton->setChecked(false);
    if (m_collapsed) {
        m_collapsed = false;
        markDisplay(CollapsedChanged);
        // This pass handles both marked bits together. The call below then runs once with no bits,
        // which only refreshes the recording indicator.
        invalidateDisplay();
    }
    invalidateDisplay();

    QEvent leave(QEvent::Leave);
    // A synthetic Leave drops the hover look the button kept from the click before its icon
    // changes.
    QApplication::sendEvent(ui->fullScreenButton, &leave);
    if (m_fullScreen) {
        ui->fullScreenButton->setToolTip(tr("Exit FullScreen"));
        ui->fullScreenButton->setIcon(QIcon(QStringLiteral(":/themeMetro/icons/exitFullScreen.icon-pack")));
    } else {
        ui->fullScreenButton->setToolTip(tr("FullScreen"));
        ui->fullScreenButton->setIcon(QIcon(QStringLiteral(":/themeMetro/icons/fullScreen.icon-pack")));
    }
}

void MainToolBarWidget::setCollapseMainToolBar(bool on)
{
    if (on == m_collapsed)
        return;
    m_collapsed = on;
    markDisplay(CollapsedChanged);
    invalidateDisplay();
}

void MainToolBarWidget::setRecordStatus(bool on)
{
    if (on == m_recording)
        return;
    m_recording = on;
    markDisplay(RecordingChanged);
    // Picture-in-picture cannot be toggled while recording.
    ui->picture_in_PictureButton->setEnabled(!on);
    invalidateDisplay();
}

void MainToolBarWidget::on_startRecord()
{
    setRecordStatus(true);
}

void MainToolBarWidget::on_stopRecord()
{
    setRecordStatus(false);
}

void MainToolBarWidget::setSceneRotation(const OrthogonalRotation& rotation)
{
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    markDisplay(RotationChanged);
    invalidateDisplay();
    if (EngineClient* client = m_services.bus.engineClient)
        emit client->setSceneRotation(m_rotation);
    // The rotation is stored as its integer value, the same value applyDisplay uses to pick the
    // button's name.
    writeSetting(settingsStore(), SGroup::MainWindow, SKey::Rotate, int(m_rotation));
}

void MainToolBarWidget::setSceneMirror(bool on)
{
    if (on == m_mirror)
        return;
    m_mirror = on;
    // setChecked emits no clicked signal, so on_mirrorButton_clicked is not re-entered.
    ui->mirrorButton->setChecked(on);
    if (EngineClient* client = m_services.bus.engineClient)
        emit client->setMirrorScene(on);
    writeSetting(settingsStore(), SGroup::MainWindow, SKey::Mirror, on);
}

// There is no equality check here: each call emits and writes, even when nothing changes.
void MainToolBarWidget::setSideBarVisible(bool on)
{
    ui->sideBarButton->setChecked(on);
    emit commitSideBarVisible(on);
    writeSetting(settingsStore(), SGroup::MainWindow, SKey::HasSideBar, on);
}

void MainToolBarWidget::setZoomValue(double zoom, const QPointF& anchor)
{
    // The engine and settings learn the zoom only through the control's valueChanged signal,
    // handled in on_zoomChanged.
    ui->zoomControlWidget->setValue(zoom, anchor);
}

void MainToolBarWidget::setZoomDelta(double steps, const QPointF& anchor)
{
    ui->zoomControlWidget->zoom(steps, anchor);
}

double MainToolBarWidget::zoomValue() const
{
    return ui->zoomControlWidget->value();
}

void MainToolBarWidget::recordingTimeChange(const QString& text)
{
    ui->recordTimeLabel->setText(text);
}

QAbstractButton* MainToolBarWidget::actionMainOptions() const
{
    return ui->optionsButton;
}

QAbstractButton* MainToolBarWidget::actionPip() const
{
    return ui->picture_in_PictureButton;
}

void MainToolBarWidget::showPipState()
{
    ui->picture_in_PictureButton->setChecked(readSetting(settingsStore(), SGroup::PiP, SKey::Enabled).toBool());
}

void MainToolBarWidget::displayFolderBrowser()
{
    // The browser is created on first use, under the main window, and receives services and
    // settings before it is shown.
    if (!m_folderBrowser) {
        m_folderBrowser = new FolderBrowser(mainWindow());
        MediaBrowserWidget* browser = m_folderBrowser->mediaBrowser();
        browser->setServices(m_services);
        browser->loadSettings();
        browser->setMediaLibrary(m_services.mediaLibrary);
        connect(m_folderBrowser, &QDialog::finished, this, &MainToolBarWidget::on_folderBrowserFinished);
    }
    ui->mtbViewButton->setChecked(true);
    m_folderBrowser->show();
}

void MainToolBarWidget::hideFolderBrowser()
{
    // accept() ends the dialog and emits finished, which on_folderBrowserFinished handles; the
    // close button ends it the same way.
    if (m_folderBrowser)
        m_folderBrowser->accept();
}

void MainToolBarWidget::on_folderBrowserFinished(int)
{
    if (m_folderBrowser) {
        // The dialog is still inside its own finished signal, so it is deleted later, not now.
        m_folderBrowser->deleteLater();
        m_folderBrowser = nullptr;
    }
    ui->mtbViewButton->setChecked(false);
}

void MainToolBarWidget::invalidateDisplay()
{
    // A call made during a pass returns at once; its marked bits are picked up by the loop.
    if (m_displayGuard)
        return;
    m_displayGuard = true;
    // Bits marked by the slots that a pass reaches (full-screen commit, window state) are
    // handled by another pass instead of being dropped.
    do {
        // For example, a FullScreenChanged pass emits commitFullScreen. If a receiver then
        // collapses the bar, CollapsedChanged is marked during the pass and handled by a second
        // one.
        const int bits = m_pendingDisplay;
        m_pendingDisplay = 0;
        applyDisplay(bits);
    } while (m_pendingDisplay != 0);
    m_displayGuard = false;
}

void MainToolBarWidget::applyDisplay(int bits)
{
    // Buttons are hidden only when the bar is both in full screen and collapsed.
    const bool showAll = !(m_fullScreen && m_collapsed);
    const bool formChanged = bits & (FullScreenChanged | CollapsedChanged);

    if (formChanged) {
        // The layout is disabled while many widgets change visibility, so it settles once when it
        // is re-enabled.
        layout()->setEnabled(false);
        ui->separator1Widget->setVisible(showAll);
        ui->separator2Widget->setVisible(showAll);
        // The third separator sits by the recording indicator: in full screen it stays visible
        // while recording, even when collapsed.
        ui->separator3Widget->setVisible(m_fullScreen && (showAll || m_recording));
        for (QWidget* widget : {static_cast<QWidget*>(ui->optionsButton), static_cast<QWidget*>(ui->fullScreenButton),
                 static_cast<QWidget*>(ui->timestampButton), static_cast<QWidget*>(ui->picture_in_PictureButton),
                 static_cast<QWidget*>(ui->snapshotButton), static_cast<QWidget*>(ui->snapsetsButton),
                 static_cast<QWidget*>(ui->screencast_O_MaticButton), static_cast<QWidget*>(ui->zoomControlWidget),
                 static_cast<QWidget*>(ui->zoomInButton), static_cast<QWidget*>(ui->zoomOutButton),
                 static_cast<QWidget*>(ui->rotateButton), static_cast<QWidget*>(ui->mirrorButton),
                 static_cast<QWidget*>(ui->recordButton), static_cast<QWidget*>(ui->pasteButton)})
            widget->setVisible(showAll);
        ui->mtbViewButton->setVisible(showAll && m_fullScreen);
        ui->sideBarButton->setVisible(showAll && !m_fullScreen);
        ui->statusWidget->setVisible(showAll && !m_fullScreen);
        ui->expandetTools->setVisible(showAll);
        layout()->setEnabled(true);
    }

    if (bits & (RecordingChanged | FullScreenChanged | CollapsedChanged)) {
        // The button's look follows its object name, which updateActionWidget then applies.
        ui->recordButton->setObjectName(m_recording ? QStringLiteral("stopRecordButton") : QStringLiteral("startRecordButton"));
        updateActionWidget(ui->recordButton);
    }

    // This runs on every pass, whatever bits are set.
    ui->recordWidget->setVisible(m_recording);

    if (bits & (RotationChanged | FullScreenChanged | CollapsedChanged)) {
        static const char* const names[] = {"actionMainRotate0", "actionMainRotate90", "actionMainRotate180"};
        const int rotation = m_rotation;
        ui->rotateButton->setObjectName(QString::fromLatin1(
            rotation >= 0 && rotation < 3 ? names[rotation] : "actionMainRotate270"));
        updateActionWidget(ui->rotateButton);
    }

    if (bits & (TimeStampChanged | FullScreenChanged | CollapsedChanged)) {
        const int state = readSetting(settingsStore(), SGroup::TimeStamp, SKey::State).toInt();
        static const char* const names[] = {"timestampWhite", "timestampBlack"};
        // Stored state 0 is white, 1 is black, and anything else, 2 included, shows as off.
        ui->timestampButton->setObjectName(QString::fromLatin1(state == 0 || state == 1 ? names[state] : "timestampOff"));
        updateActionWidget(ui->timestampButton);
    }

    if (formChanged) {
        const QMargins margins = contentsMargins() + layout()->contentsMargins();
        // For example, margins of 20 on each side, a 24 px button and a 90 px recording indicator
        // give 154 px while recording and 64 px otherwise.
        const int width = margins.left() + ui->collapseToolbarButton->width() + margins.right()
            + (m_recording ? ui->recordWidget->width() : 0);
        ui->collapseToolbarButton->setProperty("ActualSize", QSize(width, height()));
        ui->collapseToolbarButton->setVisible(m_fullScreen);
    }

    if (bits & FullScreenChanged) {
        // The full-screen change takes precedence; the recording-only branch below runs only when
        // the form did not switch.
        commitFullScreenMode();
    } else if (bits & RecordingChanged) {
        if (m_fullScreen)
            adjustSize();
        ui->expandetTools->setProperty("realSize", geometry());
        layout()->update();
    }
}

void MainToolBarWidget::commitFullScreenMode()
{
    // Receivers hear about the change before the window is rebuilt.
    emit commitFullScreen(m_fullScreen);
    if (m_fullScreen) {
        // Changing window flags hides the widget, which is why show() follows in both branches.
        setWindowFlags(floatingWindowFlags());
        setContentsMargins(15, 5, 15, 5);
        setMovable(true);
        setWindowOpacity(MainToolbarFullscreenOpacity);
        setCornerRadius(MainToolbarFullscreenCornerRadius);
        QScreen* screen = mainWindow() ? mainWindow()->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        adjustSize();
        // For example, a 1280 px available width and a 1400 px bar give w = 1270.
        const int w = qMin(width(), available.width() - 10);
        if (w < minimumWidth()) {
            // A screen narrower than the bar cuts off its right end rather than pushing the
            // bar off the screen.
            layout()->setSizeConstraint(QLayout::SetNoConstraint);
            setMinimumSize(0, 0);
        }
        // With available left 0, width 1920 and w 900, x is 510; the bar's bottom edge meets the
        // available area's bottom.
        const int x = available.left() + (available.width() - w) / 2;
        const int y = available.top() + available.height() - height();
        setGeometry(x, y, w, height());
        show();
        ui->expandetTools->setProperty("realSize", geometry());
    } else {
        // Without flags the bar is embedded again, with constraints, margins, corners and opacity
        // reset.
        setWindowFlags(Qt::WindowFlags());
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setContentsMargins(0, 0, 0, 0);
        setMovable(false);
        setCornerRadius(0);
        setWindowOpacity(1.0);
        show();
    }
    layout()->update();
}

void MainToolBarWidget::on_collapseToolbarButton_clicked()
{
    const bool checked = ui->collapseToolbarButton->isChecked();
    // The button's checked state comes first; the state field follows it only when they differ.
    if (checked != m_collapsed) {
        m_collapsed = checked;
        markDisplay(CollapsedChanged);
        invalidateDisplay();
    }
    if (checked) {
        ui->collapseToolbarButton->setToolTip(tr("Show Buttons"));
        ui->collapseToolbarButton->setIcon(QIcon(QStringLiteral(":/themeMetro/icons/show.icon-pack")));
        adjustSize();
        // The separator and spacing next to the recording indicator are not in the stored
        // size; never cut into what stays visible.
        resize(ui->collapseToolbarButton->property("ActualSize").toSize().expandedTo(minimumSizeHint()));
    } else {
        ui->collapseToolbarButton->setToolTip(tr("Hide Buttons"));
        ui->collapseToolbarButton->setIcon(QIcon(QStringLiteral(":/themeMetro/icons/hide.icon-pack")));
        // The size stored by the last full-screen or recording pass.
        resize(ui->expandetTools->property("realSize").toRect().size());
    }
}

void MainToolBarWidget::setOpenedCameraSize(const QSize& size)
{
    m_openedCameraSize = size;
    updateStatusLabel();
}

void MainToolBarWidget::updateStatusLabel()
{
    // What the camera delivers; the stored size may be one it does not offer.
    const QSize resolution = m_openedCameraSize;
    // Zero or negative dimensions, as in the default empty size, show "None".
    if (resolution.width() <= 0 || resolution.height() <= 0)
        ui->cameraResolutionLabel->setText(tr("Video: <b>None</b>"));
    else
        ui->cameraResolutionLabel->setText(tr("Video: <b>%1x%2</b>").arg(resolution.width()).arg(resolution.height()));

    const ImageFormat format = imageFormatFromVariant(readSetting(settingsStore(), SGroup::Snapshots, SKey::ImageFormat),
        ImageFormat::defaultFor(SGroup::Snapshots));
    // arg() fills the lowest-numbered marker, here %3, with the format name.
    ui->snapshotsFormatLabel->setText(tr("Snapshots: <b>%3</b>").arg(format.name()));
}

void MainToolBarWidget::on_snapshotManagerIsActiveChanged()
{
    // A missing snapshot manager counts as inactive, so the buttons stay enabled.
    const bool active = m_services.snapshotManager && m_services.snapshotManager->isActive();
    for (QWidget* button : {static_cast<QWidget*>(ui->recordButton), static_cast<QWidget*>(ui->pasteButton),
             static_cast<QWidget*>(ui->snapsetsButton), static_cast<QWidget*>(ui->snapshotButton),
             static_cast<QWidget*>(ui->optionsButton), static_cast<QWidget*>(ui->picture_in_PictureButton),
             static_cast<QWidget*>(ui->fullScreenButton), static_cast<QWidget*>(ui->screencast_O_MaticButton)})
        button->setEnabled(!active);
    // A running snapshot also closes its menu, so no new snapshot can start from it.
    if (active)
        m_snapshotMenu->close();
}

void MainToolBarWidget::on_zoomChanged()
{
    const double zoom = zoomValue();
    emit showCurrentZoom(zoom);
    ui->zoomLabel->setText(zoomText(zoom));
    QPointF anchor = ui->zoomControlWidget->anchorPoint();
    // A zero anchor means the zoom did not come from a pointer position; the live view's centre is
    // used instead, for example (400, 300) for an 800×600 view. Without a live view it stays (0,
    // 0).
    if (anchor.isNull()) {
        if (m_liveView)
            anchor = QPointF(m_liveView->width() / 2.0, m_liveView->height() / 2.0);
    }
    if (EngineClient* client = m_services.bus.engineClient)
        emit client->setZoom(zoom, anchor);
    writeSetting(settingsStore(), SGroup::MainWindow, SKey::Zoom, zoom);
}

void MainToolBarWidget::zoomLabelChange()
{
    // Run once by the timer set in postSetupUi.
    emit showCurrentZoom(zoomValue());
}

void MainToolBarWidget::on_recordFlyoutHide()
{
    ui->recordResolutionContextMenu->close();
}

void MainToolBarWidget::on_recordButton_clicked()
{
    RecordManager* recorder = m_services.recordManager;
    // Without a record manager the button does nothing.
    if (!recorder)
        return;
    if (m_recording) {
        recorder->stopRecord();
        return;
    }
    if (readSetting(settingsStore(), SGroup::Recording, SKey::ShowFlyout).toBool()) {
        // The resolution menu only opens while the application has an active window.
        if (!QApplication::activeWindow())
            return;
        const QPoint centre(qRound(ui->recordButton->width() / 2.0), qRound(ui->recordButton->height() / 2.0));
        // exec() blocks until the menu closes.
        ui->recordResolutionContextMenu->exec(ui->recordButton->mapToGlobal(centre));
    } else {
        recorder->startRecord();
    }
}

// The menu opens on the click, not on the press: a press that leaves the held button drags
// the picture out instead, and a click never ends outside the button.
void MainToolBarWidget::on_snapshotButton_clicked()
{
    QToolButton* button = ui->snapshotButton;
    const QSize menuSize = m_snapshotMenu->sizeHint();
    // The menu goes above the button. If its top would be above the screen's available area, it
    // goes below instead; for example, a button at y 30 with a 200 px menu gives -170, so the menu
    // opens below.
    QPoint at = button->mapToGlobal(QPoint(0, -menuSize.height()));
    const QScreen* screen = button->screen();
    if (screen && at.y() < screen->availableGeometry().top())
        at = button->mapToGlobal(QPoint(0, button->height()));
    m_snapshotMenu->popup(at);
}

bool MainToolBarWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only the snapshot button is tracked; other objects go to the base filter.
    if (watched != ui->snapshotButton)
        return ToolBarWidgetBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_snapshotHeld = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease:
        m_snapshotHeld = false;
        break;
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!m_snapshotHeld)
            break;
        if (!move->buttons().testFlag(Qt::LeftButton)) {
            // The release went elsewhere (a popup took it): the gesture is over.
            m_snapshotHeld = false;
            break;
        }
        QToolButton* button = ui->snapshotButton;
        const QRect globalRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // While the pointer stays on the button, the press may still become a click.
        if (globalRect.contains(move->globalPos()))
            break;
        m_snapshotHeld = false;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        // The drag starts only when the live view is a SceneViewport.
        if (auto* view = qobject_cast<SceneViewport*>(m_liveView.data()))
            view->beginToDrag();
        break;
    }
    default:
        break;
    }
    // The button still receives every event, so clicks open the menu as usual.
    return false;
}

void MainToolBarWidget::on_snapsetsButton_clicked()
{
    if (SnapshotManager* snapshots = m_services.snapshotManager)
        snapshots->takeSnapSet();
}

void MainToolBarWidget::on_pasteButton_clicked()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    EngineClient* client = m_services.bus.engineClient;
    if (data && client)
        emit client->addObject(*data, ObjectPosition::ViewCenter, QRectF());
}

void MainToolBarWidget::on_timestampButton_clicked()
{
    const qint64 state = readSetting(settingsStore(), SGroup::TimeStamp, SKey::State).toInt();
    // Cycles 0 → 1 → 2 → 0. The extra +3 keeps the result in 0..2 for negative stored values; for
    // example, -5 gives -4 % 3 = -1, then (-1 + 3) % 3 = 2.
    const int next = int(((state + 1) % 3 + 3) % 3);
    writeSetting(settingsStore(), SGroup::TimeStamp, SKey::State, next);
    if (EngineClient* client = m_services.bus.engineClient)
        emit client->enableTimeStamp(TimeStampProperties::ShowMode(next));
    markDisplay(TimeStampChanged);
    invalidateDisplay();
}

void MainToolBarWidget::on_rotateButton_clicked()
{
    // 3 wraps to 0.
    setSceneRotation((int(m_rotation) + 1) % 4);
}

void MainToolBarWidget::on_mirrorButton_clicked(bool checked)
{
    setSceneMirror(checked);
}

void MainToolBarWidget::on_picture_in_PictureButton_clicked()
{
    // Without settings nothing is flipped, and the button is reset to whatever showPipState reads.
    if (settingsStore())
        writeSetting(settingsStore(), SGroup::PiP, SKey::Enabled, !readSetting(settingsStore(), SGroup::PiP, SKey::Enabled).toBool());
    // The click toggled the button already; it shows the setting, not the click.
    showPipState();
    emit optionsChange();
    updateStatusLabel();
}

void MainToolBarWidget::on_zoomOutButton_clicked()
{
    ui->zoomControlWidget->zoom(-1, QPointF());
}

void MainToolBarWidget::on_zoomInButton_clicked()
{
    ui->zoomControlWidget->zoom(1, QPointF());
}

void MainToolBarWidget::on_fullScreenButton_clicked()
{
    setFullScreenMode(!m_fullScreen);
    // The local mode is switched first; the engine is then told the new value.
    if (EngineClient* client = m_services.bus.engineClient)
        emit client->setFullScreenMode(m_fullScreen);
}

void MainToolBarWidget::on_mtbViewButton_clicked()
{
    if (ui->mtbViewButton->isChecked())
        displayFolderBrowser();
    else
        hideFolderBrowser();
}

void MainToolBarWidget::on_screencast_O_MaticButton_clicked()
{
    // A Shift-click opens the about dialog instead of running the tool.
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        m_screencastOMatic->showAboutDialog();
    else
        m_screencastOMatic->run();
}

void MainToolBarWidget::on_sideBarButton_clicked(bool checked)
{
    setSideBarVisible(checked);
}

void MainToolBarWidget::on_toolbarsButton_clicked()
{
    QPoint point = ui->toolbarsButton->mapToGlobal(ui->toolbarsButton->rect().center());
    if (mainWindow())
        point = mainWindow()->mapFromParent(point);
    emit contextMenuRequested(point);
}

void MainToolBarWidget::on_optionsButton_clicked(bool checked)
{
    Q_UNUSED(checked)
    // Window-modal and without a nested event loop; the button stays off while it is open.
    // Without a dialog to show the button stays usable.
    if (!m_services.createOptionsDialog)
        return;
    QWidget* parent = mainWindow() ? mainWindow() : window();
    // The dialog's parent is the main window, or this widget's window when there is no main
    // window.
    QDialog* dialog = m_services.createOptionsDialog(parent);
    if (!dialog)
        return;
    QAbstractButton* button = ui->optionsButton;
    button->setEnabled(false);
    // The dialog is freed when it closes. The lambda re-enables the button and refreshes the
    // picture-in-picture check whatever the result; only an accepted dialog notifies and updates
    // the status.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, button](int result) {
        button->setEnabled(true);
        showPipState();
        if (result == QDialog::Accepted) {
            emit optionsChange();
            updateStatusLabel();
        }
    });
    dialog->open();
}

void MainToolBarWidget::setServices(const UiServices& services)
{
    // Connections to the previous managers are removed first, so a second call does not connect
    // the slots twice.
    if (m_services.recordManager)
        disconnect(m_services.recordManager, nullptr, this, nullptr);
    if (m_services.snapshotManager)
        disconnect(m_services.snapshotManager, nullptr, this, nullptr);
    m_services = services;
    // The flyouts get the new managers even when these are null.
    m_snapshotFlyout->setManagers(services.snapshotManager, services.recordManager);
    m_recordFlyout->setServices(services.recordManager, services.settings ? services.settings->settings() : nullptr);
    if (RecordManager* recorder = services.recordManager) {
        connect(recorder, &RecordManager::recordingStarted, this, &MainToolBarWidget::on_startRecord);
        connect(recorder, &RecordManager::recordingStoped, this, &MainToolBarWidget::on_stopRecord);
    }
    if (SnapshotManager* snapshots = services.snapshotManager)
        connect(snapshots, &SnapshotManager::isActiveChanged, this, &MainToolBarWidget::on_snapshotManagerIsActiveChanged);
    // What the buttons show comes from the settings, which were not there before.
    markDisplay(RotationChanged | TimeStampChanged | RecordingChanged | CollapsedChanged);
    invalidateDisplay();
    updateStatusLabel();
    showPipState();
}

void MainToolBarWidget::setLiveView(QWidget* view)
{
    // Used for the zoom anchor and for starting a drag from the snapshot button.
    m_liveView = view;
}

QSettings* MainToolBarWidget::settingsStore() const
{
    // Null when there is no settings service; every read and write goes through this.
    return m_services.settings ? m_services.settings->settings() : nullptr;
}
