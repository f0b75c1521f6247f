/*
 * Scene facade that owns the item list, composition, selection, view geometry, snapshot and input
 * parts and mostly forwards each public call to one of them. It also wires the outside
 * collaborators: the transform manager supplies the view, frame and world transforms (identity
 * when none is set), the camera manager is wrapped as the camera painter, and the record helper
 * receives recorded frames. Calls that change an item's look or the item list first drop the
 * composition's restore cache. History entries are written by pushStateHelper and replayed by
 * applyState, which recreates, removes or updates items and then repaints only from the first
 * changed item upward.
 */
#include "engine/drawenginescene.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "engine/annottransformgridbox.h"
#include "engine/enginelog.h"
#include "engine/itemcreator.h"
#include "engine/presentermanager.h"
#include "engine/scenecamerapainter.h"
#include "engine/scenecomposition.h"
#include "engine/sceneinput.h"
#include "engine/sceneitems.h"
#include "engine/sceneselection.h"
#include "engine/scenesnapshots.h"
#include "engine/sceneviewgeometry.h"
#include "engine/simpleannottext.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"

#include <QDebug>
#include <QMetaMethod>

#include <cmath>
#include <utility>

// World extent in annotation units; getSceneRect centres it on the origin and setTransformManager
// hands it to the transform manager as the annotation world size.
const QSizeF DrawEngineScene::SCENE_SIZE(4000, 3000);
const QPointF DrawEngineScene::SinglePressShift(1e-5, 1e-5);
QColor DrawEngineScene::FillBackgroundColor = Qt::black;

namespace __internal {
// The camera manager as the composition sees it.
class CameraManagerPainter : public SceneCameraPainter
{
public:
    // Takes the shared pointer by value and moves it in, so the camera manager stays alive for as
    // long as this painter exists.
    explicit CameraManagerPainter(QSharedPointer<CameraManager> manager)
        : m_manager(std::move(manager))
    {
    }
    void drawMainCamera(QPainter& painter, const QPoint& offset) override { m_manager->drawMainCamera(painter, offset); }
    void drawPip(QPainter& painter) override { m_manager->drawPip(painter); }
    bool drawAnnotationsOverPip() const override { return m_manager->drawAnnotationsOverPip(); }

private:
    QSharedPointer<CameraManager> m_manager;
};
}  // namespace __internal

// Each part receives the scene by reference and calls back into it. No collaborator is set here,
// so the transform getters return identity until setTransformManager runs.
DrawEngineScene::DrawEngineScene(QObject* parent)
    : CameraScene(parent)
    , m_items(std::make_unique<SceneItems>())
    , m_composition(std::make_unique<SceneComposition>(*this))
    , m_selection(std::make_unique<SceneSelection>(*this))
    , m_geometry(std::make_unique<SceneViewGeometry>(*this))
    , m_snapshots(std::make_unique<SceneSnapshots>(*this))
    , m_input(std::make_unique<SceneInput>(*this))
{
}

DrawEngineScene::~DrawEngineScene()
{
    // Timers are stopped first so no timer slot reaches a part while the scene is torn down; the
    // transform manager's signals are cut for the same reason.
    m_composition->stopTimers();
    m_input->stopTimers();
    disconnectTransformManager();
    // The frame drops its target before the items are deleted below, so it never holds a pointer
    // to a deleted item.
    m_selection->frame().setTargetItem(nullptr);
    // Items still being drawn go first, then the items of the scene.
    m_input.reset();
    m_items->deleteAll();
}

// ---- Collaborators -------------------------------------------------------------------------

void DrawEngineScene::setView(QWidget* view)
{
    m_view = view;
    // A null view is stored without any re-layout; a real one lays the scene out at the widget's
    // device size at once.
    if (view)
        changeView(m_geometry->viewWidgetDeviceSize());
}

void DrawEngineScene::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // The same manager again changes nothing. The old manager's signals are cut before the new one
    // is stored, and the new one learns the world size before its signals are connected.
    if (manager == m_transformManager)
        return;
    disconnectTransformManager();
    m_transformManager = manager;
    if (m_transformManager) {
        m_transformManager->setAnnotationWorldSize(SCENE_SIZE.toSize());
        connectTransformManager();
    }
}

