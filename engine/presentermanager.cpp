/*
 * Holds the presenter tools in push order and fans each mouse, paint, update and connect call out
 * to them, skipping null entries. The tools' redraw signals pass through the manager's private
 * slots and are re-emitted. connectEngine wires the re-emitted signals to the scene, while the
 * queued view redraw is left for others to connect. The view, engine, camera manager and video
 * processing are each kept as one pointer, and setting a new one disconnects every tool from the
 * old one first. A tool pushed after a set call is not connected to objects already set, so
 * pushing tools before those calls keeps every tool connected.
 */
#include "engine/presentermanager.h"

#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/presenterinterface.h"

PresenterManager::PresenterManager(QObject* parent)
    : QObject(parent)
{
}

PresenterManager::~PresenterManager() = default;

void PresenterManager::pushTool(PresenterInterface* tool)
{
    // A null tool is ignored, and so is a tool already in the list: a second push would connect
    // its signals twice and wrap the same pointer in a second owning QSharedPointer.
    if (!tool)
        return;
    for (const auto& known : m_tools) {
        if (known.data() == tool)
            return;
    }
    connect(tool, &PresenterInterface::redraw, this, &PresenterManager::redrawRequest);
    connect(tool, &PresenterInterface::redrawPartial, this, &PresenterManager::redrawPartialRequest);
    connect(tool, &PresenterInterface::redrawForced, this, &PresenterManager::redrawForcedRequest);
    // The time stamp's clock repaints the view on the next turn of the loop, never inside a paint.
    connect(tool, &PresenterInterface::redrawView, this, &PresenterManager::redrawViewRequest, Qt::QueuedConnection);
    // A tool pushed after setTransformManager gets the current manager at once; with none set, the
    // tool keeps its own.
    if (m_transformManager)
        tool->setTransformManager(m_transformManager);
    // From here the list's shared pointer owns the tool.
    m_tools.append(QSharedPointer<PresenterInterface>(tool));
}

bool PresenterManager::interceptMouseMove() const
{
    // True as soon as one tool intercepts; with no tools, false.
    for (const auto& tool : m_tools) {
        if (tool && tool->interceptMouseMove())
            return true;
    }
    return false;
}

bool PresenterManager::needDebounceMouseMove() const
{
    for (const auto& tool : m_tools) {
        if (tool && tool->needDebounceMouseMove())
            return true;
    }
    return false;
}

void PresenterManager::mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Each event goes to every tool in push order, and no tool can stop the others from receiving
    // it.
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

void PresenterManager::drawOnView(QPainter& painter)
{
    forEachTool([&](PresenterInterface& tool) { tool.drawOnView(painter); });
}

void PresenterManager::drawOnRecordFrame(QPainter& painter)
{
    forEachTool([&](PresenterInterface& tool) { tool.drawOnRecordFrame(painter); });
}

void PresenterManager::renderSnapshot(QPainter& painter)
{
    forEachTool([&](PresenterInterface& tool) { tool.renderSnapshot(painter); });
}

