#pragma once

#include "core/guiinterface.h"
#include "core/snapshotproperties.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QUuid>

class CameraManager;
class DrawEngineScene;
class EngineInterface;
class QPainter;
class TransformManager;

// Stand-in for the snapshot-region and document-corner overlay: follows the overlay commands
// of the bus and keeps what it is given; draws no region yet.
class SnapShotDrawer : public QObject
{
    Q_OBJECT
public:
    explicit SnapShotDrawer(QObject* parent = nullptr);
    ~SnapShotDrawer() override;

    void connectServer(const EngineInterface* server);
    void disconnectServer(const EngineInterface* server);
    void connectGui(GuiInterface* gui);
    void disconnectGui(GuiInterface* gui);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void setCameraManager(const QSharedPointer<CameraManager>& manager);
    void setScene(DrawEngineScene* scene);
    // Device pixels; a size that is not positive both ways is ignored.
    void changeView(const QSize& size);

    // True while a region is being drawn: the scene then hands it the pointer.
    bool interceptMouseMove() const { return m_active; }
    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    QSize viewSize() const { return m_viewSize; }
    GuiInterface* gui() const { return m_gui; }
    DrawEngineScene* scene() const { return m_scene; }
    QSharedPointer<TransformManager> transformManager() const { return m_transformManager; }
    QSharedPointer<CameraManager> cameraManager() const { return m_cameraManager; }

public slots:
    void beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations, bool snapSetMode);
    void draw(QPainter& painter);
    void endSnapShotDraw();
    void requestSnapShot(const QUuid& tag);

signals:
    void redraw();

private:
    QPointer<GuiInterface> m_gui;
    DrawEngineScene* m_scene = nullptr;
    QSharedPointer<TransformManager> m_transformManager;
    QSharedPointer<CameraManager> m_cameraManager;
    QSize m_viewSize{-1, -1};
    QUuid m_tag;
    bool m_active = false;
};