void DrawEngineScene::connectTransformManager()
{
    connect(m_transformManager.data(), &TransformManager::bufferSizeChange, this, &DrawEngineScene::bufferSizeChange);
    connect(m_transformManager.data(), &TransformManager::updateRequest, this,
            &DrawEngineScene::updateRequestTransformManager);
}

void DrawEngineScene::disconnectTransformManager()
{
    if (!m_transformManager)
        return;
    disconnect(m_transformManager.data(), &TransformManager::bufferSizeChange, this, &DrawEngineScene::bufferSizeChange);
    disconnect(m_transformManager.data(), &TransformManager::updateRequest, this,
               &DrawEngineScene::updateRequestTransformManager);
}

void DrawEngineScene::setPresenterManager(const QSharedPointer<PresenterManager>& manager)
{
    if (manager != m_presenterManager)
        m_presenterManager = manager;
}

void DrawEngineScene::setCameraManager(const QSharedPointer<CameraManager>& manager)
{
    // The adapter is rebuilt for each new manager and a null manager leaves no camera painter.
    // setCameraPainter can install a painter directly; a later change of camera manager replaces
    // it.
    if (manager == m_cameraManager)
        return;
    m_cameraManager = manager;
    m_cameraPainter.reset();
    if (manager)
        m_cameraPainter = std::make_shared<__internal::CameraManagerPainter>(manager);
}

void DrawEngineScene::setCameraPainter(const std::shared_ptr<SceneCameraPainter>& painter)
{
    m_cameraPainter = painter;
}

void DrawEngineScene::setRecordHelper(const QSharedPointer<RecordHelper>& helper)
{
    if (helper == m_recordHelper)
        return;
    // Only the current helper receives recordFrame; the old one is disconnected first, so frames
    // are never delivered to two helpers.
    if (m_recordHelper)
        disconnect(this, &DrawEngineScene::recordFrame, m_recordHelper.data(), &RecordHelper::addVideoFrame);
    m_recordHelper = helper;
    if (m_recordHelper)
        connect(this, &DrawEngineScene::recordFrame, m_recordHelper.data(), &RecordHelper::addVideoFrame);
}

void DrawEngineScene::setSnapShotDrawer(const QSharedPointer<SnapShotDrawer>& drawer)
{
    m_snapShotDrawer = drawer;
}

QTransform DrawEngineScene::viewToAnnotationTransform() const
{
    return m_transformManager ? m_transformManager->viewToAnnotationTransform() : QTransform();
}

QTransform DrawEngineScene::logicalPixelToAnnotationScale() const
{
    // Without a transform manager the result is identity. The device pixel ratio (1.0 with no
    // view) is applied after the view-to-annotation scale: a scale of 0.5 with ratio 2 gives an
    // overall factor of 1.0.
    if (!m_transformManager)
        return QTransform();
    const qreal ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
    return m_transformManager->viewToAnnotationScale() * QTransform::fromScale(ratio, ratio);
}

QTransform DrawEngineScene::frameToViewTransform() const
{
    return m_transformManager ? m_transformManager->frameToViewTransform() : QTransform();
}

// Takes world points to the view (inverse of view-to-annotation) and then to the output frame
// (inverse of frame-to-view), since a QTransform product applies its left factor first; a singular
// transform inverts to identity.
QTransform DrawEngineScene::worldToFrame() const
{
    // inverted() maps like the adjoint but stays affine, which keeps painting on the fast path.
    return viewToAnnotationTransform().inverted() * frameToViewTransform().inverted();
}

QTransform DrawEngineScene::viewToFrame() const
{
    return frameToViewTransform().inverted();
}

// ---- Items ---------------------------------------------------------------------------------

void DrawEngineScene::addItem(ItemInterface* item)
{
    // When the item list refuses the item nothing is drawn; otherwise only drawTopItem runs, with
    // no full redraw asked for here.
    if (!m_items->append(item))
        return;
    m_composition->drawTopItem();
}