PresenterInterface* PresenterManager::getToolByType(const PresenterToolType& type) const
{
    for (const auto& tool : m_tools) {
        // Returns the first match in push order, or null when no tool has the type.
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
    // A null server is logged and ignored. Otherwise every tool is connected, even one already
    // connected, because the manager keeps no record of the server.
    if (!server) {
        qCDebug(lcEngine) << "PresenterManager::connectServer server is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.connectServer(server); });
}

void PresenterManager::disconnectServer(const EngineInterface* server)
{
    if (!server) {
        qCDebug(lcEngine) << "PresenterManager::disconnectServer server is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.disconnectServer(server); });
}

void PresenterManager::connectGui(GuiInterface* gui)
{
    if (!gui) {
        qCDebug(lcEngine) << "PresenterManager::connectGui gui is nullptr!";
        return;
    }
    // Kept so gui() can return it; disconnectGui clears it only when that same object is
    // disconnected.
    m_gui = gui;
    forEachTool([&](PresenterInterface& tool) { tool.connectGui(gui); });
}

void PresenterManager::disconnectGui(GuiInterface* gui)
{
    if (!gui) {
        qCDebug(lcEngine) << "PresenterManager::disconnectGui gui is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.disconnectGui(gui); });
    if (m_gui == gui)
        m_gui = nullptr;
}

void PresenterManager::setView(const SceneView* view)
{
    // Re-setting the kept view does nothing. The old view is disconnected while m_view still holds
    // it, because disconnectView reads the member.
    if (view == m_view)
        return;
    if (m_view)
        disconnectView();
    m_view = view;
    if (m_view)
        connectView();
}

void PresenterManager::setEngine(const DrawEngineScene* scene)
{
    if (scene == m_engine)
        return;
    if (m_engine)
        disconnectEngine();
    m_engine = scene;
    if (m_engine)
        connectEngine();
}

void PresenterManager::setCameraManager(const CameraManager* manager)
{
    if (manager == m_cameraManager)
        return;
    if (m_cameraManager)
        disconnectCameraManager();
    m_cameraManager = manager;
    if (m_cameraManager)
        connectCameraManager();
}

void PresenterManager::setVideoProcessing(const VideoFrameProcessing* processing)
{
    if (processing == m_videoProcessing)
        return;
    if (m_videoProcessing)
        disconnectVideoProcessing();
    m_videoProcessing = processing;
    if (m_videoProcessing)
        connectVideoProcessing();
}

void PresenterManager::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // There is no equality test here, since each tool's setTransformManager skips an unchanged
    // manager; a null manager makes every tool drop its own.
    m_transformManager = manager;
    forEachTool([&](PresenterInterface& tool) { tool.setTransformManager(manager); });
}

void PresenterManager::connectEngine()
{
    if (!m_engine) {
        qCDebug(lcEngine) << "PresenterManager::connectEngine engine is nullptr!";
        return;
    }
    // The scene's slots change only the scene's own state; the pointer is const for the tools.
    auto* scene = const_cast<DrawEngineScene*>(m_engine);
    // Tool redraws reach the scene along tool, manager slot, manager signal, scene slot;
    // redrawView is not wired to the scene.
    connect(this, &PresenterManager::redraw, scene, &DrawEngineScene::redraw);
    connect(this, &PresenterManager::redrawPartial, scene, &DrawEngineScene::redrawPartial);
    connect(this, &PresenterManager::redrawForced, scene, &DrawEngineScene::redrawForce);
    forEachTool([&](PresenterInterface& tool) { tool.connectEngine(m_engine); });
}

void PresenterManager::disconnectEngine()
{
    if (!m_engine) {
        qCDebug(lcEngine) << "PresenterManager::disconnectEngine engine is nullptr!";
        return;
    }
    auto* scene = const_cast<DrawEngineScene*>(m_engine);
    // Mirrors connectEngine with the same pointer, so it must run before m_engine changes, as
    // setEngine does.
    disconnect(this, &PresenterManager::redraw, scene, &DrawEngineScene::redraw);
    disconnect(this, &PresenterManager::redrawPartial, scene, &DrawEngineScene::redrawPartial);
    disconnect(this, &PresenterManager::redrawForced, scene, &DrawEngineScene::redrawForce);
    forEachTool([&](PresenterInterface& tool) { tool.disconnectEngine(m_engine); });
}

void PresenterManager::connectView()
{
    if (!m_view) {
        qCDebug(lcEngine) << "PresenterManager::connectView view is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.connectView(m_view); });
}

void PresenterManager::disconnectView()
{
    if (!m_view) {
        qCDebug(lcEngine) << "PresenterManager::disconnectView view is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.disconnectView(m_view); });
}

void PresenterManager::connectVideoProcessing()
{
    if (!m_videoProcessing) {
        qCDebug(lcEngine) << "PresenterManager::connectVideoProcessing video is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.connectVideoProcessing(m_videoProcessing); });
}

void PresenterManager::disconnectVideoProcessing()
{
    if (!m_videoProcessing) {
        qCDebug(lcEngine) << "PresenterManager::disconnectVideoProcessing video is nullptr!";
        return;
    }
    forEachTool([&](PresenterInterface& tool) { tool.disconnectVideoProcessing(m_videoProcessing); });
}

void PresenterManager::connectCameraManager()
{
    // Unlike the other connectors, a null manager is skipped here without a log.
    if (m_cameraManager)
        forEachTool([&](PresenterInterface& tool) { tool.connectCameraManager(m_cameraManager); });
}

void PresenterManager::disconnectCameraManager()
{
    if (m_cameraManager)
        forEachTool([&](PresenterInterface& tool) { tool.disconnectCameraManager(m_cameraManager); });
}

void PresenterManager::redrawRequest()
{
    // Relay slots: each tool's signal arrives here and is re-emitted unchanged, so outside code
    // connects once to the manager rather than to each tool.
    emit redraw();
}

void PresenterManager::redrawForcedRequest()
{
    emit redrawForced();
}

void PresenterManager::redrawViewRequest()
{
    emit redrawView();
}

void PresenterManager::redrawPartialRequest(QRect rect)
{
    emit redrawPartial(rect);
}
