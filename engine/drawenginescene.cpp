#include "engine/drawenginescene.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "core/debounce.h"
#include "engine/annottransformgridbox.h"
#include "engine/presenterinterface.h"
#include "engine/presentermanager.h"
#include "engine/scenecamerapainter.h"
#include "engine/scenecomposition.h"
#include "engine/sceneeraser.h"
#include "engine/sceneitems.h"
#include "engine/sceneselection.h"
#include "engine/sceneviewgeometry.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"
#include "recording/recordhelper.h"
#include "snapshots/snapshotdrawer.h"

#include <QDebug>
#include <QMetaMethod>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

const QSizeF DrawEngineScene::SCENE_SIZE(4000, 3000);
const QPointF DrawEngineScene::SinglePressShift(1e-5, 1e-5);
QColor DrawEngineScene::FillBackgroundColor = Qt::black;

namespace __internal {
// The camera manager as the composition sees it.
class CameraManagerPainter : public SceneCameraPainter
{
public:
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

namespace {
constexpr int kEraserUpdateMs = 20;
constexpr int kCreateImageDelayMs = 100;
constexpr int kRecordEveryNthPartial = 3;
const QPointF kInvalidPoint(INT_MIN, INT_MIN);

bool isInvalidPoint(const QPointF& point)
{
    return point == kInvalidPoint;
}

bool isFreehandKind(int kind)
{
    return kind == ItemInterface::PenKind || kind == ItemInterface::HighlighterKind;
}

}  // namespace

DrawEngineScene::DrawEngineScene(QObject* parent)
    : CameraScene(parent)
    , m_items(std::make_unique<SceneItems>())
    , m_composition(std::make_unique<SceneComposition>(*this))
    , m_selection(std::make_unique<SceneSelection>(*this))
    , m_geometry(std::make_unique<SceneViewGeometry>(*this))
    , m_eraser(std::make_unique<SceneEraser>())
{
    m_snapshotDebounce = new Debounce(0, this);
    m_snapshotRectDebounce = new Debounce(0, this);
    m_snapshotPolyDebounce = new Debounce(0, this);
    m_createImageDebounce = new Debounce(kCreateImageDelayMs, this);
    m_pendingPicturePos = kInvalidPoint;
    connect(m_snapshotDebounce, &Debounce::timeout, this, &DrawEngineScene::returnSnapshotSimple);
    connect(m_snapshotRectDebounce, &Debounce::timeout, this, &DrawEngineScene::returnSnapshotRect);
    connect(m_snapshotPolyDebounce, &Debounce::timeout, this, &DrawEngineScene::returnSnapshotPoly);
    connect(m_createImageDebounce, &Debounce::timeout, this, &DrawEngineScene::onCreateImageDebounce);
    m_eraserUpdateTimer.setInterval(kEraserUpdateMs);
    connect(&m_eraserUpdateTimer, &QTimer::timeout, this, &DrawEngineScene::onEraserUpdateTimer);
}

DrawEngineScene::~DrawEngineScene()
{
    m_composition->stopTimers();
    m_eraserUpdateTimer.stop();
    disconnectTransformManager();
    m_selection->frame().setTargetItem(nullptr);
    for (auto& stroke : activeStrokes)
        delete stroke.second;
    activeStrokes.clear();
    m_items->deleteAll();
}

// ---- Collaborators -------------------------------------------------------------------------

void DrawEngineScene::setView(QWidget* view)
{
    m_view = view;
    if (view)
        changeView(m_geometry->viewWidgetDeviceSize());
}

void DrawEngineScene::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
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

QTransform DrawEngineScene::frameToViewTransform() const
{
    return m_transformManager ? m_transformManager->frameToViewTransform() : QTransform();
}

QTransform DrawEngineScene::worldToFrame() const
{
    // inverted() maps like the adjoint but stays affine, which keeps painting on the fast path.
    return viewToAnnotationTransform().inverted() * frameToViewTransform().inverted();
}

QTransform DrawEngineScene::viewToFrame() const
{
    return frameToViewTransform().inverted();
}

bool DrawEngineScene::presenterIntercepts() const
{
    return m_presenterManager && m_presenterManager->interceptMouseMove();
}

// ---- Items ---------------------------------------------------------------------------------

void DrawEngineScene::addItem(ItemInterface* item)
{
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
    return QRectF(-SCENE_SIZE.width() / 2, -SCENE_SIZE.height() / 2, SCENE_SIZE.width(), SCENE_SIZE.height());
}

const AnnotTransformGridBox* DrawEngineScene::selectionFrame() const
{
    return &m_selection->frame();
}

ItemInterface* DrawEngineScene::selectedItem() const
{
    return m_selection->selectedItem();
}

ItemInterface* DrawEngineScene::drawingMouseItem() const
{
    const auto it = activeStrokes.find(0);
    return it == activeStrokes.end() ? nullptr : it->second;
}

QImage DrawEngineScene::lastFrame() const
{
    if (!m_transformManager)
        return QImage();
    QImage frame(m_transformManager->cameraResolution(), ImageCreateFormat);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHints(RenderHintsForPainter);
    const QTransform toCamera = m_transformManager->cameraToAnnotationScale();
    for (const ItemInterface* item : m_items->list())
        item->draw(&painter, toCamera);
    return frame;
}

void DrawEngineScene::annotationsCash(QImage& resalt) const
{
    // Before the first frame size there is no annotation picture: a null image.
    const QImage* annotation = m_composition->layers().annotation();
    resalt = annotation ? annotation->copy() : QImage();
}

void DrawEngineScene::getSceneObjectsCount()
{
    emit sceneObjectsCount(m_items->count());
}

void DrawEngineScene::showTransformCursor(const CursorTypes& cursor, const TransformParameter& region, int d,
                                          double itemRotation)
{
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
    // Style changes of the selected item are recorded by the selection frame, which tracks
    // them; the frame here does not change styles yet, so there is nothing to commit.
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
    m_selection->changeSelectedItemFont(newFont);
}

void DrawEngineScene::changeSelectedItemColor(QColor newColor)
{
    m_selection->changeSelectedItemColor(newColor);
}

void DrawEngineScene::changeSelectedItempenWidth(double newWidth)
{
    m_selection->changeSelectedItempenWidth(newWidth);
}

void DrawEngineScene::changeSelectedItemPenOpacity(double newOpacity)
{
    m_selection->changeSelectedItemPenOpacity(newOpacity);
}

void DrawEngineScene::copySelectedObject()
{
    m_selection->copySelectedObject();
}

void DrawEngineScene::insertItemToScene(ItemInterface* item, ObjectPosition position, QRectF rc, bool)
{
    m_selection->insertItemToScene(item, position, rc);
}

// ---- History -------------------------------------------------------------------------------

void DrawEngineScene::pushStateHelper(SceneAction::ActionType type, ItemInterface* item, const ItemMemento* memento,
                                      SceneAction::SkipActionMode skip, const QSet<int>& ids)
{
    auto entry = std::make_unique<SceneAction>(skip);
    entry->actionType = type;
    entry->setItemIds(ids.isEmpty() ? itemsListId() : ids);
    if (type == SceneAction::ActionAdd || type == SceneAction::ActionRemove || type == SceneAction::ActionChange) {
        if (item && item->getMemento()) {
            entry->memento = std::make_unique<ItemMemento>(*item->getMemento());
            entry->itemId = item->id();
            entry->itemType = item->typeItem();
        } else {
            qDebug() << "try to pushStateHelper for null object";
        }
    } else if (type == SceneAction::ActionWholeScene) {
        entry->setGroupEntries(QVector<ItemInterface*>(m_items->list().begin(), m_items->list().end()));
    }
    if (memento && skip != SceneAction::SkipNone)
        entry->memento = std::make_unique<ItemMemento>(*memento);
    // Nobody to take the entry (no history attached): it is dropped here.
    if (isSignalConnected(QMetaMethod::fromSignal(&DrawEngineScene::pushState)))
        emit pushState(entry.release(), 0);
}

void DrawEngineScene::pushStateHelperChangeGroupItems(const QVector<ItemInterface*>& changed,
                                                      SceneAction::SkipActionMode skip)
{
    if (changed.isEmpty())
        return;
    auto entry = std::make_unique<SceneAction>(skip);
    entry->actionType = SceneAction::ActionChangeGroup;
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

void DrawEngineScene::scheduleUpdate()
{
    m_composition->scheduleUpdate();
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
    m_composition->update(rect);
}

void DrawEngineScene::invalidateAllCache()
{
    m_composition->invalidateAllCache();
}

void DrawEngineScene::onInvalidateAllchache()
{
    m_composition->onInvalidateAllCache();
}

void DrawEngineScene::updateRequestTransformManager()
{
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
    m_composition->onUpdateTimer();
}

void DrawEngineScene::onUpdateTimer()
{
    m_composition->onUpdateTimer();
}

void DrawEngineScene::handOverRecordFrame(const QRectF& rect)
{
    if (!m_recordHelper)
        return;
    const bool whole = rect.width() <= 0 || rect.height() <= 0;
    if (!whole && ++m_partialsSinceRecordFrame < kRecordEveryNthPartial)
        return;
    m_partialsSinceRecordFrame = 0;
    // The recorder gets a shared copy; the next composition detaches from it before painting,
    // so the frame it holds never changes under it.
    emit recordFrame(*m_composition->resultImage());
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
    m_geometry->setZoom(zoomFactor);
}

void DrawEngineScene::setZoomDebounce()
{
    setZoom(1.0 / m_geometry->inverseZoom());
}

void DrawEngineScene::selectedUpdateAfterZoom()
{
    m_geometry->selectedUpdateAfterZoom();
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
    m_geometry->setMirrorToScene(on);
}

void DrawEngineScene::setFullScreenMode(bool)
{
    if (m_transformManager)
        m_transformManager->update(100);
}

void DrawEngineScene::drawAnnotationsAllow(bool on)
{
    m_inputEnabled = !on;
    scheduleUpdate();
}

// ---- Input ---------------------------------------------------------------------------------

void DrawEngineScene::mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    if (!m_inputEnabled)
        return;
    if (presenterIntercepts()) {
        m_presenterManager->mousePress(pos, buttons, modifiers);
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    const QPointF worldPos = viewToAnnotationTransform().map(pos);
    emit beginInteraction();
    switch (m_workMode) {
    case Draw:
        // A stroke still open under this id lost its release: finish it before starting anew.
        if (activeStrokes.count(id))
            finishOpenStroke(id);
        m_freehandStroke = prototypeItem && isFreehandKind(prototypeItem->typeItem());
        if (m_freehandStroke) {
            lastTouchPoints[id] = pos;
            strokePoints[id] = QVector<QPointF>{pos};
        }
        m_selection->closeTextEdit();
        if (prototypeItem && prototypeItem->typeItem() == ItemInterface::ImageKind) {
            // A click places the picture when the debounce fires; a drag creates it on the first move.
            m_pendingPicturePos = worldPos;
            m_createImageDebounce->startIfIdle();
            m_drawing = true;
            break;
        }
        createItemHelper(worldPos, ItemInterface::DrawnByDrag, id);
        break;
    case Erase:
        if (m_eraser->erasing())
            finishErase();
        qDebug() << "DrawEngineScene::_erasePoint";
        m_eraser->begin(pos, actualEraserPen());
        break;
    case DeleteByClick:
        if (ItemInterface* hit = itemAt(worldPos))
            deleteItemHelper(hit);
        break;
    default:
        break;
    }
}

void DrawEngineScene::mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    mouseMoveMulti2({{0, {pos}}}, buttons, modifiers);
}

void DrawEngineScene::mouseMoveMulti2(std::unordered_map<int, std::vector<QPointF>> locations,
                                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!m_inputEnabled)
        return;
    const auto mouse = locations.find(0);
    const QPointF mousePos = mouse != locations.end() && !mouse->second.empty() ? mouse->second.front() : kInvalidPoint;
    const bool mouseValid = !isInvalidPoint(mousePos);
    if (mouseValid && presenterIntercepts()) {
        m_presenterManager->mouseChange(mousePos, buttons, modifiers);
        return;
    }
    // Touch ids in ascending order, so that several fingers are handled in a fixed order.
    std::vector<int> keys;
    keys.reserve(locations.size());
    for (const auto& location : locations)
        keys.push_back(location.first);
    std::sort(keys.begin(), keys.end());
    const QPointF worldPos = mouseValid ? viewToAnnotationTransform().map(mousePos) : kInvalidPoint;