ItemInterface* DrawEngineScene::itemAt(const QPointF& worldPos) const
{
    return m_items->topmostAt(worldPos);
}

bool DrawEngineScene::itemsAt(const QPointF& worldPos, std::vector<ItemInterface*>& out) const
{
    return m_items->allAt(worldPos, out);
}

int DrawEngineScene::findIndexByItem(const ItemInterface* item) const
{
    return m_items->indexOf(item);
}

const std::vector<ItemInterface*>& DrawEngineScene::sceneItems() const
{
    return m_items->list();
}

QSet<int> DrawEngineScene::itemsListId() const
{
    return m_items->ids();
}

void DrawEngineScene::showEgg(bool show)
{
    m_items->showEgg(show);
}

QRectF DrawEngineScene::getSceneRect() const
{
    // Centred on the origin: with 4000 by 3000 this spans (-2000, -1500) to (2000, 1500).
    return QRectF(-SCENE_SIZE.width() / 2, -SCENE_SIZE.height() / 2, SCENE_SIZE.width(), SCENE_SIZE.height());
}

AnnotTransformGridBox* DrawEngineScene::selectionFrame() const
{
    // The frame is owned by the selection part, so the pointer stays valid as long as the scene
    // does.
    return &m_selection->frame();
}

ItemInterface* DrawEngineScene::selectedItem() const
{
    return m_selection->selectedItem();
}

QImage DrawEngineScene::lastFrame() const
{
    return m_snapshots->lastFrame();
}

void DrawEngineScene::annotationsCash(QImage& resalt) const
{
    m_snapshots->annotationsCash(resalt);
}

void DrawEngineScene::getSceneObjectsCount()
{
    emit sceneObjectsCount(m_items->count());
}

void DrawEngineScene::showTransformCursor(const CursorTypes& cursor, const TransformParameter& region, int d,
                                          double itemRotation)
{
    // Re-emitted unchanged, item rotation included.
    emit showCursor(cursor, region, d, itemRotation);
}

// ---- Selection -----------------------------------------------------------------------------

void DrawEngineScene::selectItem(int itemIndex)
{
    m_selection->selectItem(itemIndex);
}

void DrawEngineScene::selectItem(ItemInterface* item)
{
    m_selection->selectItem(item);
}

void DrawEngineScene::deselectItemsHelper(bool noCommit)
{
    m_selection->deselectItemsHelper(noCommit);
}

void DrawEngineScene::commitObjectState(int)
{
    // The int argument is ignored.
    m_selection->commitObjectState();
}

void DrawEngineScene::deleteItemHelper(ItemInterface* item)
{
    m_selection->deleteItemHelper(item);
}

void DrawEngineScene::deleteSelectedItem()
{
    deleteItemHelper(nullptr);
}

void DrawEngineScene::deselectItems()
{
    deselectItemsHelper(false);
}

void DrawEngineScene::changeSelectedItemFont(QFont newFont)
{
    // The restore cache is dropped before the selected item changes, here and in the other style
    // setters below, so a cached picture with the old look is not reused.
    m_composition->restoreCache().invalidate();
    m_selection->changeSelectedItemFont(newFont);
}

void DrawEngineScene::changeSelectedItemColor(QColor newColor)
{
    m_composition->restoreCache().invalidate();
    m_selection->changeSelectedItemColor(newColor);
}

void DrawEngineScene::changeSelectedItempenWidth(double newWidth)
{
    m_composition->restoreCache().invalidate();
    m_selection->changeSelectedItempenWidth(newWidth);
}

void DrawEngineScene::changeSelectedItemPenOpacity(double newOpacity)
{
    m_composition->restoreCache().invalidate();
    m_selection->changeSelectedItemPenOpacity(newOpacity);
}

void DrawEngineScene::copySelectedObject()
{
    m_selection->copySelectedObject();
}

void DrawEngineScene::insertItemToScene(ItemInterface* item, ObjectPosition position, QRectF rc, bool needPrepare)
{
    m_composition->restoreCache().invalidate();
    m_selection->insertItemToScene(item, position, rc, needPrepare);
}

// ---- History -------------------------------------------------------------------------------

