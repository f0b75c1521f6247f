/*
 * Builds the pictures that leave the scene. A snapshot request only queues its id and starts that
 * kind's zero-delay debounce, whose timeout goes to the scene's matching returnSnapshot slot, so a
 * burst of requests of one kind gets a single answer. renderSnapshot composes the current result
 * image with the edge mask, the presenter tools and the time stamp. The rect and polygon kinds cut
 * their region out of that picture. Record start and stop refresh the mask clip and the
 * composition, and handOverRecordFrame passes composed frames to the recorder, thinning out
 * partial updates.
 */
#include "engine/scenesnapshots.h"

#include "camera/transformmanager.h"
#include "core/debounce.h"
#include "engine/drawenginescene.h"
#include "engine/presenterinterface.h"
#include "engine/presentermanager.h"
#include "engine/scenecomposition.h"
#include "engine/sceneitems.h"
#include "engine/sceneviewgeometry.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {
// The recorder gets only every third partial composition; a whole-frame composition always goes
// through, see handOverRecordFrame.
constexpr int kRecordEveryNthPartial = 3;
}  // namespace

SceneSnapshots::SceneSnapshots(DrawEngineScene& scene)
    : m_scene(scene)
    , m_snapshotDebounce(new Debounce(0, &scene))
    , m_snapshotRectDebounce(new Debounce(0, &scene))
    , m_snapshotPolyDebounce(new Debounce(0, &scene))
{
    QObject::connect(m_snapshotDebounce, &Debounce::timeout, &scene, &DrawEngineScene::returnSnapshotSimple);
    QObject::connect(m_snapshotRectDebounce, &Debounce::timeout, &scene, &DrawEngineScene::returnSnapshotRect);
    QObject::connect(m_snapshotPolyDebounce, &Debounce::timeout, &scene, &DrawEngineScene::returnSnapshotPoly);
}

void SceneSnapshots::getSnapshot(const QUuid& uuid)
{
    // Ids pile up until the debounce fires; startIfIdle leaves a running debounce alone, so every
    // id queued before then is answered by the same picture.
    m_snapshotTags.append(uuid);
    m_snapshotDebounce->startIfIdle();
}

void SceneSnapshots::getSnapshotRect(const QUuid& tag, const QRectF& rect)
{
    // Only the latest region is kept: ids queued earlier are answered with a picture of this one.
    m_snapshotRect = rect;
    m_snapshotRectTags.append(tag);
    m_snapshotRectDebounce->startIfIdle();
}

void SceneSnapshots::getSnapshotFree(const QUuid& tag, const QPolygonF& poly)
{
    m_snapshotPolygon = poly;
    m_snapshotPolyTags.append(tag);
    m_snapshotPolyDebounce->startIfIdle();
}

void SceneSnapshots::returnSnapshotSimple()
{
    // std::exchange takes the queued ids and leaves the list empty in one step, so the next
    // request starts a new batch.
    const QList<QUuid> ids = std::exchange(m_snapshotTags, {});
    emit m_scene.snapshotToGui(ids, renderSnapshot());
}

void SceneSnapshots::returnSnapshotRect()
{
    // An empty region is not answered: its ids wait for a request with a usable one.
    if (m_snapshotRect.width() <= 0 || m_snapshotRect.height() <= 0)
        return;
    const QList<QUuid> ids = std::exchange(m_snapshotRectTags, {});
    const QRectF area = m_scene.frameToViewTransform().adjoint().mapRect(m_snapshotRect);
    // If the whole picture is null, the transparent picture still goes out and the ids are
    // answered.
    QImage picture(qRound(area.width()), qRound(area.height()), DrawEngineScene::ImageCreateFormat);
    picture.fill(Qt::transparent);
    const QImage whole = renderSnapshot();
    if (!whole.isNull() && !picture.isNull()) {
        QPainter painter(&picture);
        // The part of the whole picture under `area` lands at the origin: an area at (40, 30) of
        // size 100 x 50 copies pixels 40..139 by 30..79.
        painter.drawImage(QPointF(0, 0), whole, area);
    }
    emit m_scene.snapshotToGui(ids, picture);
}