    if (!(buttons & Qt::LeftButton)) {
        if (m_selection->frame().hasTarget())
            m_selection->frame().hoverMoveForTransform(worldPos, true);
        return;
    }
    switch (m_workMode) {
    case Erase:
        if (m_eraser->erasing() && mouseValid) {
            eraseMouseMove(mousePos);
            m_eraser->extendTo(mousePos);
        }
        break;
    case Select:
        if (m_selection->frame().hasTarget()) {
            m_selection->frame().hoverMoveForTransform(worldPos, true);
            m_selection->frame().mouseMove(worldPos, buttons, modifiers);
        }
        m_selection->hideObjectToolBarIfShown();
        break;
    case Draw:
        if (m_freehandStroke) {
            moveFreehandStrokes(locations, keys);
            break;
        }
        if (!activeStrokes.count(0) && m_createImageDebounce->isPending()) {
            m_createImageDebounce->cancel();
            createItemHelper(m_pendingPicturePos, ItemInterface::DrawnByDrag, 0);
            if (ItemInterface* picture = drawingMouseItem())
                picture->setDrawType(ItemInterface::DrawnByDrag);
            else
                qDebug() << "Error while create image by drag";
            m_pendingPicturePos = kInvalidPoint;
        }
        moveShapes(locations, keys, modifiers.testFlag(Qt::ShiftModifier));
        break;
    default:
        break;
    }
}

void DrawEngineScene::moveFreehandStrokes(const std::unordered_map<int, std::vector<QPointF>>& locations,
                                          const std::vector<int>& keys)
{
    // All touches of one call are previewed with the pen of the first one that draws.
    ItemInterface* first = nullptr;
    for (int key : keys) {
        const auto stroke = activeStrokes.find(key);
        if (stroke != activeStrokes.end()) {
            first = stroke->second;
            break;
        }
    }
    if (!first)
        return;
    QPainterPath dirty;
    dirty.moveTo(0, 0);
    for (int key : keys) {
        const auto last = lastTouchPoints.find(key);
        if (last != lastTouchPoints.end() && !isInvalidPoint(last->second)) {
            dirty.moveTo(last->second);
            break;
        }
    }
    QPen pen = first->penItem();
    const int worldWidth = pen.width();
    const QRectF widthInView = viewToAnnotationTransform().inverted().mapRect(QRectF(0, 0, worldWidth, worldWidth));
    pen.setWidthF((widthInView.width() + widthInView.height()) / 2);

    QImage* annotation = m_composition->layers().annotation();
    const QTransform viewToFrameTransform = viewToFrame();
    for (int key : keys) {
        const auto last = lastTouchPoints.find(key);
        if (last == lastTouchPoints.end() || !annotation)
            continue;
        QPainter painter(annotation);
        painter.setRenderHints(RenderHintsForPainter);
        painter.setTransform(viewToFrameTransform);
        painter.setPen(pen);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QVector<QPointF>& points = strokePoints[key];
        for (const QPointF& point : locations.at(key)) {
            painter.drawLine(last->second, point);
            last->second = point;
            points.append(point);
            dirty.lineTo(point);
        }
    }
    if (dirty.elementCount() > 1) {
        const int w = pen.width();
        const QRectF r = dirty.controlPointRect().adjusted(-w, -w, w, w);
        m_composition->prepareRenderResult(viewToFrameTransform.mapRect(r));
    }
}

void DrawEngineScene::moveShapes(const std::unordered_map<int, std::vector<QPointF>>& locations,
                                 const std::vector<int>& keys, bool square)
{
    bool drawn = false;
    for (int key : keys) {
        const auto stroke = activeStrokes.find(key);
        const std::vector<QPointF>& points = locations.at(key);
        if (stroke == activeStrokes.end() || points.empty())
            continue;
        stroke->second->continueDrawByMouse(viewToAnnotationTransform().map(points.front()), square);
        drawItem(stroke->second);
        drawn = true;
    }
    if (drawn)
        m_composition->updateLayerCaches(SceneLayers::Refresh);
}

void DrawEngineScene::mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    if (!m_inputEnabled)
        return;
    if (presenterIntercepts()) {
        m_presenterManager->mouseRelease(pos, buttons, modifiers);
        return;
    }
    const QPointF worldPos = viewToAnnotationTransform().map(pos);
    switch (m_workMode) {
    case Draw:
        if (m_freehandStroke) {
            if (id != -1 && lastTouchPoints.count(id) && strokePoints.count(id))
                finishFreehandStroke(id, worldPos);
        } else if (!finishShape(id, worldPos)) {
            return;
        }
        scheduleUpdate();
        break;
    case Erase:
        finishErase();
        break;
    default:
        break;
    }
}

