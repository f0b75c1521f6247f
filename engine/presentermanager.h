#pragma once

#include "engine/presentertooltype.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>

class CameraManager;
class DrawEngineScene;
class EngineInterface;
class GuiInterface;
class PresenterInterface;
class QPainter;
class TransformManager;
class VideoFrameProcessing;
class SceneView;

// Owner of the presenter tools; fans every call out to the tools in the order they were pushed
// (laser, spotlight, magnifier, time stamp: each pass paints over the one before) and passes
// their redraw requests on to the scene and the view. Main thread only.
class PresenterManager : public QObject
{
    Q_OBJECT
public:
    explicit PresenterManager(QObject* parent = nullptr);
    ~PresenterManager() override;

    void pushTool(PresenterInterface* tool);
    bool interceptMouseMove() const;
    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void drawOnFrame(QPainter& painter);
    void drawOnView(QPainter& painter);
    void drawOnRecordFrame(QPainter& painter);
    void renderSnapshot(QPainter& painter);
    bool needDebounceMouseMove() const;
    PresenterInterface* getToolByType(const PresenterToolType& type) const;
    void updateTools();

    // Every tool follows (stops following) the presenter commands of the server.
    void connectServer(const EngineInterface* server);
    void disconnectServer(const EngineInterface* server);
    void connectGui(GuiInterface* gui);
    void disconnectGui(GuiInterface* gui);
    // What the tools paint over and cut their pictures from; null detaches. Setting the object
    // already kept does nothing.
    void setView(const SceneView* view);
    void setEngine(const DrawEngineScene* scene);
    void setCameraManager(const CameraManager* manager);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void setVideoProcessing(const VideoFrameProcessing* processing);

    const SceneView* view() const { return m_view; }
    const DrawEngineScene* engine() const { return m_engine; }
    const CameraManager* cameraManager() const { return m_cameraManager; }
    const VideoFrameProcessing* videoProcessing() const { return m_videoProcessing; }
    QSharedPointer<TransformManager> transformManager() const { return m_transformManager; }
    GuiInterface* gui() const { return m_gui; }
    int toolCount() const { return m_tools.size(); }

signals:
    void redraw();
    void redrawForced();
    void redrawView();
    void redrawPartial(QRect rect);

private slots:
    void redrawRequest();
    void redrawForcedRequest();
    void redrawViewRequest();
    void redrawPartialRequest(QRect rect);

private:
    void connectEngine();
    void disconnectEngine();
    void connectView();
    void disconnectView();
    void connectVideoProcessing();
    void disconnectVideoProcessing();
    void connectCameraManager();
    void disconnectCameraManager();

    // Calls `call` on every tool in list order, skipping empty entries.
    template <typename Call>
    void forEachTool(Call call) const
    {
        for (const auto& tool : m_tools) {
            if (tool)
                call(*tool);
        }
    }

    QList<QSharedPointer<PresenterInterface>> m_tools;
    const SceneView* m_view = nullptr;
    const DrawEngineScene* m_engine = nullptr;
    const CameraManager* m_cameraManager = nullptr;
    const VideoFrameProcessing* m_videoProcessing = nullptr;
    QSharedPointer<TransformManager> m_transformManager;
    GuiInterface* m_gui = nullptr;
};
