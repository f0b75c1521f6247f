/*
 * Routes the scene's pointer events by work mode: presses start items, eraser drags or selection,
 * moves extend them, and releases commit them, with snapshot drawing and presenter tools taking
 * the event first when they intercept. An item in progress lives in activeStrokes under its touch
 * id until a release or a tool change finishes it. Freehand strokes are previewed straight into
 * the annotation picture while their view points collect in strokePoints; shapes are repainted
 * into the active layer on each move. Finished items join the scene between two undo records, and
 * an eraser drag cuts its outline out of the items it meets.
 */
#include "engine/sceneinput.h"

#include "core/debounce.h"
#include "engine/annottransformgridbox.h"
#include "engine/enginelog.h"
#include "engine/presentermanager.h"
#include "engine/scenecomposition.h"
#include "engine/sceneeraser.h"
#include "engine/sceneitems.h"
#include "engine/sceneselection.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannottext.h"
#include "snapshots/snapshotdrawer.h"

#include <QDebug>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace {
// The eraser preview is composed at most once per this many milliseconds, however often the
// pointer moves.
constexpr int kEraserUpdateMs = 20;
// A press with the image tool waits this long; a move before it fires turns the press into a drag
// instead.
constexpr int kCreateImageDelayMs = 100;
// Sentinel for "no position", compared exactly by isInvalidPoint.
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

SceneInput::SceneInput(DrawEngineScene& scene)
    : m_scene(scene)
    , m_pendingPicturePos(kInvalidPoint)
    , m_createImageDebounce(new Debounce(kCreateImageDelayMs, &scene))
    , m_eraser(std::make_unique<SceneEraser>())
{
    // Both timers call slots on the scene, because SceneInput is not a QObject.
    QObject::connect(m_createImageDebounce, &Debounce::timeout, &scene, &DrawEngineScene::onCreateImageDebounce);
    m_eraserUpdateTimer.setInterval(kEraserUpdateMs);
    QObject::connect(&m_eraserUpdateTimer, &QTimer::timeout, &scene, &DrawEngineScene::onEraserUpdateTimer);
}

SceneInput::~SceneInput()
{
    stopTimers();
    // Items still being drawn never reached the scene's items and are owned here, so they are
    // deleted with the input.
    for (auto& stroke : activeStrokes)
        delete stroke.second;
    activeStrokes.clear();
}

void SceneInput::stopTimers()
{
    m_eraserUpdateTimer.stop();
}

bool SceneInput::previewing() const
{
    return m_eraser->erasing() || (m_freehandStroke && m_drawing);
}

bool SceneInput::presenterIntercepts() const
{
    return m_scene.m_presenterManager && m_scene.m_presenterManager->interceptMouseMove();
}

bool SceneInput::snapshotIntercepts() const
{
    return m_scene.m_snapShotDrawer && m_scene.m_snapShotDrawer->interceptMouseMove();
}

ItemInterface* SceneInput::drawingMouseItem() const
{
    const auto it = activeStrokes.find(0);
    return it == activeStrokes.end() ? nullptr : it->second;
}