void DrawEngineScene::mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!m_inputEnabled)
        return;
    if (presenterIntercepts()) {
        m_presenterManager->mouseDoubleClick(pos, buttons, modifiers);
        return;
    }
    if (!(buttons & Qt::LeftButton) || m_workMode != Select)
        return;
    const QPointF worldPos = viewToAnnotationTransform().map(pos);
    if (!modifiers.testFlag(Qt::ControlModifier))
        return;
    // Cycle down through the items stacked under the point.
    int start = m_items->count();
    ItemInterface* selected = m_selection->frame().targetItem();
    if (selected && selected->contains(worldPos))
        start = findIndexByItem(selected);
    const int below = m_items->nextBelowContaining(worldPos, start);
    if (below != -1)
        selectItem(below);
}

void DrawEngineScene::drawItemTypeChange(const ItemInterface* it, WorkMode mode)
{
    // Strokes and eraser drags still open (a lost release) end before the tool changes.
    finishAllOpenStrokes();
    if (m_eraser->erasing())
        finishErase();
    // A picture press still waiting for its click belongs to the tool being left.
    m_createImageDebounce->cancel();
    m_pendingPicturePos = kInvalidPoint;
    prototypeItem = it;
    m_workMode = mode;
    if (!it)
        m_freehandStroke = false;
    m_selection->closeTextEdit();
    if (mode == Select)
        return;
    deselectItemsHelper(false);
    if (mode == ClearAll)
        clearAllItems();
}

