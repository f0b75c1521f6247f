/*
 * Keeps the scene in step with its view widget and the output frame. A size, rotation, zoom or
 * mirror change stores its value and then drives a follow-up chain on the scene's parts: the
 * view-transform signal, the edge mask's clip, the composition's layers or caches, and the
 * selection's toolbar, editor or selected item. changeView is the common end point for changes
 * that alter the view's device size, and a size of -1 x -1 means "read it from the widget". Zoom
 * restarts a debounce so the selection is refreshed only once zooming pauses, and pan swaps the
 * scene's work mode for the length of the drag.
 */
#include "engine/sceneviewgeometry.h"

#include "camera/transformmanager.h"
#include "core/debounce.h"
#include "engine/drawenginescene.h"
#include "engine/scenecomposition.h"
#include "engine/sceneitems.h"
#include "engine/sceneselection.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {
// Zoom steps closer together than this keep pushing the selection refresh back.
constexpr int kZoomSelectionDelayMs = 280;

// The opposite turn in degrees: Rotate90 gives 270 and Rotate270 gives 90; any other value, no
// rotation included, gives 0.
double rotationAngleFor(int rotation)
{
    switch (rotation) {
    case OrthogonalRotation::Rotate90:
        return 270.0;
    case OrthogonalRotation::Rotate180:
        return 180.0;
    case OrthogonalRotation::Rotate270:
        return 90.0;
    default:
        return 0.0;
    }
}
}  // namespace

SceneViewGeometry::SceneViewGeometry(DrawEngineScene& scene)
    : m_scene(scene)
    , m_zoomSelectionDebounce(new Debounce(kZoomSelectionDelayMs, &scene))
{
    QObject::connect(m_zoomSelectionDebounce, &Debounce::timeout, &scene, &DrawEngineScene::selectedUpdateAfterZoom);
}

QSize SceneViewGeometry::viewWidgetDeviceSize() const
{
    const QWidget* view = m_scene.m_view;
    if (!view)
        return QSize(-1, -1);
    // Each side is scaled by the ratio and rounded: an 801 x 600 widget at ratio 1.5 gives 1202 x
    // 900.
    const qreal ratio = view->devicePixelRatioF();
    return QSize(qRound(view->width() * ratio), qRound(view->height() * ratio));
}

// ---- Sizes ---------------------------------------------------------------------------------

void SceneViewGeometry::changeView(QSize viewSize)
{
    // A negative side asks for the widget's own device size; without a widget the call is dropped
    // and the old size stays.
    if (viewSize.width() < 0 || viewSize.height() < 0) {
        if (!m_scene.m_view)
            return;
        viewSize = viewWidgetDeviceSize();
    }
    // The size is stored first because recalcMaskClip falls back to it when there is no widget.
    m_viewSize = viewSize;
    emit m_scene.viewTransformChange();
    recalcMaskClip();
    m_scene.m_composition->rebuildLayers();
    // The editor is reopened last, after the layers are rebuilt, so it follows the edited item at
    // the new size.
    m_scene.m_selection->reopenTextEdit();
}

void SceneViewGeometry::changeVideoResolutionNoRotation(const QSize& newSize)
{
    m_videoResolutionNoRotation = newSize;
    changeView(QSize(-1, -1));
}

void SceneViewGeometry::bufferSizeChange(const QSize& size)
{
    // The frame size is kept as the mask's fallback for when no transform manager is attached.
    m_frameSize = size;
    m_scene.m_composition->resize(size);
    emit m_scene.viewSizeChangeToCam(size);
    // A selected item is deselected, its pending style change committed, before the mask and the
    // layers are redone at the new size.
    if (m_scene.m_selection->hasSelection())
        m_scene.m_selection->deselectItemsHelper(false);
    recalcMaskClip();
    m_scene.m_composition->requestFullRebuild();
    m_scene.m_composition->scheduleUpdate();
}

void SceneViewGeometry::changeBufferSize(const QSize& bufferSize, const QPoint& offset)
{
    // Unlike bufferSizeChange, this neither recalculates the mask nor schedules an update.
    m_bufferSize = bufferSize;
    m_bufferOffset = offset;
    m_scene.m_composition->resize(bufferSize);
    if (m_scene.m_selection->hasSelection())
        m_scene.m_selection->deselectItemsHelper(false);
}

void SceneViewGeometry::sceneRotation(OrthogonalRotation value)
{
    // The toolbar and the editor are put away before the rotation is stored; changeView then
    // rebuilds from the widget's size.
    m_scene.m_selection->hideObjectToolBarIfShown();
    m_scene.m_selection->closeTextEdit();
    m_rotation = value;
    m_rotationAngle = rotationAngleFor(value);
    changeView(QSize(-1, -1));
}

// ---- Edge mask -----------------------------------------------------------------------------

void SceneViewGeometry::recalcMaskClip()
{
    // The frame size comes from the transform manager if there is one, else from the last
    // bufferSizeChange. The view size comes from the widget if there is one, else from the last
    // changeView.
    const TransformManager* transforms = m_scene.m_transformManager.data();
    const QSize frame = transforms ? transforms->outputFrameSize() : m_frameSize;
    const QSize view = m_scene.m_view ? viewWidgetDeviceSize() : m_viewSize;
    m_mask.recalc(frame, m_scene.frameToViewTransform(), view);
}

void SceneViewGeometry::setMaskEnabled(bool on)
{
    m_mask.enabled = on;
    recalcMaskClip();
    m_scene.m_composition->update(QRectF());
}

