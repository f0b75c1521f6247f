/*
 * Composes the scene's output picture from the camera, the annotation layers cached by
 * SceneLayers, the presenter drawings and an edge mask. Redraw requests gather a dirty region in
 * frame pixels and start a 5 ms update timer. Its timeout, routed through the scene, refreshes and
 * composes the layers, then repaints the dirty part or the whole result. Each composition asks the
 * view to repaint, hands the frame to the snapshots and starts a 40 ms video render timer that new
 * update requests stop.
 */
#include "engine/scenecomposition.h"

#include "core/debounce.h"
#include "engine/annottransformgridbox.h"
#include "engine/drawenginescene.h"
#include "engine/presenterinterface.h"
#include "engine/presentermanager.h"
#include "engine/scenecamerapainter.h"
#include "engine/sceneinput.h"
#include "engine/sceneitems.h"
#include "engine/sceneselection.h"
#include "engine/scenesnapshots.h"
#include "engine/sceneviewgeometry.h"

#include <QPainter>
#include <QWidget>

namespace {
// Delays in milliseconds; 40 ms gives 25 video renders per second.
constexpr int kUpdateDelayMs = 5;
constexpr int kVideoRenderIntervalMs = 40;
constexpr int kInvalidateDelayMs = 1;
constexpr int kSmoothingDelayMs = 50;
}  // namespace

SceneComposition::SceneComposition(DrawEngineScene& scene)
    : m_scene(scene)
    , m_smoothingDebounce(new Debounce(kSmoothingDelayMs, &scene))
{
    m_updateTimer.setInterval(kUpdateDelayMs);
    m_videoRenderTimer.setInterval(kVideoRenderIntervalMs);
    m_invalidateTimer.setInterval(kInvalidateDelayMs);
    QObject::connect(&m_updateTimer, &QTimer::timeout, &scene, &DrawEngineScene::onUpdateTimer);
    QObject::connect(&m_videoRenderTimer, &QTimer::timeout, &scene, &DrawEngineScene::onVideoRenderTimer);
    QObject::connect(&m_invalidateTimer, &QTimer::timeout, &scene, &DrawEngineScene::onInvalidateAllchache);
    QObject::connect(m_smoothingDebounce, &Debounce::timeout, &scene, &DrawEngineScene::updateBuffeerSmootDebounce);
    // Every rough paint restarts the debounce, so smooth rendering begins only 50 ms after the
    // last rough paint.
    m_layers.onRoughPaint = [this]() { m_smoothingDebounce->restart(); };
}

SceneComposition::~SceneComposition()
{
    stopTimers();
}

void SceneComposition::stopTimers()
{
    m_updateTimer.stop();
    m_videoRenderTimer.stop();
    m_invalidateTimer.stop();
}

void SceneComposition::resize(const QSize& size)
{
    // The result image is reallocated only when its size changes and is then cleared to the
    // background; the layers resize on every call.
    if (!m_resultImage || m_resultImage->size() != size) {
        m_resultImage = std::make_unique<QImage>(size, DrawEngineScene::ImageCreateFormat);
        m_resultImage->fill(DrawEngineScene::FillBackgroundColor);
    }
    m_layers.resize(size);
}

// ---- Redraw requests -----------------------------------------------------------------------

void SceneComposition::scheduleUpdate()
{
    // An empty dirty region makes onUpdateTimer recompose the whole frame. A running timer is not
    // restarted, so requests within 5 ms share one composition.
    m_dirtyRegion = QPainterPath();
    m_videoRenderTimer.stop();
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void SceneComposition::rebuildLayers()
{
    m_drawOffset = QPointF();
    // A pending invalidation is dropped because the rebuild below covers it; composition then runs
    // at once rather than on the timer.
    m_invalidateTimer.stop();
    updateLayerCaches(SceneLayers::Rebuild);
    onUpdateTimer();
}

void SceneComposition::rebuildLayersOver(const QImage& base, int first)
{
    m_drawOffset = QPointF();
    m_invalidateTimer.stop();
    // A rebuild over no items empties the layers and forgets the selection split.
    const std::vector<ItemInterface*> none;
    SceneLayers::Context context = layerContext();
    context.items = &none;
    context.hasTarget = false;
    m_layers.update(SceneLayers::Rebuild, -1, context);
    // The base is copied with Source mode, which replaces the pixels and their alpha; the items
    // from index first to the last are then painted over it.
    if (QImage* above = m_layers.above()) {
        if (!base.isNull()) {
            QPainter painter(above);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), base);
        }
        m_layers.drawItemsRange(above, first, m_scene.m_items->count() - 1, layerContext());
    }
    onUpdateTimer();
}