void DrawEngineScene::clearAllItems()
{
    pushStateHelper(SceneAction::ActionWholeScene, nullptr, nullptr, SceneAction::SkipOnRedo, {});
    deselectItemsHelper(false);
    m_items->deleteAll();
    pushStateHelper(SceneAction::ActionClear, nullptr, nullptr, SceneAction::SkipOnUndo, {});
    invalidateAllCache();
    if (m_presenterManager)
        m_presenterManager->updateTools();
}

void DrawEngineScene::createItemHelper(const QPointF& worldPos, const ItemInterface::DrawType& type, int id)
{
    if (activeStrokes.count(id))
        return;
    ItemInterface* item = createNewItemAtPos(worldPos, type);
    if (!item)
        return;
    m_drawing = true;
    m_composition->layers().checkCreateActive(m_composition->drawOffset());
    if (!item->clearCacheBeforeDraw())
        m_composition->layers().clearActive();
    activeStrokes[id] = item;
    drawItem(item);
}

ItemInterface* DrawEngineScene::createNewItemAtPos(const QPointF& worldPos, const ItemInterface::DrawType& type)
{
    qDebug() << "DrawEngineScene::createNewItemAtPos";
    if (!prototypeItem)
        return nullptr;
    ItemInterface* item = prototypeItem->clone();
    if (!item)
        return nullptr;
    item->setDrawType(type);
    // The hub answers at once; an unanswered request keeps the prototype's value.
    QBrush brush = item->brushItem();
    QPen pen = item->penItem();
    QFont font = item->fontItem();
    QColor textColor;
    qreal textOpacity = 100.0;
    emit getActualBrush(brush, item->typeItem());
    emit getActualPen(pen, item->typeItem());
    emit getActualFont(font);
    emit getActualTextColor(textColor);
    emit getActualTextOpacity(textOpacity);
    if (item->brushItem() != QBrush(Qt::NoBrush))
        item->setBrushItem(brush);
    if (item->penItem() != QPen(Qt::NoPen))
        item->setPenItem(pen);
    if (item->typeItem() == ItemInterface::TextKind)
        item->setDefaultOpacity(textOpacity);
    item->setFontItem(font);
    item->setTextColor(textColor);
    item->setScene(this);
    item->setPos(worldPos);
    item->beginDrawByMouse(worldPos);
    return item;
}