void SceneInput::mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    // While input is disabled every pointer event is dropped, including the releases of open
    // strokes.
    if (!m_scene.m_inputEnabled)
        return;
    // A snapshot region or document corners being drawn take the pointer before anything else.
    if (snapshotIntercepts()) {
        m_scene.m_snapShotDrawer->mousePress(pos, buttons, modifiers);
        return;
    }
    if (presenterIntercepts()) {
        m_scene.m_presenterManager->mousePress(pos, buttons, modifiers);
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    // Presses arrive in view pixels; hit tests and items use the annotation's world coordinates.
    const QPointF worldPos = m_scene.viewToAnnotationTransform().map(pos);
    emit m_scene.beginInteraction();
    switch (m_scene.m_workMode) {
    case DrawEngineScene::Draw:
        // A stroke still open under this id lost its release: finish it before starting anew.
        if (activeStrokes.count(id))
            finishOpenStroke(id);
        // Each press decides again from the tool whether a freehand stroke starts.
        m_freehandStroke = m_prototype && isFreehandKind(m_prototype->typeItem());
        if (m_freehandStroke) {
            // Freehand points stay in view pixels until the release hands the whole list to the
            // item.
            lastTouchPoints[id] = pos;
            strokePoints[id] = QVector<QPointF>{pos};
        }
        m_scene.m_selection->closeTextEdit();
        if (m_prototype && m_prototype->typeItem() == ItemInterface::ImageKind) {
            // A click places the picture when the debounce fires; a drag creates it on the first move.
            m_pendingPicturePos = worldPos;
            m_createImageDebounce->startIfIdle();
            m_drawing = true;
            break;
        }
        if (m_prototype && m_prototype->typeItem() == ItemInterface::TextKind) {
            // With the text tool, a click on an existing text opens it for editing instead of
            // creating a new one.
            ItemInterface* hit = m_scene.itemAt(worldPos);
            if (hit && hit->typeItem() == ItemInterface::TextKind) {
                m_scene.m_selection->beginTextEdit(dynamic_cast<SimpleAnnotText*>(hit));
                break;
            }
        }
        // createItemHelper ignores an id that already has an item, so each touch draws at most one
        // item.
        createItemHelper(worldPos, ItemInterface::DrawnByDrag, id);
        break;
    case DrawEngineScene::Select:
        m_scene.m_selection->selectPress(worldPos, buttons, modifiers);
        break;
    case DrawEngineScene::Erase:
        // An eraser drag whose release was lost is cut out before the new one starts.
        if (m_eraser->erasing())
            finishErase();
        qCDebug(lcEngine) << "DrawEngineScene::_erasePoint";
        // The eraser path stays in view pixels and is mapped to world units only when it is cut.
        m_eraser->begin(pos, actualEraserPen());
        break;
    case DrawEngineScene::DeleteByClick:
        if (ItemInterface* hit = m_scene.m_items->topmostAt(worldPos))
            m_scene.m_selection->deleteItemHelper(hit);
        break;
    default:
        break;
    }
}

void SceneInput::mouseMoveMulti2(const std::unordered_map<int, std::vector<QPointF>>& locations,
                                 Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!m_scene.m_inputEnabled)
        return;
    const auto mouse = locations.find(0);
    // Without a mouse entry (touch only) mousePos and worldPos stay invalid, and the interceptors
    // and the eraser are skipped.
    const QPointF mousePos = mouse != locations.end() && !mouse->second.empty() ? mouse->second.front() : kInvalidPoint;
    const bool mouseValid = !isInvalidPoint(mousePos);
    if (mouseValid && snapshotIntercepts()) {
        m_scene.m_snapShotDrawer->mouseChange(mousePos, buttons, modifiers);
        return;
    }
    if (mouseValid && presenterIntercepts()) {
        m_scene.m_presenterManager->mouseChange(mousePos, buttons, modifiers);
        return;
    }
    // Touch ids in ascending order, so that several fingers are handled in a fixed order.
    std::vector<int> keys;
    keys.reserve(locations.size());
    for (const auto& location : locations)
        keys.push_back(location.first);
    std::sort(keys.begin(), keys.end());
    const QPointF worldPos = mouseValid ? m_scene.viewToAnnotationTransform().map(mousePos) : kInvalidPoint;

    // Without the left button only the selection frame hears of the hover; nothing is drawn.
    if (!(buttons & Qt::LeftButton)) {
        if (m_scene.m_selection->frame().hasTarget())
            m_scene.m_selection->frame().hoverMoveForTransform(worldPos, true);
        return;
    }
    switch (m_scene.m_workMode) {
    case DrawEngineScene::Erase:
        if (m_eraser->erasing() && mouseValid) {
            // The preview segment runs from the previous point, so the path is extended only after
            // it is painted.
            eraseMouseMove(mousePos);
            m_eraser->extendTo(mousePos);
        }
        break;
    case DrawEngineScene::Select:
        if (m_scene.m_selection->frame().hasTarget()) {
            m_scene.m_selection->frame().hoverMoveForTransform(worldPos, true);
            m_scene.m_selection->frame().mouseMove(worldPos, buttons, modifiers);
        }
        m_scene.m_selection->hideObjectToolBarIfShown();
        break;
    case DrawEngineScene::Draw:
        if (m_freehandStroke) {
            moveFreehandStrokes(locations, keys);
            break;
        }
        // A move while a picture press is still pending turns it into a drag: the picture is
        // created at the press position at once and then follows the moves like a shape.
        if (!activeStrokes.count(0) && m_createImageDebounce->isPending()) {
            m_createImageDebounce->cancel();
            createItemHelper(m_pendingPicturePos, ItemInterface::DrawnByDrag, 0);
            if (ItemInterface* picture = drawingMouseItem())
                picture->setDrawType(ItemInterface::DrawnByDrag);
            else
                qCDebug(lcEngine) << "Error while create image by drag";
            m_pendingPicturePos = kInvalidPoint;
        }
        // Shift is passed on to the item as its square constraint.
        moveShapes(locations, keys, modifiers.testFlag(Qt::ShiftModifier));
        break;
    default:
        break;
    }
}

