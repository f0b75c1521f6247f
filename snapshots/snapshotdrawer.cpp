#include "snapshots/snapshotdrawer.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"

SnapShotDrawer::SnapShotDrawer(QObject* parent)
    : QObject(parent)
{
}

SnapShotDrawer::~SnapShotDrawer() = default;

void SnapShotDrawer::connectServer(const EngineInterface* server)
{
    if (!server)
        return;
    connect(server, &EngineInterface::beginSnapShotDraw, this, &SnapShotDrawer::beginSnapShotDraw);
    connect(server, &EngineInterface::redrawSnapShot, this, &SnapShotDrawer::draw);
    connect(server, &EngineInterface::endSnapShotDraw, this, &SnapShotDrawer::endSnapShotDraw);
    connect(server, &EngineInterface::requestSnapShot, this, &SnapShotDrawer::requestSnapShot);
}

void SnapShotDrawer::disconnectServer(const EngineInterface* server)
{
    if (server)
        disconnect(server, nullptr, this, nullptr);
}

void SnapShotDrawer::connectGui(GuiInterface* gui)
{
    m_gui = gui;
}

void SnapShotDrawer::disconnectGui(GuiInterface* gui)
{
    if (m_gui == gui)
        m_gui = nullptr;
}

void SnapShotDrawer::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    m_transformManager = manager;
}

void SnapShotDrawer::setCameraManager(const QSharedPointer<CameraManager>& manager)
{
    m_cameraManager = manager;
}

void SnapShotDrawer::setScene(DrawEngineScene* scene)
{
    m_scene = scene;
}

void SnapShotDrawer::changeView(const QSize& size)
{
    if (size.width() > 0 && size.height() > 0)
        m_viewSize = size;
}

void SnapShotDrawer::mousePress(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void SnapShotDrawer::mouseChange(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void SnapShotDrawer::mouseRelease(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void SnapShotDrawer::mouseDoubleClick(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers) {}

void SnapShotDrawer::beginSnapShotDraw(const QUuid& tag, const SnapShotProperties&, bool, bool)
{
    m_tag = tag;
    m_active = true;
    emit redraw();
}

void SnapShotDrawer::draw(QPainter&) {}

void SnapShotDrawer::endSnapShotDraw()
{
    m_active = false;
    m_tag = QUuid();
    emit redraw();
}

void SnapShotDrawer::requestSnapShot(const QUuid&) {}