void DrawEngineScene::drawItem(ItemInterface* item)
{
    if (!item || !m_drawing || !m_composition->layers().active()) {
        qDebug() << "_drawning && _itemDrawning => false";
        return;
    }
    if (item->clearCacheBeforeDraw())
        m_composition->layers().clearActive();
    {
        QPainter painter(m_composition->layers().active());
        painter.setRenderHints(RenderHintsForPainter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        item->draw(&painter, worldToFrame());
    }
    scheduleUpdate();
}

void DrawEngineScene::finishFreehandStroke(int id, const QPointF& worldPos)
{
    const auto stroke = activeStrokes.find(id);
    const auto points = strokePoints.find(id);
    if (stroke != activeStrokes.end() && points != strokePoints.end() && !points->second.isEmpty()) {
        ItemInterface* item = stroke->second;
        activeStrokes.erase(stroke);
        item->continueDrawByMouse(points->second, false);
        if (item->isEmpty()) {
            qDebug() << "empty pen!!!!!!!!!!!!!" << item->drawPath() << item->id();
            delete item;
        } else {
            item->endDrawByMouse(worldPos);
            pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnRedo, {});
            addItem(item);
            pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnUndo, {});
        }
    }
    if (activeStrokes.empty()) {
        m_freehandStroke = false;
        m_drawing = false;
        m_composition->layers().deleteActive();
    }
    lastTouchPoints.erase(id);
    strokePoints.erase(id);
}