void SceneSnapshots::returnSnapshotPoly()
{
    if (m_snapshotPolygon.isEmpty())
        return;
    const QList<QUuid> ids = std::exchange(m_snapshotPolyTags, {});
    const QPolygonF shape = m_scene.frameToViewTransform().adjoint().map(m_snapshotPolygon);
    const QRectF area = shape.boundingRect();
    QImage picture(qRound(area.width()), qRound(area.height()), DrawEngineScene::ImageCreateFormat);
    picture.fill(Qt::transparent);
    const QImage whole = renderSnapshot();
    if (!whole.isNull() && !picture.isNull()) {
        QPainterPath clip;
        clip.addPolygon(shape);
        clip.closeSubpath();
        // The clip is built in the whole picture's coordinates and shifted so the polygon's
        // bounding corner sits at the origin, where drawImage puts `area`; pixels outside the
        // polygon stay transparent.
        clip.translate(-clip.boundingRect().topLeft());
        QPainter painter(&picture);
        painter.setClipPath(clip, Qt::ReplaceClip);
        painter.drawImage(QPointF(0, 0), whole, area);
    }
    emit m_scene.snapshotToGui(ids, picture);
}

QImage SceneSnapshots::renderSnapshot()
{
    // While the view has no size (closed, or not laid out yet) there is no picture to give.
    const QImage* result = m_scene.m_composition->resultImage();
    if (!result || result->isNull())
        return QImage();
    QImage picture(result->size(), DrawEngineScene::ImageCreateFormat);
    // The picture starts from the background colour, so parts the composition leaves transparent
    // come out filled.
    picture.fill(DrawEngineScene::FillBackgroundColor);
    QPainter painter(&picture);
    const EdgeMask& mask = m_scene.m_geometry->edgeMask();
    // The mask is used only when it is shown and both of its rectangles have area; otherwise
    // nothing is clipped.
    const bool masked = mask.isShown() && mask.maskRect.width() > 0 && mask.maskRect.height() > 0
        && mask.clipRect.width() > 0 && mask.clipRect.height() > 0;
    if (masked) {
        painter.fillRect(mask.maskRect, mask.color);
        // From here the camera, the annotations and the presenters are painted inside clipRect
        // only.
        painter.setClipRect(mask.clipRect, Qt::ReplaceClip);
    }
    m_scene.m_composition->paintCameraAndAnnotations(painter, QPoint(0, 0));
    if (m_scene.m_presenterManager)
        m_scene.m_presenterManager->renderSnapshot(painter);
    if (masked) {
        // With clipping off the mask is painted again over everything drawn so far; the time stamp
        // comes after it and stays on top.
        painter.setClipping(false);
        painter.fillRect(mask.maskRect, mask.color);
    }
    if (m_scene.m_presenterManager) {
        PresenterInterface* timeStamp = m_scene.m_presenterManager->getToolByType(PresenterToolType::TimeStamp);
        if (timeStamp)
            timeStamp->renderSnapshot(painter);
    }
    return picture;
}

void SceneSnapshots::recordStarted()
{
    m_scene.m_geometry->recalcMaskClip();
    // Dropping every cache makes the next composition start from scratch.
    m_scene.m_composition->invalidateAllCache();
    m_scene.m_composition->scheduleUpdate();
}

void SceneSnapshots::recordStopped()
{
    m_scene.m_composition->stopVideoRender();
    m_scene.m_geometry->recalcMaskClip();
}

QImage SceneSnapshots::lastFrame() const
{
    if (!m_scene.m_transformManager)
        return QImage();
    // The canvas has the camera's resolution; an empty resolution gives a null image, returned as
    // is.
    QImage frame(m_scene.m_transformManager->cameraResolution(), DrawEngineScene::ImageCreateFormat);
    if (frame.isNull())
        return frame;
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    // Items are drawn in list order through the annotation-to-camera transform, so later items
    // cover earlier ones.
    const QTransform toCamera = m_scene.m_transformManager->annotationToCameraTransform();
    for (const ItemInterface* item : m_scene.m_items->list())
        item->draw(&painter, toCamera);
    return frame;
}

void SceneSnapshots::annotationsCash(QImage& resalt) const
{
    // Before the first frame size there is no annotation picture: a null image.
    const QImage* annotation = m_scene.m_composition->layers().annotation();
    // copy() makes a deep copy, so the caller's image shares no pixels with the annotation layer.
    resalt = annotation ? annotation->copy() : QImage();
}

void SceneSnapshots::handOverRecordFrame(const QRectF& rect)
{
    if (!m_scene.m_recordHelper)
        return;
    // An empty rect marks a whole-frame composition. With the limit of 3, the first and second
    // partials after a handover return early and the third is handed over and resets the count; a
    // whole frame is always handed over and also resets it.
    const bool whole = rect.width() <= 0 || rect.height() <= 0;
    if (!whole && ++m_partialsSinceRecordFrame < kRecordEveryNthPartial)
        return;
    m_partialsSinceRecordFrame = 0;
    // The recorder gets a shared copy; the next composition detaches from it before painting,
    // so the frame it holds never changes under it.
    emit m_scene.recordFrame(*m_scene.m_composition->resultImage());
}