void SceneInput::moveFreehandStrokes(const std::unordered_map<int, std::vector<QPointF>>& locations,
                                     const std::vector<int>& keys)
{
    // All touches of one call are previewed with the pen of the first one that draws.
    ItemInterface* first = nullptr;
    // The first touch in id order that has a stroke supplies the pen for every touch in this call.
    for (int key : keys) {
        const auto stroke = activeStrokes.find(key);
        if (stroke != activeStrokes.end()) {
            first = stroke->second;
            break;
        }
    }
    if (!first)
        return;
    // Collects the segments drawn in this call, starting at the first touch that has a last point;
    // more than one element below means something was drawn.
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
    // The item's pen width is in world units; mapping a square of that size back to view pixels
    // and averaging its sides gives the view width. For example, if one view pixel spans two world
    // units, width 10 becomes (5 + 5) / 2 = 5.
    const int worldWidth = pen.width();
    const QRectF widthInView =
        m_scene.viewToAnnotationTransform().inverted().mapRect(QRectF(0, 0, worldWidth, worldWidth));
    pen.setWidthF((widthInView.width() + widthInView.height()) / 2);

    QImage* annotation = m_scene.m_composition->layers().annotation();
    const QTransform viewToFrameTransform = m_scene.viewToFrame();
    for (int key : keys) {
        const auto last = lastTouchPoints.find(key);
        // Touches that never pressed have no last point and are skipped.
        if (last == lastTouchPoints.end() || !annotation)
            continue;
        QPainter painter(annotation);
        painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        painter.setTransform(viewToFrameTransform);
        painter.setPen(pen);
        // Source replaces pixels rather than blending, so overlapping segments of a translucent
        // pen do not darken the preview.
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
        // Only the strip around the new segments is recomposed; it is widened by the pen width on
        // every side and mapped to frame pixels.
        const int w = pen.width();
        const QRectF r = dirty.controlPointRect().adjusted(-w, -w, w, w);
        m_scene.m_composition->prepareRenderResult(viewToFrameTransform.mapRect(r));
    }
}

void SceneInput::moveShapes(const std::unordered_map<int, std::vector<QPointF>>& locations,
                            const std::vector<int>& keys, bool square)
{
    bool drawn = false;
    for (int key : keys) {
        const auto stroke = activeStrokes.find(key);
        const std::vector<QPointF>& points = locations.at(key);
        if (stroke == activeStrokes.end() || points.empty())
            continue;
        // Each shape follows only the first point of its touch in this call; a single layer
        // refresh then covers all of them.
        stroke->second->continueDrawByMouse(m_scene.viewToAnnotationTransform().map(points.front()), square);
        drawItem(stroke->second);
        drawn = true;
    }
    if (drawn)
        m_scene.m_composition->updateLayerCaches(SceneLayers::Refresh);
}