bool DrawEngineScene::finishShape(int id, const QPointF& worldPos)
{
    const auto stroke = activeStrokes.find(id);
    if (stroke == activeStrokes.end())
        return false;
    ItemInterface* item = stroke->second;
    activeStrokes.erase(stroke);
    if (findIndexByItem(item) != -1) {
        // Already on the scene: only forget the stroke; the item stays owned by the list.
        qDebug() << "lost focus inder OSX - try add one object several times" << item->id();
    } else {
        item->endDrawByMouse(worldPos);
        if (item->isEmpty()) {
            delete item;
        } else {
            const bool recorded = item->typeItem() != ItemInterface::TextKind;
            if (recorded)
                pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnRedo, {});
            addItem(item);
            if (recorded)
                pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnUndo, {});
            if (item->selectAfterCreate()) {
                drawItemTypeChange(nullptr, Select);
                emit activateSelectTool();
                selectItem(item);
            }
        }
    }
    if (activeStrokes.empty()) {
        m_drawing = false;
        m_composition->layers().deleteActive();
    }
    return true;
}

void DrawEngineScene::finishOpenStroke(int id)
{
    const auto stroke = activeStrokes.find(id);
    if (stroke == activeStrokes.end())
        return;
    if (m_freehandStroke) {
        const auto last = lastTouchPoints.find(id);
        const QPointF lastPos = last != lastTouchPoints.end() ? last->second : QPointF();
        finishFreehandStroke(id, viewToAnnotationTransform().map(lastPos));
    } else {
        finishShape(id, stroke->second->lastPoint());
    }
}

