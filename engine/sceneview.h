#pragma once

#include "camera/cameraview.h"

#include <QSharedPointer>
#include <QSize>

#include <unordered_map>
#include <vector>

class CountdownRecordDrawer;
class DrawEngineScene;
class PresenterManager;
class SnapShotDrawer;
class TransformManager;

// What the engine hub needs of the widget that shows the scene: the objects it paints from and
// its input. The widget itself lives in the view library.
class SceneView : public CameraView
{
    Q_OBJECT

public:
    using CameraView::CameraView;

    // A preview view's size is used without the device pixel ratio.
    virtual bool isPreview() const = 0;

    // Null or empty pointers detach.
    virtual void setScene(DrawEngineScene* scene) = 0;
    virtual void setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>& drawer) = 0;
    virtual void setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>& drawer) = 0;
    virtual void resetCountdownRecordDrawer() = 0;
    virtual void setPresenterManager(const QSharedPointer<PresenterManager>& manager) = 0;
    virtual void setTransformManager(const QSharedPointer<TransformManager>& manager) = 0;
    virtual void resetTransformManager() = 0;

signals:
    void changeView(const QSize& viewSize);
    // Per pointer id, the positions passed since the last signal, oldest first.
    void mouseMoveMulti2(const std::unordered_map<int, std::vector<QPointF>>& locations,
                         Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
};