void SceneViewGeometry::setMaskEdges(Qt::Edges edges)
{
    m_mask.edges = edges;
    recalcMaskClip();
    m_scene.m_composition->update(QRectF());
}

void SceneViewGeometry::setMaskColor(const QColor& color)
{
    m_mask.color = color;
    // A colour change does not move the clip, so no recalculation is needed, only a repaint.
    m_scene.m_composition->update(QRectF());
}

void SceneViewGeometry::setMaskSize(double value, double minSizePx)
{
    m_mask.size = value;
    m_mask.minSizePx = minSizePx;
    recalcMaskClip();
    m_scene.m_composition->update(QRectF());
}

// ---- Zoom, pan, magnifier and mirror -------------------------------------------------------

void SceneViewGeometry::setZoom(double zoomFactor)
{
    // Each step restarts the debounce: the selection refresh comes 280 ms after the last step, not
    // after every one.
    m_zoomSelectionDebounce->restart();
    if (m_scene.m_selection->hasSelection())
        m_scene.m_selection->hideObjectToolBarIfShown();
    // Stored inverted: a zoom factor of 2 gives 0.5.
    m_inverseZoom = 1.0 / zoomFactor;
    emit m_scene.viewTransformChange();
    m_scene.m_composition->roughenRendering();
    m_scene.m_composition->rebuildLayers();
    m_scene.m_selection->reopenTextEdit();
}

void SceneViewGeometry::selectedUpdateAfterZoom()
{
    // Only a selection needs the refresh; without one the timeout does nothing.
    if (!m_scene.m_selection->hasSelection())
        return;
    emit m_scene.viewTransformChange();
    m_scene.m_composition->scheduleUpdate();
}

void SceneViewGeometry::beginPan()
{
    if (!m_scene.m_inputEnabled)
        return;
    // The current tool is saved so endPan can restore it; while input is disabled the mode is left
    // alone.
    m_scene.m_savedMode = m_scene.m_workMode;
    m_scene.m_workMode = DrawEngineScene::Pan;
}

void SceneViewGeometry::panScene(const QPointF& delta)
{
    if (!m_scene.m_inputEnabled || m_scene.m_workMode != DrawEngineScene::Pan)
        return;
    const TransformManager* transforms = m_scene.m_transformManager.data();
    // The view-pixel delta is scaled into frame pixels by the transform manager; without a manager
    // it is used unchanged.
    const QTransform viewToFrameScale = transforms ? transforms->viewToFrameScale() : QTransform();
    m_scene.m_composition->moveDrawOffset(viewToFrameScale.map(delta));
    m_scene.m_composition->scheduleUpdate();
}

void SceneViewGeometry::endPan()
{
    // Only a running pan drag hands the tool back; a stray end must not reset it.
    if (!m_scene.m_inputEnabled || m_scene.m_workMode != DrawEngineScene::Pan)
        return;
    m_scene.m_workMode = m_scene.m_savedMode;
    m_scene.m_savedMode = DrawEngineScene::None;
    // Once the drag is over, the layers are rebuilt in full rather than left shifted.
    m_scene.m_composition->requestFullRebuild();
    m_scene.m_composition->scheduleUpdate();
}

void SceneViewGeometry::drawMagnifierAnnotations(const QPoint& centerPos, QImage* buffer, bool useSmooth)
{
    if (!buffer)
        return;
    const QPointF c(centerPos);
    // Moves centerPos to the buffer's middle: centre (500, 300) in a 200 x 200 buffer is shifted
    // by (-400, -200) to (100, 100).
    const QTransform toBuffer =
        QTransform::fromTranslate(-(c.x() - buffer->width() / 2), -(c.y() - buffer->height() / 2));
    buffer->fill(Qt::transparent);
    // At a zoom of 1 the buffer goes out transparent, with no annotations drawn into it.
    if (std::abs(m_magnifierZoom - 1.0) <= std::numeric_limits<double>::epsilon()) {
        emit m_scene.magnifiedAnnotations(buffer);
        return;
    }
    // Scales by the magnifier zoom about centerPos, which stays fixed.
    const QTransform zoom = QTransform::fromTranslate(-c.x(), -c.y()) *
                            QTransform::fromScale(m_magnifierZoom, m_magnifierZoom) *
                            QTransform::fromTranslate(c.x(), c.y());
    // Annotation coordinates go to view coordinates through the inverse of view-to-annotation,
    // then through the zoom, then into the buffer.
    const QTransform worldToBuffer = m_scene.viewToAnnotationTransform().inverted() * zoom * toBuffer;
    // The buffer's rectangle mapped back into annotation coordinates; only items that meet it are
    // drawn.
    const QRectF visibleWorld = worldToBuffer.inverted().mapRect(QRectF(buffer->rect()));
    {
        // The painter lives in this block, so it has finished with the buffer before the signal
        // hands it out.
        QPainter painter(buffer);
        if (useSmooth)
            painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        for (ItemInterface* item : m_scene.m_items->list()) {
            if (item->intersection(visibleWorld))
                item->draw(&painter, worldToBuffer);
        }
    }
    emit m_scene.magnifiedAnnotations(buffer);
}

void SceneViewGeometry::setMirrorToScene(bool on)
{
    // Deselection comes first and commits any pending style change of the selected item before the
    // items are mirrored.
    m_scene.m_selection->deselectItemsHelper(false);
    m_mirrored = on;
    m_scene.m_items->setMirror(on, DrawEngineScene::SCENE_SIZE);
    m_scene.m_composition->invalidateAllCache();
}