void DrawEngineScene::finishAllOpenStrokes()
{
    if (activeStrokes.empty())
        return;
    std::vector<int> ids;
    for (const auto& stroke : activeStrokes)
        ids.push_back(stroke.first);
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        finishOpenStroke(id);
    lastTouchPoints.clear();
    strokePoints.clear();
    scheduleUpdate();
}

QPen DrawEngineScene::actualEraserPen()
{
    QPen pen;
    emit getActualEraser(pen);
    return pen;
}

void DrawEngineScene::eraseMouseMove(const QPointF& pos)
{
    m_eraser->paintPreview(m_composition->layers().annotation(), viewToFrame(), m_composition->drawOffset(), pos);
    eraserUpdateView();
}

void DrawEngineScene::eraserUpdateView()
{
    if (!m_eraserUpdateTimer.isActive())
        m_eraserUpdateTimer.start();
}

void DrawEngineScene::onEraserUpdateTimer()
{
    m_eraserUpdateTimer.stop();
    m_composition->prepareRenderResult(QRectF());
}

void DrawEngineScene::finishErase()
{
    m_eraser->finishDrag();
    m_eraserUpdateTimer.stop();
    erasePathFromObjects();
    m_eraser->reset();
    invalidateAllCache();
}

void DrawEngineScene::erasePathFromObjects()
{
    qDebug() << "DrawEngineScene::erasePathFromObjects";
    const QPainterPath outline = m_eraser->worldOutline(actualEraserPen(), viewToAnnotationTransform());
    const QRectF area = outline.controlPointRect();
    const QVector<ItemInterface*> affected = m_items->meeting(area);
    pushStateHelperChangeGroupItems(affected, SceneAction::SkipOnRedo);
    for (ItemInterface* item : affected)
        item->erasePath(outline);
    pushStateHelperChangeGroupItems(affected, SceneAction::SkipOnUndo);
}

// ---- Snapshots and recording ---------------------------------------------------------------

void DrawEngineScene::getSnapshot(QUuid uuid)
{
    m_snapshotTags.append(uuid);
    m_snapshotDebounce->startIfIdle();
}

void DrawEngineScene::getSnapshotRect(QUuid tag, QRectF rect)
{
    m_snapshotRect = rect;
    m_snapshotRectTags.append(tag);
    m_snapshotRectDebounce->startIfIdle();
}

void DrawEngineScene::getSnapshotFree(QUuid tag, QPolygonF poly)
{
    m_snapshotPolygon = poly;
    m_snapshotPolyTags.append(tag);
    m_snapshotPolyDebounce->startIfIdle();
}

void DrawEngineScene::returnSnapshotSimple()
{
    const QList<QUuid> ids = std::exchange(m_snapshotTags, {});
    emit snapshotToGui(ids, renderSnapshot());
}

void DrawEngineScene::returnSnapshotRect()
{
    // An empty region is not answered: its ids wait for a request with a usable one.
    if (m_snapshotRect.width() <= 0 || m_snapshotRect.height() <= 0)
        return;
    const QList<QUuid> ids = std::exchange(m_snapshotRectTags, {});
    const QRectF area = frameToViewTransform().adjoint().mapRect(m_snapshotRect);
    QImage picture(qRound(area.width()), qRound(area.height()), ImageCreateFormat);
    picture.fill(Qt::transparent);
    const QImage whole = renderSnapshot();
    if (!whole.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(QPointF(0, 0), whole, area);
    }
    emit snapshotToGui(ids, picture);
}

