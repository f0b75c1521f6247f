#pragma once

#include "core/orthogonalrotation.h"
#include "ui/toolbarwidgetbase.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QPointF>
#include <QPointer>

class FolderBrowser;
class QAbstractButton;
class QMenu;
class QSettings;
class RecordFlyout;
class ScreencastOMatic;
class SnapshotFlyout;

namespace Ui {
class MainToolBarWidget;
}

// The bar along the bottom of the main window: record, snapshot, snap sets, paste, time
// stamp, rotate, mirror, picture-in-picture, zoom, full screen, view, screen recorder,
// options and side bar, the status column and the recording indicator. In full screen it
// becomes a translucent movable tool window at the bottom of the screen that can collapse to
// one button.
class MainToolBarWidget : public ToolBarWidgetBase, public WidgetHelper
{
    Q_OBJECT

public:
    static const double MainToolbarFullscreenOpacity;
    static const int MainToolbarFullscreenCornerRadius;

    // What invalidateDisplay() has to bring up to date.
    enum DisplayBit : int {
        RotationChanged = 0x01,
        TimeStampChanged = 0x02,
        RecordingChanged = 0x04,
        FullScreenChanged = 0x08,
        CollapsedChanged = 0x10,
    };

    explicit MainToolBarWidget(QWidget* parent = nullptr);
    ~MainToolBarWidget() override;

    // The settings, the bus and the managers the buttons work with.
    void setServices(const UiServices& services);
    // The live view whose centre a zoom without an anchor keeps in place.
    void setLiveView(QWidget* view);

    void setFullScreenMode(bool on);
    bool isFullScreenMode() const { return m_fullScreen; }
    void setCollapseMainToolBar(bool on);
    bool isCollapsed() const { return m_collapsed; }
    void setRecordStatus(bool on);
    bool isRecording() const { return m_recording; }
    void setSceneRotation(const OrthogonalRotation& rotation);
    OrthogonalRotation sceneRotation() const { return m_rotation; }
    void setSceneMirror(bool on);
    bool sceneMirror() const { return m_mirror; }
    void setSideBarVisible(bool on);

    void setZoomValue(double zoom, const QPointF& anchor);
    void setZoomDelta(double steps, const QPointF& anchor);
    double zoomValue() const;

    void recordingTimeChange(const QString& text);

    // The options button (clicking it opens the options) and the picture-in-picture button.
    QAbstractButton* actionMainOptions() const;
    QAbstractButton* actionPip() const;
    // Lights the picture-in-picture button exactly when the inset is switched on in the
    // settings; run whenever something may have changed that setting.
    void showPipState();

    void displayFolderBrowser();
    void hideFolderBrowser();

    // Marks bits for invalidateDisplay().
    void markDisplay(int bits) { m_pendingDisplay |= bits; }
    void invalidateDisplay();

public slots:
    void updateStatusLabel();
    // The size the main camera was opened at, shown in place of the stored one.
    void setOpenedCameraSize(const QSize& size);

signals:
    void commitFullScreen(bool value);
    void commitSideBarVisible(bool value);
    void showCurrentZoom(double value);
    void contextMenuRequested(const QPoint& pos);
    void optionsChange();

private slots:
    void on_recordButton_clicked();
    void on_snapshotButton_clicked();
    void on_snapsetsButton_clicked();
    void on_pasteButton_clicked();
    void on_timestampButton_clicked();
    void on_rotateButton_clicked();
    void on_mirrorButton_clicked(bool checked);
    void on_picture_in_PictureButton_clicked();
    void on_zoomOutButton_clicked();
    void on_zoomInButton_clicked();
    void on_fullScreenButton_clicked();
    void on_mtbViewButton_clicked();
    void on_screencast_O_MaticButton_clicked();
    void on_optionsButton_clicked(bool checked);
    void on_sideBarButton_clicked(bool checked);
    void on_toolbarsButton_clicked();
    void on_collapseToolbarButton_clicked();
    void zoomLabelChange();

protected:
    // Watches the snapshot button: a move out of it while it is held drags the picture out.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postSetupUi();
    QSettings* settingsStore() const;
    void commitFullScreenMode();
    void on_startRecord();
    void on_stopRecord();
    void on_snapshotManagerIsActiveChanged();
    void on_zoomChanged();
    void on_recordFlyoutHide();
    void on_folderBrowserFinished(int result);
    void applyDisplay(int bits);

    Ui::MainToolBarWidget* ui;
    RecordFlyout* m_recordFlyout;
    SnapshotFlyout* m_snapshotFlyout;
    QMenu* m_snapshotMenu;  // no Qt parent: a popup of its own
    int m_pendingDisplay = 0;
    UiServices m_services;
    QPointer<QWidget> m_liveView;
    FolderBrowser* m_folderBrowser = nullptr;
    bool m_mirror = false;
    OrthogonalRotation m_rotation = 0;
    // (-1, -1) until the main camera has opened.
    QSize m_openedCameraSize{-1, -1};
    ScreencastOMatic* m_screencastOMatic;
    bool m_recording = false;
    bool m_fullScreen = false;
    bool m_collapsed = false;
    bool m_displayGuard = false;
    // From a press on the snapshot button to its release or the start of a drag-out; moving
    // back in and out again starts no second drag.
    bool m_snapshotHeld = false;
};