void DrawEngineScene::pushStateHelper(SceneAction::ActionType type, ItemInterface* item, const ItemMemento* memento,
                                      SceneAction::SkipActionMode skip, const QSet<int>& ids)
{
    // Every history entry means the scene changed, so the restore cache is dropped first.
    m_composition->restoreCache().invalidate();
    // The entry is owned here until it is released to the pushState receiver; with no receiver
    // connected it is freed on return.
    auto entry = std::make_unique<SceneAction>(skip);
    entry->actionType = type;
    // An empty id set records every current item id; applyState later compares this set with the
    // live ids to find items to remove or recreate.
    entry->setItemIds(ids.isEmpty() ? itemsListId() : ids);
    // Add, remove and change entries copy the item's memento with its id and type. A null item, or
    // one without a memento, is only logged and the entry is still pushed without them.
    if (type == SceneAction::ActionAdd || type == SceneAction::ActionRemove || type == SceneAction::ActionChange) {
        if (item && item->getMemento()) {
            entry->memento = std::make_unique<ItemMemento>(*item->getMemento());
            entry->itemId = item->id();
            entry->itemType = item->typeItem();
        } else {
            qCDebug(lcEngine) << "try to pushStateHelper for null object";
        }
    } else if (type == SceneAction::ActionWholeScene) {
        // A whole-scene entry hands every item, in list order, to setGroupEntries.
        entry->setGroupEntries(QVector<ItemInterface*>(m_items->list().begin(), m_items->list().end()));
    }
    // A memento passed by the caller replaces the item's own copy, but only with a skip mode other
    // than SkipNone.
    if (memento && skip != SceneAction::SkipNone)
        entry->memento = std::make_unique<ItemMemento>(*memento);
    // Nobody to take the entry (no history attached): it is dropped here.
    if (isSignalConnected(QMetaMethod::fromSignal(&DrawEngineScene::pushState)))
        emit pushState(entry.release(), 0);
}

void DrawEngineScene::pushStateHelperChangeGroupItems(const QVector<ItemInterface*>& changed,
                                                      SceneAction::SkipActionMode skip)
{
    // An empty change list pushes nothing and leaves the cache as it is.
    if (changed.isEmpty())
        return;
    m_composition->restoreCache().invalidate();
    auto entry = std::make_unique<SceneAction>(skip);
    entry->actionType = SceneAction::ActionChangeGroup;
    // The current ids are stored so that replay keeps the item set as it is now.
    entry->setItemIds(itemsListId());
    entry->setGroupEntries(changed);
    if (isSignalConnected(QMetaMethod::fromSignal(&DrawEngineScene::pushState)))
        emit pushState(entry.release(), 0);
}

// ---- Redraw requests and composition -------------------------------------------------------

const SceneLayers& DrawEngineScene::layers() const
{
    return m_composition->layers();
}

const QImage* DrawEngineScene::resultImage() const
{
    return m_composition->resultImage();
}

bool DrawEngineScene::smoothRendering() const
{
    return m_composition->smoothRendering();
}

QPointF DrawEngineScene::drawOffset() const
{
    return m_composition->drawOffset();
}

void DrawEngineScene::redraw()
{
    m_composition->redraw();
}

void DrawEngineScene::redrawForce()
{
    m_composition->redrawForce();
}

void DrawEngineScene::redrawPartial(QRect rect)
{
    m_composition->redrawPartial(rect);
}

void DrawEngineScene::redrawBuffer(bool updateItems)
{
    m_composition->redrawBuffer(updateItems);
}

void DrawEngineScene::update(const QRectF& rect)
{
    // The selection frame asks for redraws while it changes its item.
    if (m_selection->hasSelection())
        m_composition->restoreCache().invalidate();
    m_composition->update(rect);
}

void DrawEngineScene::invalidateAllCache()
{
    // Unlike onInvalidateAllchache, this also drops the restore cache.
    m_composition->restoreCache().invalidate();
    m_composition->invalidateAllCache();
}

void DrawEngineScene::onInvalidateAllchache()
{
    m_composition->onInvalidateAllCache();
}