void DrawEngineScene::returnSnapshotPoly()
{
    if (m_snapshotPolygon.isEmpty())
        return;
    const QList<QUuid> ids = std::exchange(m_snapshotPolyTags, {});
    const QPolygonF shape = frameToViewTransform().adjoint().map(m_snapshotPolygon);
    const QRectF area = shape.boundingRect();
    QImage picture(qRound(area.width()), qRound(area.height()), ImageCreateFormat);
    picture.fill(Qt::transparent);
    const QImage whole = renderSnapshot();
    if (!whole.isNull()) {
        QPainterPath clip;
        clip.addPolygon(shape);
        clip.closeSubpath();
        clip.translate(-clip.boundingRect().topLeft());
        QPainter painter(&picture);
        painter.setClipPath(clip, Qt::ReplaceClip);
        painter.drawImage(QPointF(0, 0), whole, area);
    }
    emit snapshotToGui(ids, picture);
}

QImage DrawEngineScene::renderSnapshot()
{
    const QImage* result = m_composition->resultImage();
    if (!result)
        return QImage();
    QImage picture(result->size(), ImageCreateFormat);
    picture.fill(FillBackgroundColor);
    QPainter painter(&picture);
    const EdgeMask& mask = m_geometry->edgeMask();
    const bool masked = mask.isShown() && mask.maskRect.width() > 0 && mask.maskRect.height() > 0
        && mask.clipRect.width() > 0 && mask.clipRect.height() > 0;
    if (masked) {
        painter.fillRect(mask.maskRect, mask.color);
        painter.setClipRect(mask.clipRect, Qt::ReplaceClip);
    }
    m_composition->paintCameraAndAnnotations(painter, QPoint(0, 0));
    if (m_presenterManager)
        m_presenterManager->renderSnapshot(painter);
    if (masked) {
        painter.setClipping(false);
        painter.fillRect(mask.maskRect, mask.color);
    }
    if (m_presenterManager) {
        if (PresenterInterface* timeStamp = m_presenterManager->getToolByType(PresenterToolType::TimeStamp))
            timeStamp->renderSnapshot(painter);
    }
    return picture;
}

void DrawEngineScene::recordStarted(QSize)
{
    m_geometry->recalcMaskClip();
    m_composition->invalidateAllCache();
    m_composition->scheduleUpdate();
}

void DrawEngineScene::recordStopped()
{
    m_composition->stopVideoRender();
    m_geometry->recalcMaskClip();
}

void DrawEngineScene::onCreateImageDebounce()
{
    if (isInvalidPoint(m_pendingPicturePos) || activeStrokes.count(0))
        return;
    const QPointF worldPos = std::exchange(m_pendingPicturePos, kInvalidPoint);
    createItemHelper(worldPos, ItemInterface::PlacedByClick, 0);
    ItemInterface* item = drawingMouseItem();
    if (!item)
        return;
    if (auto* picture = dynamic_cast<SimpleAnnotImage*>(item)) {
        const QSize viewSize = m_view ? QSize(m_view->width(), m_view->height()) : QSize(-1, -1);
        const QPointF framePos = frameToViewTransform().inverted().map(viewToAnnotationTransform().inverted().map(worldPos));
        picture->setViewSize(viewSize, framePos);
    }
    qDebug() << "_drawning && _itemDrawning => false";
    // The release takes view pixels.
    mouseRelease(viewToAnnotationTransform().inverted().map(worldPos), Qt::NoButton, Qt::NoModifier, 0);
}

// ---- Text ----------------------------------------------------------------------------------

void DrawEngineScene::applyState(const SceneAction&, int)
{
    // Restoring history entries comes with the undo history itself.
}

void DrawEngineScene::updateText(int idText, QString newText)
{
    for (ItemInterface* item : m_items->list()) {
        if (item->id() == idText && item->typeItem() == ItemInterface::TextKind) {
            if (auto* text = dynamic_cast<SimpleAnnotText*>(item))
                text->setText(newText);
            break;
        }
    }
    scheduleUpdate();
}

void DrawEngineScene::setTextMirrorWriteMode(const TextMirrorWriteMode& mode)
{
    m_textMirrorWriteMode = mode;
}
