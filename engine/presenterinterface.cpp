/*
 * Supplies the shared defaults of the presenter tools: every connect, disconnect, paint and mouse
 * hook here is empty, so a tool overrides only what it uses. The base keeps two pieces of state.
 * One is the enabled flag, which also decides whether the tool intercepts mouse moves. The other
 * is the transform manager, whose swap runs the protected disconnect and connect hooks in that
 * order. Two helpers convert view geometry for tools that request partial redraws.
 */
#include "engine/presenterinterface.h"

#include "camera/transformmanager.h"
#include "engine/sceneview.h"

#include <QGuiApplication>

PresenterInterface::PresenterInterface(PresenterToolType type, QObject* parent)
    : QObject(parent)
    , m_type(type)
{
}

PresenterInterface::~PresenterInterface() = default;

void PresenterInterface::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // Setting the same manager again is a no-op, so the hooks never see one object disconnected
    // and reconnected; the old manager is disconnected before the member changes.
    if (m_transformManager == manager)
        return;
    if (m_transformManager)
        disconnectTransformManager(m_transformManager);
    m_transformManager = manager;
    if (m_transformManager)
        connectTransformManager(m_transformManager);
}

bool PresenterInterface::interceptMouseMove() const
{
    return m_enabled;
}

bool PresenterInterface::enabled() const
{
    return m_enabled;
}

bool PresenterInterface::needDebounceMouseMove() const
{
    return false;
}

QRect PresenterInterface::mappedRedrawRect(const QRect& before, const QRect& after) const
{
    // Example: before (10,10,20,20) and after (40,10,20,20) unite to (10,10,50,20), which grows to
    // (7,7,56,26); without a transform manager that view rectangle is returned unmapped.
    QRectF united = QRectF(before).united(QRectF(after)).adjusted(-3, -3, 3, 3);
    if (m_transformManager)
        united = m_transformManager->frameToViewTransform().inverted().mapRect(united);
    return united.toRect();
}

QSize PresenterInterface::viewDeviceSize(const SceneView* view)
{
    // Null gives an invalid size. A preview reports its own size; any other view is scaled by the
    // application's pixel ratio and truncated, so 1.5 × 801 gives 1201.
    if (!view)
        return QSize(-1, -1);
    if (view->isPreview())
        return view->size();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return QSize(int(ratio * view->width()), int(ratio * view->height()));
}

void PresenterInterface::setEnabled(bool on)
{
    m_enabled = on;
}

void PresenterInterface::connectEngine(const DrawEngineScene*) {}
void PresenterInterface::disconnectEngine(const DrawEngineScene*) {}
void PresenterInterface::connectView(const SceneView*) {}
void PresenterInterface::disconnectView(const SceneView*) {}
void PresenterInterface::connectGui(const GuiInterface*) {}
void PresenterInterface::disconnectGui(const GuiInterface*) {}
void PresenterInterface::connectCameraManager(const CameraManager*) {}
void PresenterInterface::disconnectCameraManager(const CameraManager*) {}
void PresenterInterface::connectVideoProcessing(const VideoFrameProcessing*) {}
void PresenterInterface::disconnectVideoProcessing(const VideoFrameProcessing*) {}
void PresenterInterface::connectTransformManager(const QSharedPointer<TransformManager>&) {}
void PresenterInterface::disconnectTransformManager(const QSharedPointer<TransformManager>&) {}
void PresenterInterface::drawOnFrame(QPainter&) {}
void PresenterInterface::drawOnView(QPainter&) {}
void PresenterInterface::drawOnRecordFrame(QPainter&) {}
void PresenterInterface::renderSnapshot(QPainter&) {}
void PresenterInterface::mousePress(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseRelease(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseDoubleClick(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::mouseChange(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers) {}
void PresenterInterface::update() {}