void SceneInput::mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id)
{
    if (!m_scene.m_inputEnabled)
        return;
    if (snapshotIntercepts()) {
        m_scene.m_snapShotDrawer->mouseRelease(pos, buttons, modifiers);
        return;
    }
    if (presenterIntercepts()) {
        m_scene.m_presenterManager->mouseRelease(pos, buttons, modifiers);
        return;
    }
    const QPointF worldPos = m_scene.viewToAnnotationTransform().map(pos);
    switch (m_scene.m_workMode) {
    case DrawEngineScene::Draw:
        // A freehand release with id -1, or for a touch that never pressed, commits nothing but
        // still schedules a composition.
        if (m_freehandStroke) {
            if (id != -1 && lastTouchPoints.count(id) && strokePoints.count(id))
                finishFreehandStroke(id, worldPos);
        } else if (!finishShape(id, worldPos)) {
            return;
        }
        m_scene.m_composition->scheduleUpdate();
        break;
    case DrawEngineScene::Select:
        m_scene.m_selection->selectRelease(worldPos, buttons, modifiers);
        break;
    case DrawEngineScene::Erase:
        // A release of its own (another button, the end of a double click) has nothing to cut.
        if (m_eraser->erasing())
            finishErase();
        break;
    default:
        break;
    }
}

void SceneInput::mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (!m_scene.m_inputEnabled)
        return;
    if (snapshotIntercepts()) {
        m_scene.m_snapShotDrawer->mouseDoubleClick(pos, buttons, modifiers);
        return;
    }
    if (presenterIntercepts()) {
        m_scene.m_presenterManager->mouseDoubleClick(pos, buttons, modifiers);
        return;
    }
    // Double clicks act only in Select mode with the left button.
    if (!(buttons & Qt::LeftButton) || m_scene.m_workMode != DrawEngineScene::Select)
        return;
    const QPointF worldPos = m_scene.viewToAnnotationTransform().map(pos);
    // Without Control, a double click on a text drops the selection and opens that text for
    // editing; on anything else it does nothing.
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        ItemInterface* hit = m_scene.itemAt(worldPos);
        if (!hit || hit->typeItem() != ItemInterface::TextKind)
            return;
        m_scene.m_selection->deselectItemsHelper(false);
        m_scene.m_selection->closeTextEdit();
        m_scene.m_selection->hideObjectToolBarIfShown();
        m_scene.m_selection->beginTextEdit(dynamic_cast<SimpleAnnotText*>(hit));
        return;
    }
    // Cycle down through the items stacked under the point.
    int start = m_scene.m_items->count();
    ItemInterface* selected = m_scene.m_selection->frame().target();
    // When the selected item is under the point, the search starts at its index, so repeated
    // Control double clicks go further down; otherwise it starts at count(). A result of -1 keeps
    // the selection as it is.
    if (selected && selected->contains(worldPos))
        start = m_scene.m_items->indexOf(selected);
    const int below = m_scene.m_items->nextBelowContaining(worldPos, start);
    if (below != -1)
        m_scene.m_selection->selectItem(below);
}

void SceneInput::drawItemTypeChange(const ItemInterface* it, DrawEngineScene::WorkMode mode)
{
    // Strokes and eraser drags still open (a lost release) end before the tool changes.
    finishAllOpenStrokes();
    if (m_eraser->erasing())
        finishErase();
    // A picture press still waiting for its click belongs to the tool being left.
    m_createImageDebounce->cancel();
    m_pendingPicturePos = kInvalidPoint;
    // The prototype is not owned; only clones of it become items.
    m_prototype = it;
    m_scene.m_workMode = mode;
    if (!it)
        m_freehandStroke = false;
    m_scene.m_selection->closeTextEdit();
    // Switching to Select keeps the current selection; every other mode drops it.
    if (mode == DrawEngineScene::Select)
        return;
    m_scene.m_selection->deselectItemsHelper(false);
    if (mode == DrawEngineScene::ClearAll)
        clearAllItems();
}

