#pragma once

#include "engine/sceneview.h"

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QTransform>
#include <QWidget>

#include <unordered_map>
#include <vector>

class CountdownRecordDrawer;
class Debounce;
class DrawEngineScene;
class PresenterManager;
class SnapShotDrawer;
class TransformManager;

// The widget that shows the scene's composed picture through the transform manager's view
// transform, with the snapshot region and the record countdown painted over it. Its mouse
// signals go straight to the scene. Sizes and positions that leave it are in device pixels
// of the view: logical pixels times the device pixel ratio (1 for a preview view).
// Main thread only.
class ViewOut : public SceneView
{
    Q_OBJECT

public:
    explicit ViewOut(QWidget* parent = nullptr);
    ~ViewOut() override;

    // A preview view's size is used without the device pixel ratio.
    bool isPreview() const override;
    void setPreview(bool preview);
    // The ratio between device and logical pixels of this view.
    qreal deviceRatio() const;
    // (ratio × width, ratio × height), truncated.
    QSize paintedSize() const;

    // Null or empty pointers detach.
    void setScene(DrawEngineScene* scene) override;
    void setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>& drawer) override;
    void setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>& drawer) override;
    void resetCountdownRecordDrawer() override;
    void setPresenterManager(const QSharedPointer<PresenterManager>& manager) override;
    void setTransformManager(const QSharedPointer<TransformManager>& manager) override;
    void resetTransformManager() override;
    void connectPresenterManager();
    void disconnectPresenterManager();

    DrawEngineScene* scene() const;
    QSharedPointer<TransformManager> transformManager() const;

    // Sends a pending size change now instead of after the resize debounce.
    void applyResize();
    // Image pixels of the composed picture -> logical widget pixels.
    QTransform imageToWidgetTransform() const;

public slots:
    // Repaints at once; asked while the view is painting, it schedules a repaint instead.
    void forceUpdateView();
    // Schedules a repaint of a rectangle in logical widget pixels.
    void repaintPartial(const QRect& rectToRedraw);
    void updateScedulle();
    // Sends the device size to the scene and the overlays.
    void recalcViewTransformMatrix();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectScene();
    void disconnectScene();
    void paintOverlays(QPainter& painter);

    Debounce* m_resizeDebounce;
    QPointer<DrawEngineScene> m_scene;  // the scene's owner may delete it before detaching
    QSharedPointer<SnapShotDrawer> m_snapshotDrawer;
    QSharedPointer<CountdownRecordDrawer> m_countdownDrawer;
    QSharedPointer<PresenterManager> m_presenterManager;
    QSharedPointer<TransformManager> m_transformManager;
    bool m_resizePending = false;
    bool m_preview = false;
    bool m_painting = false;
};