void SceneComposition::paintItems(QImage& target, int first, int last)
{
    m_layers.drawItemsRange(&target, first, last, layerContext());
}

void SceneComposition::redraw()
{
    // A pending full rebuild is done once, before the update is scheduled.
    if (m_needFullRebuild) {
        rebuildLayers();
        m_needFullRebuild = false;
    }
    scheduleUpdate();
}

void SceneComposition::redrawForce()
{
    if (m_needFullRebuild) {
        rebuildLayers();
        m_needFullRebuild = false;
    }
    prepareRenderResult(QRectF());
}

void SceneComposition::redrawPartial(const QRect& rect)
{
    // While a full update is pending, the whole frame is composed now instead of only the rect,
    // and prepareRenderResult stops that pending timer.
    prepareRenderResult(m_updateTimer.isActive() ? QRectF() : QRectF(rect));
}

void SceneComposition::redrawBuffer(bool updateItems)
{
    m_drawOffset = QPointF();
    if (updateItems)
        m_scene.m_items->updateAll();
    m_invalidateTimer.stop();
    updateLayerCaches(SceneLayers::Rebuild);
    onUpdateTimer();
}

void SceneComposition::update(const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        scheduleUpdate();
        return;
    }
    // Items report world rectangles; the dirty region is in frame pixels.
    m_dirtyRegion.addRect(m_scene.worldToFrame().mapRect(rect).toAlignedRect());
    m_videoRenderTimer.stop();
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void SceneComposition::invalidateAllCache()
{
    if (!m_invalidateTimer.isActive())
        m_invalidateTimer.start();
}

void SceneComposition::onInvalidateAllCache()
{
    m_invalidateTimer.stop();
    updateLayerCaches(SceneLayers::Rebuild);
    onUpdateTimer();
}

void SceneComposition::onSmoothingDebounce()
{
    // Smooth rendering is turned on before the rebuild so that layerContext hands it to the
    // layers.
    m_smoothRendering = true;
    m_invalidateTimer.stop();
    updateLayerCaches(SceneLayers::Rebuild);
    onUpdateTimer();
}

// ---- Layers --------------------------------------------------------------------------------

SceneLayers::Context SceneComposition::layerContext() const
{
    const AnnotTransformGridBox* frame = &m_scene.m_selection->frame();
    SceneLayers::Context context;
    context.items = &m_scene.m_items->list();
    context.worldToFrame = m_scene.worldToFrame();
    context.smooth = m_smoothRendering;
    context.selectMode = m_scene.workMode() == DrawEngineScene::Select;
    context.hasTarget = frame->hasTarget();
    context.targetIndex = m_scene.m_items->indexOf(frame->target());
    return context;
}

void SceneComposition::updateLayerCaches(int mode, int index)
{
    const SceneLayers::Context context = layerContext();
    m_layers.update(mode, index, context);
    // The active layer is used only in Select mode. It is cleared each time and gets the selected
    // target alone, drawn in frame coordinates, so a moved target leaves no stale copy.
    if (m_scene.workMode() != DrawEngineScene::Select || !m_layers.exists())
        return;
    m_layers.checkCreateActive(m_drawOffset);
    m_layers.clearActive();
    if (context.targetIndex != -1) {
        QPainter painter(m_layers.active());
        painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        m_scene.m_items->at(context.targetIndex)->draw(&painter, context.worldToFrame);
    }
}

void SceneComposition::drawTopItem()
{
    const int last = m_scene.m_items->count() - 1;
    m_layers.drawItemsRange(m_layers.above(), last, last, layerContext());
}

void SceneComposition::composeAnnotationLayers()
{
    const AnnotTransformGridBox* gridBox = &m_scene.m_selection->frame();
    m_layers.compose(m_scene.workMode() == DrawEngineScene::Draw);
    if (!gridBox->hasTarget() || !m_layers.annotation())
        return;
    // The selection outline is mapped from world to frame and stroked twice: the solid pen first,
    // then the dotted pen over it.
    const QPainterPath frame = m_scene.worldToFrame().map(gridBox->drawPath());
    QPainter painter(m_layers.annotation());
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    painter.strokePath(frame, gridBox->getBoundingSizeGripRectPen());
    painter.strokePath(frame, gridBox->getBoundingSizeGripRectPenDOT());
}

