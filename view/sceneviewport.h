#pragma once

#include "core/annotationtextproperties.h"
#include "core/snapshotproperties.h"
#include "view/editobjectoptions.h"
#include "view/presentercontrol.h"
#include "view/uiservices.h"
#include "view/viewout.h"
#include "view/widgethelper.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <unordered_map>
#include <vector>

class DragOutFolder;
class QDrag;
class EditObjectToolBar;
class EditPresenterToolBar;
class EngineInterface;
class GuiInterface;
class QGestureEvent;
class QMimeData;
class QTouchEvent;
class StrokeInputBase;

// The interactive live view: a ViewOut that follows the tool choices on the bus, turns
// mouse, wheel and keys into scene input, pans and engine commands, shows the object and
// presenter toolbars over the picture, confirms deletes and hands copies to the clipboard.
// Main thread only.
class SceneViewport : public ViewOut, public WidgetHelper
{
    Q_OBJECT

public:
    // The kind of annotation tool chosen on the bus; it decides whether a left press pans.
    enum Tool { NoTool = 0, PenTool = 1, DrawTool = 2, SelectTool = 3 };
    Q_ENUM(Tool)

    explicit SceneViewport(QWidget* parent = nullptr);
    ~SceneViewport() override;

    // The bus, settings and managers the view follows; set once, before it is shown.
    void setServices(const UiServices& services);

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    void setEnabledStrokeInput(bool on);
    bool isStrokeInputEnabled() const { return m_strokeInputEnabled; }
    void initializeProperties();
    double zoom() const { return m_zoom; }
    bool isPanning() const { return m_panning; }
    bool isPipTransformMode() const { return m_pipTransformMode; }
    bool isSnapshotDrawMode() const { return m_snapshotDrawMode; }
    EditObjectToolBar* objectToolBar(int toolBarId) const;
    // Builds the style panel of the object toolbars made from now on.
    void setObjectOptionsFactory(const EditObjectOptionsFactory& factory) { m_objectOptionsFactory = factory; }
    EditPresenterToolBar* presenterToolBar() const;

    // The picture-in-picture settings dialog moves and resizes the inset with this view.
    void beginPipTransform(const QString& cameraId);
    void endPipTransform(const QString& cameraId);
    // Asks the engine for the composed picture to drag out of the view.
    void beginToDrag();
    // The private folder that holds the dragged-out pictures until quit.
    DragOutFolder* dragOutFolder() const { return m_dragOutFolder.get(); }
    QString lastDragFile() const { return m_dragFile; }
    // Whether the picture is being dragged out: the drag's own event loop is on the stack.
    bool isDraggingOut() const { return m_dragOutRunning; }
    // Ends a running drag out of the view as the Escape key would; nothing when none runs.
    void cancelDragOut();

signals:
    void wheeled(const QWheelEvent& event);
    // The window that holds the view is to take the activation back.
    void activateWindowRequested();
    void gestureZoom(const QPointF& point, double delta);

protected slots:
    void showObjectToolBar(const QRectF& objectBounds, const AnnotationTextProperties& prop, int typeOpt,
                           int toolBarId);
    void hideObjectToolBar(int toolBarId);
    void confirmAndDeleteSelectedObject();
    // The sender keeps data; the clipboard gets a copy of its own.
    void pushMimeDataToClipboard(QMimeData* data);
    // One message for the pictures a paste or a drop did not insert.
    void showRefusedPictures(const QStringList& reasons);

    void on_engineNoToolSelected(int);
    void on_engineDrawToolSelected(int);
    void on_engineSelectToolSelected(int);
    void on_engineTextToolSelected(int);
    void on_engineImageToolSelected(const QString&, int);
    void on_engineEraceToolSelected(int);
    void on_engineEraseobjectToolSelected(int);
    void on_engineErasepathToolSelected(int);
    void on_enginePenToolSelected(int);
    void on_presenterToolChanged(PresenterControl::PresenterTool& pTool);
    void on_snapshotManagerIsChanged();

    void getTimeStampPropertiess();
    void getSpotLightProperties(bool request, const QRectF& itemBoundingRect);
    void getMagnifyProperties(bool request, const QRectF& itemBoundingRect);
    void hidePresenterToolBar();

    void beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations);
    void endSnapShotDraw(const QUuid& tag);

    void inkBeginStroke(const long& penId, const QPointF& pt);
    void inkContinueStroke(const long& penId, const QVector<QPointF>& points);
    void inkEndStroke(const long& penId, const QPointF& pt);

    void setZoom(double zoom, const QPointF& anchor);
    void reactivate();

    void gotSnapshotForDrag(const QList<QUuid>& tags, const QImage& img);
    void beginDragLastSnapshot();

protected:
    virtual void postSetupUi();
    virtual void connectApp();

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Runs the file drag; returns when the user drops or cancels.
    virtual Qt::DropAction execDrag(QDrag* drag);
    // Ends the drag that execDrag() runs, which then returns as cancelled.
    virtual void cancelExecDrag();

private:
    void chooseTool(Tool tool, int cursorKind);
    void requestCursor(int kind);
    void showPresenterToolBar(const PresenterControl::PresenterTool& tool, const QRectF& rect);
    // Global rectangles of device-pixel bounds and of the whole view, for floating toolbars.
    QRect globalRectOfDeviceBounds(const QRectF& bounds) const;
    QRect globalViewRect() const;
    // Replaces the event's position by its device-pixel position.
    void rewriteToDevicePixels(QMouseEvent* event) const;
    bool strokeSourceTakes(const QMouseEvent* event) const;
    bool acceptsPointerInput() const;
    bool sceneTakesEverything() const;
    int currentPresenterTool() const;
    bool presenterToolOwnsMouse() const;
    bool snapshotManagerActive() const;
    // True for the drag-out of this view coming back over it; notes that it is over the view.
    bool isOwnDragOut(const QDropEvent* event);
    EngineInterface* engineClient() const;
    GuiInterface* guiClient() const;

    void touchBegin(QTouchEvent* event);
    void touchUpdate(QTouchEvent* event);
    void touchEnd(QTouchEvent* event);
    void pinch(QGestureEvent* event);

    UiServices m_services;
    double m_zoom = 1.0;
    QHash<int, EditObjectToolBar*> m_objectToolBars;
    EditObjectOptionsFactory m_objectOptionsFactory;
    QPointer<EditPresenterToolBar> m_presenterToolBar;
    Tool m_tool = NoTool;
    bool m_panning = false;
    QPointF m_lastPanPosition;
    bool m_dragCandidate = false;
    QPoint m_dragStart;
    QUuid m_dragRequestId;
    std::unique_ptr<DragOutFolder> m_dragOutFolder;
    QString m_dragFile;
    bool m_dragOutRunning = false;
    // The running drag-out is over this view, where it is refused.
    bool m_dragOutOverOwnView = false;
    bool m_pipTransformMode = false;
    bool m_snapshotDrawMode = false;
    int m_touchCount = 0;
    StrokeInputBase* m_strokeInput = nullptr;
    bool m_strokeInputEnabled = false;
    std::unordered_map<int, std::vector<QPointF>> m_touchStrokes;
};
