#include "engine/presentermanager.h"

#include "camera/transformmanager.h"
#include "engine/presenterinterface.h"

PresenterManager::PresenterManager(QObject* parent)
    : QObject(parent)
{
}

PresenterManager::~PresenterManager() = default;

void PresenterManager::pushTool(PresenterInterface* tool)
{
    if (!tool)
        return;
    for (const auto& known : m_tools) {
        if (known.data() == tool)
            return;
    }
    connect(tool, &PresenterInterface::redraw, this, &PresenterManager::redraw);
    connect(tool, &PresenterInterface::redrawPartial, this, &PresenterManager::redrawPartial);
    connect(tool, &PresenterInterface::redrawForced, this, &PresenterManager::redrawForced);
    connect(tool, &PresenterInterface::redrawView, this, &PresenterManager::redrawView, Qt::QueuedConnection);
    m_tools.append(QSharedPointer<PresenterInterface>(tool));
}

bool PresenterManager::interceptMouseMove() const
{
    for (const auto& tool : m_tools) {
        if (tool && tool->interceptMouseMove())
            return true;
    }
    return false;
}

void PresenterManager::mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    forEachTool([&](PresenterInterface& tool) { tool.mousePress(pos, buttons, modifiers); });
}

void PresenterManager::mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    forEachTool([&](PresenterInterface& tool) { tool.mouseChange(pos, buttons, modifiers); });
}

void PresenterManager::mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    forEachTool([&](PresenterInterface& tool) { tool.mouseRelease(pos, buttons, modifiers); });
}

void PresenterManager::mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    forEachTool([&](PresenterInterface& tool) { tool.mouseDoubleClick(pos, buttons, modifiers); });
}

void PresenterManager::drawOnFrame(QPainter& painter)
{
    forEachTool([&](PresenterInterface& tool) { tool.drawOnFrame(painter); });
}

void PresenterManager::renderSnapshot(QPainter& painter)
{
    forEachTool([&](PresenterInterface& tool) { tool.renderSnapshot(painter); });
}

PresenterInterface* PresenterManager::getToolByType(const PresenterToolType& type) const
{
    for (const auto& tool : m_tools) {
        if (tool && tool->type() == type)
            return tool.data();
    }
    return nullptr;
}

void PresenterManager::updateTools()
{
    forEachTool([&](PresenterInterface& tool) { tool.update(); });
}

void PresenterManager::connectServer(const EngineInterface* server)
{
    if (server)
        forEachTool([&](PresenterInterface& tool) { tool.connectServer(server); });
}

void PresenterManager::disconnectServer(const EngineInterface* server)
{
    if (server)
        forEachTool([&](PresenterInterface& tool) { tool.disconnectServer(server); });
}

void PresenterManager::connectGui(GuiInterface* gui)
{
    m_gui = gui;
}

void PresenterManager::disconnectGui(GuiInterface* gui)
{
    if (m_gui == gui)
        m_gui = nullptr;
}

void PresenterManager::setView(const SceneView* view)
{
    m_view = view;
}

void PresenterManager::setEngine(const DrawEngineScene* scene)
{
    m_engine = scene;
}

void PresenterManager::setCameraManager(const CameraManager* manager)
{
    m_cameraManager = manager;
}

void PresenterManager::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    m_transformManager = manager;
}

void PresenterManager::setVideoProcessing(const VideoFrameProcessing* processing)
{
    m_videoProcessing = processing;
}
