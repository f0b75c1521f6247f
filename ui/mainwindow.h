#pragma once

#include "core/devicestatus.h"
#include "core/recordstatus.h"
#include "ui/userwindowgeometry.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QTime>
#include <QWheelEvent>

#include <memory>

class AnnotationToolsToolBar;
class Debounce;
class DeviceStatusQueue;
class MainToolBarWidget;
class NoticeGate;
class PresenterToolsToolBar;
class QLayout;
class QMessageBox;
class QSettings;
class QTimer;
class SceneViewport;
class X11CloseRequestFilter;

namespace nsVideoLM {
struct CameraCfg;
}

namespace Ui {
class MainWindow;
}

// The program's only top-level window: the live view with its masks, the side bar, the
// main toolbar and the share bar. It starts the cameras chosen in the settings, reports
// device problems, switches full screen and, when closed, asks every manager and saves its
// state.
class MainWindow : public QMainWindow, public WidgetHelper
{
    Q_OBJECT

public:
    static constexpr int CameraStartDelayMs = 50;
    static constexpr int DeferredStartDelayMs = 10;  // what's new, options without a camera
    static constexpr int RecordBlinkIntervalMs = 500;

    explicit MainWindow(const UiServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Tells the user, without waiting for an answer, that the settings file could not be read
    // and was kept as `aside`.
    void reportSettingsMovedAside(const QString& aside);

    // Exists as soon as the constructor returns.
    SceneViewport* sceneViewport() const;
    MainToolBarWidget* mainToolBar() const;
    QWidget* scenePlace() const;
    AnnotationToolsToolBar* annotationToolBar() const { return _annotationToolBar; }
    PresenterToolsToolBar* presenterToolBar() const { return _presenterToolBar; }
    DeviceStatusQueue* deviceStatusQueue() const { return _deviceStatus; }
    // What the program opens by itself passes here: it waits while the window closes.
    NoticeGate* noticeGate() const { return _noticeGate; }

    // The main toolbar takes the zoom; the live view calls this.
    void setCurrentZoom(double zoom);

    void presenterToolBarSetVisible(bool visible);
    void annotateToolBarSetVisible(bool visible);
    void effectsToolBarSetVisible(bool visible);

    // Releases the main and the picture-in-picture camera on the bus.
    void clearAllCameras();

    // The close protocol once the managers agreed: every manager quits, the cameras are
    // released and the toolbar and window states are saved. Runs once; the window then closes
    // without asking again.
    void shutDown();
    bool isShutDown() const { return _shutDown; }
    // A close was asked and has not been refused: nothing new opens over the window.
    bool isClosing() const { return _shutDown || _closing; }
    // The program ends without asking anybody (a termination signal while a close is under way,
    // the end of the desktop session): the open dialogs, the close's own questions among them,
    // end unanswered and nothing new opens; once their callers have returned, every manager
    // quits keeping its work and the window closes. Returns at once when a dialog's event loop
    // is on the stack, else once the window is closed.
    void endWithoutAsking();
    bool isEndingUnasked() const { return _endingUnasked; }
    // Whether a dialog's (or menu's) event loop is on the stack below the caller: its caller
    // still holds what a close would end, so the close cannot finish before it returns.
    bool dialogLoopRunning() const;

    // Where the window opens, given the saved geometry (empty, or as saveGeometry() made it)
    // and the free area of the screen it opens on (null: the screen it lands on): the saved
    // geometry when it fits there, at its saved place while that was on this screen and its
    // title bar is in sight, else moved fully onto it; else the form's size when that fits;
    // else maximised. A saved maximised or full-screen state comes back on any screen.
    void restoreWindowGeometry(const QByteArray& saved, const QRect& available = QRect());

    // What restoreWindowGeometry() decides. Positions and sizes are those of the window itself,
    // as geometry() gives them; the frame around it is taken to need `frame`.
    struct Placement
    {
        QPoint position;
        QSize size;
        bool maximized = false;
        // The saved geometry was a usable one, the user's own, whether or not it is used here.
        bool savedUsable = false;
        // The screen forced this on the window: the saved place or the form's size did not fit.
        bool forced = false;
    };
    // restored: the saved position and size of the window, null for none; savedOnThisScreen:
    // saved on a screen of this one's size, where a place partly off the screen was the user's.
    static Placement placeOnScreen(const QRect& restored, const QSize& formSize, const QRect& available,
                                   const QMargins& frame, bool savedOnThisScreen = false);
    // Room for the title bar and borders the window manager adds, which are not known before
    // the window is first shown.
    static const QMargins FrameAllowance;
    // A restored size below this is left over from a broken state, not a size to work in.
    static const QSize MinimumUsableSize;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void fullScreenModeChanged();

public slots:
    void on_MainWindow_customContextMenuRequested(QPoint pos);
    void setFullScreenMode(bool value);
    // Restarts the cameras from the settings.
    void startVideoDeviceCore();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void updateStatusLabel();
    void showWhatsNew();
    // Connected by name to the side bar.
    void on_snapshots_openFolder();
    void onGeometryUpdateFullScreen();
    void shareToolBarActiveChanged(bool isActive);

private:
    // Connected to the bus and to the blink timer (not slots, so that the connection by
    // name leaves them alone).
    void on_videoDeviceStatus(const QString& id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code,
        const QString& message);
    void on_mainCameraStarted(const QString& cameraId);
    void on_recordStatusChange(const record::RecordStatus& status);
    void on_recordingTimeChange(const QTime& time);
    void on_recTimer();
    // Wheel and pinch zoom on the live view.
    void on_sceneViewport_wheeled(const QWheelEvent& event);
    void on_sceneViewport_gestureZoom(QPointF point, double delta);

    void postSetupUi();
    void connectViewZoom();
    void initializeCameras();
    void startPipVideoDevice();
    void openOptions();
    void onDeviceFailed();
    void commitFullScreenMode(bool on);
    void commitSideBarVisible(bool visible);
    void showCurrentZoom(double value);
    void optionsChange();
    void createToolBars();
    void loadToolBarStates();
    void flickerRecordTimer(bool on);
    void stopRecordBlink();
    void setRecordLabelsVisible(bool visible);
    void setRecordTime(const QString& text);
    void saveWindowState();
    QSettings* settingsStore() const;
    // Whether the close can go on now: no dialog is open and none of their event loops is still
    // on the stack.
    bool closeCanGoOn() const;
    void closeAfterDialogs();
    void beginClose();
    // The close is given up, or refused by a manager: the window stays as it was.
    void callOffClose();
    void finishEndingUnasked();

    UiServices _services;
    std::unique_ptr<Ui::MainWindow> _ui;
    MainToolBarWidget* _mainToolBar = nullptr;  // in the form's last row
    AnnotationToolsToolBar* _annotationToolBar = nullptr;
    PresenterToolsToolBar* _presenterToolBar = nullptr;
    Debounce* _cameraStartDebounce;
    NoticeGate* _noticeGate;
    DeviceStatusQueue* _deviceStatus;
    QTimer* _recordBlinkTimer = nullptr;
    bool _wasMaximized = false;
    bool _annotationBarHiddenByShare = false;
    bool _presenterBarHiddenByShare = false;
    bool _firstShowDone = false;
    bool _toolBarStatesPending = false;  // created, waiting for the window to be on the screen
    bool _shutDown = false;
    bool _askingManagers = false;  // the close asks the managers; their questions may be open
    bool _closing = false;         // a close was asked and is under way
    bool _endingUnasked = false;   // see endWithoutAsking()
    // Rounds of waiting for the dialogs a close ended; 0: no close waits.
    int _closeRounds = 0;
    // Rounds of waiting for the dialogs an end without asking ended.
    int _endRounds = 0;
    static constexpr int MaxCloseRounds = 500;
    static constexpr int CloseRetryMs = 10;
    // The depth of event loops the window works in; deeper, a dialog's loop is on the stack.
    int _topLoopLevel = 0;
    QSize _formSize;  // the size the form gives the window
    UserWindowGeometry _userGeometry;
    // The message that the settings were moved aside, while it is shown.
    QPointer<QMessageBox> _settingsMessage;
    // The size the main camera was opened at; (-1, -1) until it has opened.
    QSize _openedCameraSize{-1, -1};
    QList<QPair<QLayout*, QMargins>> _savedMargins;
    std::unique_ptr<nsVideoLM::CameraCfg> _pipCamera;
    std::unique_ptr<X11CloseRequestFilter> _closeRequestFilter;
};