void SceneInput::clearAllItems()
{
    // The two records bracket the change: the one before is skipped on redo and the one after on
    // undo, the same pairing used for adds and erases below.
    m_scene.pushStateHelper(SceneAction::ActionWholeScene, nullptr, nullptr, SceneAction::SkipOnRedo, {});
    m_scene.m_selection->deselectItemsHelper(false);
    m_scene.m_items->deleteAll();
    m_scene.pushStateHelper(SceneAction::ActionClear, nullptr, nullptr, SceneAction::SkipOnUndo, {});
    m_scene.m_composition->invalidateAllCache();
    if (m_scene.m_presenterManager)
        m_scene.m_presenterManager->updateTools();
}

void SceneInput::createItemHelper(const QPointF& worldPos, const ItemInterface::DrawType& type, int id)
{
    if (activeStrokes.count(id))
        return;
    ItemInterface* item = createNewItemAtPos(worldPos, type);
    if (!item)
        return;
    m_drawing = true;
    SceneComposition& composition = *m_scene.m_composition;
    // The active layer is created at the current draw offset if it is missing. Items that do not
    // clear it before each draw get it cleared once here, so their paints build up.
    composition.layers().checkCreateActive(composition.drawOffset());
    if (!item->clearCacheBeforeDraw())
        composition.layers().clearActive();
    // From here activeStrokes owns the item until a finish adds it to the scene or deletes it.
    activeStrokes[id] = item;
    drawItem(item);
}

ItemInterface* SceneInput::createNewItemAtPos(const QPointF& worldPos, const ItemInterface::DrawType& type)
{
    qCDebug(lcEngine) << "DrawEngineScene::createNewItemAtPos";
    if (!m_prototype)
        return nullptr;
    ItemInterface* item = m_prototype->clone();
    if (!item)
        return nullptr;
    item->setDrawType(type);
    // The hub answers at once; an unanswered request keeps the prototype's value.
    QBrush brush = item->brushItem();
    QPen pen = item->penItem();
    QFont font = item->fontItem();
    // When no one answers, the text colour stays an invalid QColor and the opacity stays 100.
    QColor textColor;
    qreal textOpacity = 100.0;
    emit m_scene.getActualBrush(brush, item->typeItem());
    emit m_scene.getActualPen(pen, item->typeItem());
    emit m_scene.getActualFont(font);
    emit m_scene.getActualTextColor(textColor);
    emit m_scene.getActualTextOpacity(textOpacity);
    // A prototype without a brush or without a pen keeps none; the current brush and pen replace
    // only the parts the tool uses.
    if (item->brushItem() != QBrush(Qt::NoBrush))
        item->setBrushItem(brush);
    if (item->penItem() != QPen(Qt::NoPen))
        item->setPenItem(pen);
    if (item->typeItem() == ItemInterface::TextKind)
        item->setDefaultOpacity(textOpacity);
    if (auto* text = dynamic_cast<SimpleAnnotText*>(item))
        text->setDrawOnMirrorMode(m_scene.textMirrorWriteMode());
    item->setFontItem(font);
    item->setTextColor(textColor);
    item->setScene(&m_scene);
    item->setPos(worldPos);
    item->beginDrawByMouse(worldPos);
    return item;
}

void SceneInput::drawItem(ItemInterface* item)
{
    // Nothing is painted unless a stroke is in progress and the active layer exists.
    if (!item || !m_drawing || !m_scene.m_composition->layers().active()) {
        qCDebug(lcEngine) << "_drawning && _itemDrawning => false";
        return;
    }
    if (item->clearCacheBeforeDraw())
        m_scene.m_composition->layers().clearActive();
    {
        QPainter painter(m_scene.m_composition->layers().active());
        painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Items paint in world coordinates; worldToFrame maps them onto the frame-sized active
        // layer.
        item->draw(&painter, m_scene.worldToFrame());
    }
    // Composition waits for the update timer, so many moves in a row are composed once.
    m_scene.m_composition->scheduleUpdate();
}