// ---- Composition ---------------------------------------------------------------------------

void SceneComposition::onUpdateTimer()
{
    // Stopped first because the method is also called directly; without an annotation layer or a
    // result image, nothing is composed.
    m_updateTimer.stop();
    if (!m_layers.annotation() || !m_resultImage)
        return;
    // The eraser and freehand strokes preview straight in the annotation picture.
    if (!m_scene.m_input->previewing()) {
        updateLayerCaches(SceneLayers::Refresh);
        composeAnnotationLayers();
    }
    // An empty dirty region yields an empty rect, which prepareRenderResult treats as the whole
    // frame.
    prepareRenderResult(m_dirtyRegion.boundingRect());
    m_dirtyRegion = QPainterPath();
}

void SceneComposition::prepareRenderResult(const QRectF& rect)
{
    m_updateTimer.stop();
    // Until the first view or frame size is known the result is a null image.
    if (!m_resultImage || m_resultImage->isNull())
        return;
    const EdgeMask& mask = m_scene.m_geometry->edgeMask();
    PresenterManager* presenterManager = m_scene.m_presenterManager.data();
    QWidget* view = m_scene.m_view;
    const bool whole = rect.width() <= 0 || rect.height() <= 0;
    const bool masked = mask.isShown();
    if (whole)
        m_resultImage->fill(DrawEngineScene::FillBackgroundColor);
    {
        QPainter painter(m_resultImage.get());
        if (!whole) {
            // A partial pass clears and clips to the rect only, so pixels outside keep the
            // previous composition.
            painter.fillRect(rect.toRect(), DrawEngineScene::FillBackgroundColor);
            painter.setClipRect(rect.toRect());
        }
        if (masked) {
            // The mask rect is painted, and drawing is then also confined to the mask's clip rect.
            painter.fillRect(mask.maskRect, mask.color);
            painter.setClipRect(mask.clipRect, Qt::IntersectClip);
        }
        // The camera gets the offset rounded to whole pixels, while the annotations use the exact
        // one.
        paintCameraAndAnnotations(painter, QPoint(qRound(m_drawOffset.x()), qRound(m_drawOffset.y())));
        painter.setTransform(m_scene.viewToFrame());
        if (presenterManager)
            presenterManager->drawOnFrame(painter);
        if (view) {
            if (whole) {
                view->update();
            } else {
                // The view gets logical coordinates: with a ratio of 2, view rect (100,40,60,20)
                // becomes (50,20,30,10).
                const QRect viewRect = m_scene.frameToViewTransform().mapRect(rect).toRect();
                const qreal ratio = view->devicePixelRatioF();
                view->update(QTransform::fromScale(1 / ratio, 1 / ratio).mapRect(viewRect));
            }
        }
        if (masked) {
            // The mask is painted again without clip or transform, so presenter drawings cannot
            // cover the masked edge.
            painter.save();
            painter.setClipping(false);
            painter.resetTransform();
            painter.fillRect(mask.maskRect, mask.color);
            painter.restore();
        }
        if (presenterManager) {
            // The time stamp's record drawing goes last, over the mask, with the restored
            // view-to-frame transform.
            if (PresenterInterface* timeStamp = presenterManager->getToolByType(PresenterToolType::TimeStamp))
                timeStamp->drawOnRecordFrame(painter);
        }
    }
    // Runs after the painter's block has closed, so the frame handed over is fully painted.
    m_scene.m_snapshots->handOverRecordFrame(rect);
    // A running timer is not restarted, so its 40 ms period holds while frames keep coming.
    if (!m_videoRenderTimer.isActive())
        m_videoRenderTimer.start();
}

void SceneComposition::paintCameraAndAnnotations(QPainter& painter, const QPoint& cameraOffset)
{
    SceneCameraPainter* camera = m_scene.m_cameraPainter.get();
    // When drawAnnotationsOverPip is true, the inset is painted before the annotations, otherwise
    // after them; the main picture comes first.
    const bool pipUnderAnnotations = camera && camera->drawAnnotationsOverPip();
    if (camera) {
        camera->drawMainCamera(painter, cameraOffset);
        if (pipUnderAnnotations)
            camera->drawPip(painter);
    }
    if (m_layers.annotation() && !m_layers.annotation()->isNull())
        painter.drawImage(m_drawOffset, *m_layers.annotation());
    if (camera && !pipUnderAnnotations)
        camera->drawPip(painter);
}
