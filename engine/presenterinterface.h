#pragma once

#include "engine/presentertooltype.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QSize>

class CameraManager;
class DrawEngineScene;
class EngineInterface;
class GuiInterface;
class QPainter;
class SceneView;
class TransformManager;
class VideoFrameProcessing;

// Base of the presenter tools (laser, spotlight, magnifier, time stamp), driven by the
// PresenterManager. Positions and sizes are in view device pixels; the frame painter the scene
// hands to drawOnFrame() already maps them to frame pixels. Main thread only.
class PresenterInterface : public QObject
{
    Q_OBJECT
public:
    explicit PresenterInterface(PresenterToolType type, QObject* parent = nullptr);
    ~PresenterInterface() override;

    PresenterToolType type() const { return m_type; }
    bool idle() const { return m_idle; }
    const QSharedPointer<TransformManager>& transformManager() const { return m_transformManager; }
    void setTransformManager(const QSharedPointer<TransformManager>& manager);

    virtual bool interceptMouseMove() const;
    virtual void connectServer(const EngineInterface* server) = 0;
    virtual void disconnectServer(const EngineInterface* server) = 0;
    virtual void connectEngine(const DrawEngineScene* scene);
    virtual void disconnectEngine(const DrawEngineScene* scene);
    virtual void connectView(const SceneView* view);
    virtual void disconnectView(const SceneView* view);
    virtual void connectGui(const GuiInterface* gui);
    virtual void disconnectGui(const GuiInterface* gui);
    virtual void connectCameraManager(const CameraManager* manager);
    virtual void disconnectCameraManager(const CameraManager* manager);
    virtual void connectVideoProcessing(const VideoFrameProcessing* processing);
    virtual void disconnectVideoProcessing(const VideoFrameProcessing* processing);
    virtual bool enabled() const;
    virtual bool needDebounceMouseMove() const;

    // The frame rectangle to redraw for a tool whose drawing moved from `before` to `after`
    // (view device pixels): both united, grown by 3 and mapped to frame pixels.
    QRect mappedRedrawRect(const QRect& before, const QRect& after) const;
    // The size the view paints in, in view device pixels.
    static QSize viewDeviceSize(const SceneView* view);

public slots:
    virtual void setEnabled(bool on);
    virtual void drawOnFrame(QPainter& painter);
    virtual void drawOnView(QPainter& painter);
    virtual void drawOnRecordFrame(QPainter& painter);
    virtual void renderSnapshot(QPainter& painter);
    virtual void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseChange(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void update();

signals:
    void redraw();
    // `rect` is in frame pixels.
    void redrawPartial(QRect rect);
    void redrawForced();
    void redrawView();
    void hideSelectRect();

protected:
    // Hooks for a change of the shared transform manager; no tool needs them yet.
    virtual void connectTransformManager(const QSharedPointer<TransformManager>& manager);
    virtual void disconnectTransformManager(const QSharedPointer<TransformManager>& manager);

    PresenterToolType m_type;
    bool m_enabled = false;
    // The spotlight and the magnifier: no drag in progress.
    bool m_idle = false;
    QSharedPointer<TransformManager> m_transformManager;
};