void DrawEngineScene::updateRequestTransformManager()
{
    // A transform change redraws the scene, then lets the presenter manager, when set, update its
    // tools.
    redraw();
    if (m_presenterManager)
        m_presenterManager->updateTools();
}

void DrawEngineScene::updateBuffeerSmootDebounce()
{
    m_composition->onSmoothingDebounce();
}

void DrawEngineScene::onVideoRenderTimer()
{
    // Both timers end in the same composition handler.
    m_composition->onUpdateTimer();
}

void DrawEngineScene::onUpdateTimer()
{
    m_composition->onUpdateTimer();
}

// ---- View geometry -------------------------------------------------------------------------

QSize DrawEngineScene::viewSize() const
{
    return m_geometry->viewSize();
}

QSize DrawEngineScene::frameSize() const
{
    return m_geometry->frameSize();
}

double DrawEngineScene::inverseZoom() const
{
    return m_geometry->inverseZoom();
}

OrthogonalRotation DrawEngineScene::rotation() const
{
    return m_geometry->rotation();
}

double DrawEngineScene::rotationAngle() const
{
    return m_geometry->rotationAngle();
}

bool DrawEngineScene::isMirrored() const
{
    return m_geometry->isMirrored();
}

const EdgeMask& DrawEngineScene::edgeMask() const
{
    return m_geometry->edgeMask();
}

void DrawEngineScene::onStartApp()
{
    if (m_view)
        changeView(m_geometry->viewWidgetDeviceSize());
}

void DrawEngineScene::changeView(QSize viewSize)
{
    m_geometry->changeView(viewSize);
}

void DrawEngineScene::changeVideoFrameSize(QSizeF)
{
    // The size is ignored; changeView runs with its default argument.
    changeView();
}

void DrawEngineScene::changeVideoResolutionNoRotation(QSize newSize)
{
    m_geometry->changeVideoResolutionNoRotation(newSize);
}

void DrawEngineScene::bufferSizeChange(QSize size)
{
    m_geometry->bufferSizeChange(size);
}

void DrawEngineScene::changeBufferSize(QSize bufferSize, QPoint offset)
{
    m_geometry->changeBufferSize(bufferSize, offset);
}

void DrawEngineScene::sceneRotation(OrthogonalRotation value)
{
    m_geometry->sceneRotation(value);
}

void DrawEngineScene::setenableMask(bool on)
{
    m_geometry->setMaskEnabled(on);
}

void DrawEngineScene::setmaskEdges(Qt::Edges edges)
{
    m_geometry->setMaskEdges(edges);
}

void DrawEngineScene::setmaskColor(QColor color)
{
    m_geometry->setMaskColor(color);
}

void DrawEngineScene::setmaskSize(double value, double minSizePx)
{
    m_geometry->setMaskSize(value, minSizePx);
}

void DrawEngineScene::setZoom(double zoomFactor, QPointF)
{
    // The inverse of such a factor would poison every transform.
    if (!std::isfinite(zoomFactor) || zoomFactor <= 0)
        return;
    m_geometry->setZoom(zoomFactor);
}

void DrawEngineScene::setZoomDebounce()
{
    // Reapplies the current zoom: an inverse zoom of 0.5 gives a factor of 2, while an inverse of
    // zero gives infinity, which setZoom rejects.
    setZoom(1.0 / m_geometry->inverseZoom());
}

void DrawEngineScene::selectedUpdateAfterZoom()
{
    // After the geometry settles at the new zoom, the object toolbar is placed again for the
    // selected item.
    m_geometry->selectedUpdateAfterZoom();
    if (m_selection->hasSelection())
        m_selection->showObjectToolBarHelper(m_selection->selectedItem());
}

void DrawEngineScene::beginPan(QPointF)
{
    m_geometry->beginPan();
}

void DrawEngineScene::panScene(QPointF delta)
{
    m_geometry->panScene(delta);
}

void DrawEngineScene::endPan()
{
    m_geometry->endPan();
}

void DrawEngineScene::zoomMagnifier(double zoom, QPointF)
{
    m_geometry->zoomMagnifier(zoom);
}