void SceneInput::finishFreehandStroke(int id, const QPointF& worldPos)
{
    const auto stroke = activeStrokes.find(id);
    const auto points = strokePoints.find(id);
    if (stroke != activeStrokes.end() && points != strokePoints.end() && !points->second.isEmpty()) {
        ItemInterface* item = stroke->second;
        activeStrokes.erase(stroke);
        // The collected view points reach the item in one call at the end, not point by point
        // while drawing.
        item->continueDrawByMouse(points->second, false);
        // An item left empty is deleted without any undo record.
        if (item->isEmpty()) {
            qCDebug(lcEngine) << "empty pen!!!!!!!!!!!!!" << item->drawPath() << item->id();
            delete item;
        } else {
            item->endDrawByMouse(worldPos);
            m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnRedo, {});
            m_scene.addItem(item);
            m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnUndo, {});
        }
    }
    // The preview and the active layer stay until the last touch lifts, so other fingers keep
    // drawing.
    if (activeStrokes.empty()) {
        m_freehandStroke = false;
        m_drawing = false;
        m_scene.m_composition->layers().deleteActive();
    }
    // The per-id points are erased even when no stroke was found under the id.
    lastTouchPoints.erase(id);
    strokePoints.erase(id);
}

bool SceneInput::finishShape(int id, const QPointF& worldPos)
{
    const auto stroke = activeStrokes.find(id);
    if (stroke == activeStrokes.end())
        return false;
    ItemInterface* item = stroke->second;
    activeStrokes.erase(stroke);
    if (m_scene.m_items->indexOf(item) != -1) {
        // Already on the scene: only forget the stroke; the item stays owned by the list.
        qCDebug(lcEngine) << "lost focus inder OSX - try add one object several times" << item->id();
    } else {
        item->endDrawByMouse(worldPos);
        if (item->isEmpty()) {
            delete item;
        } else {
            // Text items are added without undo records here.
            const bool recorded = item->typeItem() != ItemInterface::TextKind;
            if (recorded)
                m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnRedo, {});
            m_scene.addItem(item);
            if (recorded)
                m_scene.pushStateHelper(SceneAction::ActionAdd, item, nullptr, SceneAction::SkipOnUndo, {});
            // An item that can be edited right away opens a text edit as a new text.
            if (item->canEditInPoint(nullptr))
                m_scene.m_selection->beginNewTextEdit(dynamic_cast<SimpleAnnotText*>(item));
            // Switching to Select first finishes every other open stroke (this one is already out
            // of the map); the new item then becomes the selection.
            if (item->selectAfterCreate()) {
                drawItemTypeChange(nullptr, DrawEngineScene::Select);
                emit m_scene.activateSelectTool();
                m_scene.m_selection->selectItem(item);
            }
        }
    }
    if (activeStrokes.empty()) {
        m_drawing = false;
        m_scene.m_composition->layers().deleteActive();
    }
    return true;
}

void SceneInput::finishOpenStroke(int id)
{
    const auto stroke = activeStrokes.find(id);
    if (stroke == activeStrokes.end())
        return;
    if (m_freehandStroke) {
        const auto last = lastTouchPoints.find(id);
        // A freehand stroke without a last point ends at the view origin mapped to world.
        const QPointF lastPos = last != lastTouchPoints.end() ? last->second : QPointF();
        finishFreehandStroke(id, m_scene.viewToAnnotationTransform().map(lastPos));
    } else {
        // A shape ends at its own last point, since no release position exists.
        finishShape(id, stroke->second->lastPoint());
    }
}