void DrawEngineScene::drawMagnifierAnnotations(QPoint centerPos, QImage* buffer, bool useSmooth)
{
    m_geometry->drawMagnifierAnnotations(centerPos, buffer, useSmooth);
}

void DrawEngineScene::setMirrorToScene(bool on)
{
    // Mirroring an item flips it, so a repeated request would flip the drawing back.
    if (on == m_geometry->isMirrored())
        return;
    // The restore cache is dropped before the scene flips its items.
    m_composition->restoreCache().invalidate();
    m_geometry->setMirrorToScene(on);
}

void DrawEngineScene::setFullScreenMode(bool)
{
    // The flag is ignored; only a transform manager update is requested.
    if (m_transformManager)
        m_transformManager->update(100);
}

void DrawEngineScene::drawAnnotationsAllow(bool on)
{
    m_inputEnabled = !on;
    m_composition->scheduleUpdate();
}

// ---- Input ---------------------------------------------------------------------------------

void DrawEngineScene::mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    m_input->mousePress(pos, buttons, modifiers, id);
}

void DrawEngineScene::mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A single pointer becomes touch id 0 with one location, so single-pointer and multi-touch
    // moves share one path.
    mouseMoveMulti2({{0, {pos}}}, buttons, modifiers);
}

void DrawEngineScene::mouseMoveMulti2(std::unordered_map<int, std::vector<QPointF>> locations,
                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    m_input->mouseMoveMulti2(locations, buttons, modifiers);
}

void DrawEngineScene::mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    m_input->mouseRelease(pos, buttons, modifiers, id);
}

void DrawEngineScene::mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    m_input->mouseDoubleClick(pos, buttons, modifiers);
}

void DrawEngineScene::drawItemTypeChange(const ItemInterface* it, WorkMode mode)
{
    m_input->drawItemTypeChange(it, mode);
}

ItemInterface* DrawEngineScene::drawingMouseItem() const
{
    return m_input->drawingMouseItem();
}

void DrawEngineScene::onEraserUpdateTimer()
{
    m_input->onEraserUpdateTimer();
}

void DrawEngineScene::onCreateImageDebounce()
{
    m_input->onCreateImageDebounce();
}

// ---- Snapshots and recording ---------------------------------------------------------------

void DrawEngineScene::getSnapshot(QUuid uuid)
{
    m_snapshots->getSnapshot(uuid);
}

void DrawEngineScene::getSnapshotRect(QUuid tag, QRectF rect)
{
    m_snapshots->getSnapshotRect(tag, rect);
}

void DrawEngineScene::getSnapshotFree(QUuid tag, QPolygonF poly)
{
    m_snapshots->getSnapshotFree(tag, poly);
}

void DrawEngineScene::returnSnapshotSimple()
{
    m_snapshots->returnSnapshotSimple();
}

void DrawEngineScene::returnSnapshotRect()
{
    m_snapshots->returnSnapshotRect();
}

void DrawEngineScene::returnSnapshotPoly()
{
    m_snapshots->returnSnapshotPoly();
}

QImage DrawEngineScene::renderSnapshot()
{
    return m_snapshots->renderSnapshot();
}

void DrawEngineScene::recordStarted(QSize)
{
    m_snapshots->recordStarted();
}

void DrawEngineScene::recordStopped()
{
    m_snapshots->recordStopped();
}


// ---- Text ----------------------------------------------------------------------------------

void DrawEngineScene::applyState(const SceneAction& state, int)
{
    // The selection is dropped first with noCommit set, so the frame holds no item that may be
    // replaced or erased below.
    m_selection->deselectItemsHelper(true);
    const QSet<int> current = itemsListId();
    // extra holds live ids absent from the entry and missing holds entry ids with no live item:
    // live {1, 2, 3} against recorded {2, 3, 4} gives extra {1} and missing {4}.
    const QSet<int> extra = QSet<int>(current).subtract(state.itemIds);
    const QSet<int> missing = QSet<int>(state.itemIds).subtract(current);
    // A copy of the stacking order, compared with the new order at the end.
    const std::vector<ItemInterface*> before = m_items->list();
    QSet<const ItemInterface*> touched;

    // Linear search by id, null when no item has it.
    const auto itemWithId = [this](int id) -> ItemInterface* {
        for (ItemInterface* item : m_items->list()) {
            if (item->id() == id)
                return item;
        }
        return nullptr;
    };
    const auto restore = [this](int type, int id, const ItemMemento* memento) {
        // Recreates an item of the recorded type and id through ItemCreator, gives it the memento
        // and puts it on top; a type that yields no item makes nothing. Pen and highlighter items
        // are then finished with endDrawByMouse, as if their stroke had just ended.
        ItemInterface* item = ItemCreator::create(type, this, id);
        if (!item)
            return;
        item->setMemento(memento);
        m_items->append(item);
        item->update(QRectF());
        if (item->typeItem() == ItemInterface::PenKind || item->typeItem() == ItemInterface::HighlighterKind)
            item->endDrawByMouse(QPointF());
    };
    const auto applyTo = [&itemWithId, &touched](int id, const ItemMemento* memento) {
        // Id 0 is never looked up. The item keeps its place in the list but is marked touched, so
        // the layer rebuild starts no higher than it.
        if (ItemInterface* item = id != 0 ? itemWithId(id) : nullptr) {
            item->setMemento(memento);
            touched.insert(item);
        }
    };

    switch (state.actionType) {
    case SceneAction::ActionBase:
    case SceneAction::ActionClear:
        // Base and clear empty the scene: the selection is dropped again, this time without
        // noCommit, before every item is deleted.
        m_selection->deselectItemsHelper(false);
        m_items->deleteAll();
        break;
    case SceneAction::ActionAdd:
        // An added item that is not live is recreated from the memento; an id that is still live
        // gets the memento applied in place.
        if (missing.contains(state.itemId)) {
            if (state.itemId == 0 || !itemWithId(state.itemId))
                restore(state.itemType, state.itemId, state.memento.get());
        } else {
            applyTo(state.itemId, state.memento.get());
        }
        break;
    case SceneAction::ActionRemove:
        // Id 0 is skipped.
        if (state.itemId != 0)
            m_items->erase(itemWithId(state.itemId));
        break;
    case SceneAction::ActionChange:
        applyTo(state.itemId, state.memento.get());
        break;
    case SceneAction::ActionWholeScene:
        // Each recorded item is recreated on top, in entry order.
        for (const SceneAction::GroupEntry& entry : state.groupEntries)
            restore(entry.type, entry.id, entry.memento.get());
        break;
    case SceneAction::ActionChangeGroup:
        for (const SceneAction::GroupEntry& entry : state.groupEntries)
            applyTo(entry.id, entry.memento.get());
        break;
    default:
        break;
    }
    // Whatever the action, live items absent from the entry's id set are erased, except id 0.
    for (int id : extra) {
        if (id != 0)
            m_items->erase(itemWithId(id));
    }
    // The items below the first one that moved, went or changed are repainted from a picture.
    const std::vector<ItemInterface*>& after = m_items->list();
    // Counts the leading items that kept their pointer and place and were not touched: before [A,
    // B, C] and after [A, B, D] with B touched gives 1, so repainting starts at B.
    std::size_t firstChanged = 0;
    while (firstChanged < after.size() && firstChanged < before.size() && after[firstChanged] == before[firstChanged] &&
           !touched.contains(after[firstChanged]))
        ++firstChanged;
    // Layers are rebuilt with the current world-to-frame transform, layer count and smoothing,
    // starting at firstChanged.
    m_composition->restoreCache().rebuildLayers(*m_composition, after, int(firstChanged), worldToFrame(),
                                                m_composition->layers().size(), m_composition->smoothRendering());
}

void DrawEngineScene::updateText(int idText, QString newText)
{
    // The cache is dropped, the text changed, then a composition update scheduled so the new text
    // shows.
    m_composition->restoreCache().invalidate();
    m_selection->updateText(idText, newText);
    m_composition->scheduleUpdate();
}

void DrawEngineScene::closeTextEdit()
{
    m_selection->closeTextEdit();
}

void DrawEngineScene::setTextMirrorWriteMode(const TextMirrorWriteMode& mode)
{
    m_textMirrorWriteMode = mode;
}