void SceneInput::finishAllOpenStrokes()
{
    if (activeStrokes.empty())
        return;
    // The ids are copied and sorted because each finish erases from the map, and ascending order
    // fixes the order of the undo records.
    std::vector<int> ids;
    for (const auto& stroke : activeStrokes)
        ids.push_back(stroke.first);
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        finishOpenStroke(id);
    // Clears the points left by touches that never got a stroke.
    lastTouchPoints.clear();
    strokePoints.clear();
    m_scene.m_composition->scheduleUpdate();
}

QPen SceneInput::actualEraserPen()
{
    QPen pen;
    // An unanswered request returns a default QPen.
    emit m_scene.getActualEraser(pen);
    return pen;
}

void SceneInput::eraseMouseMove(const QPointF& pos)
{
    SceneComposition& composition = *m_scene.m_composition;
    m_eraser->paintPreview(composition.layers().annotation(), m_scene.viewToFrame(), composition.drawOffset(), pos);
    eraserUpdateView();
}

void SceneInput::eraserUpdateView()
{
    // Starting only when idle makes the timer fire 20 ms after the first pending segment, not
    // after the last one.
    if (!m_eraserUpdateTimer.isActive())
        m_eraserUpdateTimer.start();
}

void SceneInput::onEraserUpdateTimer()
{
    // Stopped at once so that it acts as a single shot; the next segment starts a new wait, and
    // the whole frame is recomposed.
    m_eraserUpdateTimer.stop();
    m_scene.m_composition->prepareRenderResult(QRectF());
}

void SceneInput::finishErase()
{
    // Order matters: finishDrag gives a click its dot before the outline is built, the pending
    // preview composition is dropped, and the path is reset only after the cut. Invalidating every
    // cache then repaints the items from their new shapes instead of the preview.
    m_eraser->finishDrag();
    m_eraserUpdateTimer.stop();
    erasePathFromObjects();
    m_eraser->reset();
    m_scene.m_composition->invalidateAllCache();
}

void SceneInput::erasePathFromObjects()
{
    qCDebug(lcEngine) << "DrawEngineScene::erasePathFromObjects";
    const QPainterPath outline = m_eraser->worldOutline(actualEraserPen(), m_scene.viewToAnnotationTransform());
    const QRectF area = outline.controlPointRect();
    // Only the items that meeting returns for the outline's bounding rectangle are recorded and
    // cut, each with the exact outline.
    const QVector<ItemInterface*> affected = m_scene.m_items->meeting(area);
    m_scene.pushStateHelperChangeGroupItems(affected, SceneAction::SkipOnRedo);
    for (ItemInterface* item : affected)
        item->erasePath(outline);
    m_scene.pushStateHelperChangeGroupItems(affected, SceneAction::SkipOnUndo);
}

void SceneInput::onCreateImageDebounce()
{
    // There is nothing to place if a drag already created the picture or a tool change cleared the
    // press.
    if (isInvalidPoint(m_pendingPicturePos) || activeStrokes.count(0))
        return;
    // The pending position is consumed, so a later fire does nothing.
    const QPointF worldPos = std::exchange(m_pendingPicturePos, kInvalidPoint);
    createItemHelper(worldPos, ItemInterface::PlacedByClick, 0);
    ItemInterface* item = drawingMouseItem();
    if (!item)
        return;
    if (auto* picture = dynamic_cast<SimpleAnnotImage*>(item)) {
        // The picture learns the view size and its press position in frame pixels, found by
        // mapping the world position back to view pixels and then to the frame.
        const QSize viewSize = m_scene.viewSize();
        const QPointF framePos =
            m_scene.frameToViewTransform().inverted().map(m_scene.viewToAnnotationTransform().inverted().map(worldPos));
        picture->setViewSize(viewSize, framePos);
    }
    qCDebug(lcEngine) << "_drawning && _itemDrawning => false";
    // The release takes view pixels.
    mouseRelease(m_scene.viewToAnnotationTransform().inverted().map(worldPos), Qt::NoButton, Qt::NoModifier, 0);
}
