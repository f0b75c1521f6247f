/*
 * Draws and drives the selection frame around one scene item: four square corner grips, a round
 * rotation handle above them and an outline through the grip centres, all sized in frame pixels
 * and mapped to world units through the scene's transforms. setTargetItem attaches an item and
 * records its starting state. Hover classifies the pointer into a transform mode and sends the
 * matching cursor to the scene. A press fixes that mode, each move while pressed becomes a
 * QTransform applied to the item, and release ends the transform. In grid-box mode 1 the geometry
 * is laid out in the item's unrotated frame and the finished path is rotated about the item
 * centre, so pointer positions are unrotated before hit tests.
 */
#include "engine/annottransformgridbox.h"

#include "camera/transformmanager.h"
#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"
#include "engine/itemmemento.h"

#include <QtMath>

#include <cmath>

// Frame-pixel sizes: grip side, gap from item to grips, rotation handle radius, gap from handle to
// grips, and margin outside the handle; each is wrapped in a rect below so toWorld can map it.
const double AnnotTransformGridBox::BOX_SIDE_SIZE = 12.0;
const double AnnotTransformGridBox::IDENT_BOX_TO_ITEM = 1.0;
const double AnnotTransformGridBox::ROTATION_RADIUS_CIRCLE = 15.0;
const double AnnotTransformGridBox::IDENT_ROTATION_TO_BOX = 10.0;
const double AnnotTransformGridBox::IDENT_ROTATION_TO_BORDER = 10.0;
const QRectF AnnotTransformGridBox::BOX_SIZE_RECT(0, 0, BOX_SIDE_SIZE, BOX_SIDE_SIZE);
const QRectF AnnotTransformGridBox::BOX_IDENT_RECT(0, 0, IDENT_BOX_TO_ITEM, IDENT_BOX_TO_ITEM);
const QRectF AnnotTransformGridBox::BOX_ROTATION_RADIUS_RECT(0, 0, ROTATION_RADIUS_CIRCLE, ROTATION_RADIUS_CIRCLE);
const QRectF AnnotTransformGridBox::BOX_ROTATION_IDENT_TO_BOX_RECT(0, 0, IDENT_ROTATION_TO_BOX, IDENT_ROTATION_TO_BOX);
const QRectF AnnotTransformGridBox::BOX_ROTATION_IDENT_TO_BORDER_RECT(0, 0, IDENT_ROTATION_TO_BORDER,
                                                                      IDENT_ROTATION_TO_BORDER);

namespace {
const QColor kGripColor(QStringLiteral("#19CEFA"));
const QColor kRotationColor = QColor::fromRgba(0xFF781EFF);

// Cosmetic pens keep one device pixel of width at any zoom; gripRectPenDot is built non-cosmetic,
// so it scales with the view.
QPen framePen(const QColor& color, bool cosmetic)
{
    QPen pen(color);
    pen.setStyle(Qt::SolidLine);
    pen.setCosmetic(cosmetic);
    return pen;
}

// The direction of `v` in [0, 2 pi), with the y axis pointing up.
double direction(const QPointF& v)
{
    // Negating y turns screen coordinates (y down) into an upward axis; e.g. v = (0, -1), a point
    // above on screen, gives atan2(1, 0) = pi/2.
    double a = std::atan2(-v.y(), v.x());
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

// Used to skip resending a cursor whose four corners all match the last one sent.
bool sameCorners(const TransformParameter& a, const TransformParameter& b)
{
    for (int i = 0; i < 4; ++i) {
        if (!qFuzzyCompare(a.corners[i].x(), b.corners[i].x()) || !qFuzzyCompare(a.corners[i].y(), b.corners[i].y()))
            return false;
    }
    return true;
}
}  // namespace

AnnotTransformGridBox::AnnotTransformGridBox(DrawEngineScene* owner, QObject* parent)
    : QObject(parent)
    , scene(owner)
    , gripLinePen(framePen(kGripColor, true))
    , gripRectPen(framePen(kGripColor, true))
    , gripRectPenDot(framePen(kGripColor, false))
    , rotationCirclePen(framePen(kRotationColor, true))
{
    // The scene is still being built here: its transforms are read from the first target on.
    setGripSize(BOX_SIZE_RECT.size());
    // Queued, so the grip size is recomputed from the event loop after the scene has finished
    // applying its new transform; the raw pixel size set above serves until then.
    if (scene)
        connect(scene, &DrawEngineScene::viewTransformChange, this, &AnnotTransformGridBox::viewTransformChange,
                Qt::QueuedConnection);
}

AnnotTransformGridBox::~AnnotTransformGridBox()
{
    targetItem = nullptr;
    m_transformMode = NoTransform;
    framePath = QPainterPath();
}

QSizeF AnnotTransformGridBox::toWorld(const QRectF& constant) const
{
    // Frame pixels -> view pixels -> world, the inverse of what the scene paints the frame with.
    QTransform frameToWorld;
    // Without a scene or transform manager the mapping stays identity and sizes stay in frame
    // pixels.
    if (scene && scene->transformManager())
        frameToWorld = scene->frameToViewTransform() * scene->viewToAnnotationTransform();
    // mapRect returns the bounding box of the mapped rect, so under a rotated view the size
    // exceeds the side length.
    QRectF r = frameToWorld.mapRect(constant);
    checkBoxRectSize(r);
    return r.size();
}

void AnnotTransformGridBox::checkBoxRectSize(QRectF& r)
{
    // The negated test also catches NaN; 0.2 keeps grips and margins non-empty when a degenerate
    // transform collapses them.
    if (!(r.width() > 0))
        r.setWidth(0.2);
    if (!(r.height() > 0))
        r.setHeight(0.2);
}

void AnnotTransformGridBox::setGripSize(const QSizeF& size)
{
    // The rotation handle gets the grip size as well; only its placement uses the rotation radius.
    for (QRectF* grip : {&gripTopLeft, &gripTopRight, &gripBottomLeft, &gripBottomRight, &rotationHandle})
        grip->setSize(size);
}

QRectF AnnotTransformGridBox::gripRect(int corner) const
{
    // Corners are numbered clockwise from top-left, the same order as TransformParameter::corners
    // and the index values hoverMoveForTransform sends.
    switch (corner) {
    case 0:
        return gripTopLeft;
    case 1:
        return gripTopRight;
    case 2:
        return gripBottomRight;
    case 3:
        return gripBottomLeft;
    default:
        return QRectF();
    }
}

void AnnotTransformGridBox::setTargetItem(ItemInterface* item)
{
    if (item) {
        targetItem = item;
        // Mode 1 frames the unrotated bounds and rotates the drawn path; other modes frame the
        // rotated item's bounding rect.
        drawMode.value = item->gridBoxMode();
        update();
        const QSizeF itemMin = item->minBoundingRect();
        if (itemMin.width() > 0 && itemMin.height() > 0)
            minSize = itemMin;
        // Baseline for wasStateChanged, taken on selection and renewed by resaveObjectState.
        changeStartState = std::make_unique<ItemMemento>(*item->getMemento());
        changeStartState->mergeMode = ItemMemento::MergeStyle;
    } else {
        targetItem = nullptr;
        m_transformMode = NoTransform;
        framePath = QPainterPath();
        changeStartState.reset();
    }
    // Resizes the grips for the current view and lays them out again; with no target it returns at
    // once and the final update clears the path.
    viewTransformChange();
    update();
}

void AnnotTransformGridBox::setDrawMode(const DrawTransformBoxMode& mode)
{
    drawMode = mode;
    update();
}

void AnnotTransformGridBox::setMinBoundingRect(const QSizeF& size)
{
    // A non-positive size is ignored and the previous minimum stays.
    if (size.width() > 0 && size.height() > 0)
        minSize = size;
}

void AnnotTransformGridBox::refreshMinBoundingRect()
{
    if (targetItem)
        setMinBoundingRect(targetItem->minBoundingRect());
    update();
}

void AnnotTransformGridBox::update()
{
    // Recomputes the geometry synchronously.
    onUpdateTimer();
}

void AnnotTransformGridBox::viewTransformChange()
{
    if (!targetItem)
        return;
    setGripSize(toWorld(BOX_SIZE_RECT));
    update();
}

QRectF AnnotTransformGridBox::itemRect() const
{
    // During a rotation drag the rect captured at hover is kept, so neither the frame nor the
    // pivot drifts as the rotated item's bounding rect changes.
    if (m_transformMode == Rotate && rotationRect.width() > 0 && rotationRect.height() > 0)
        return rotationRect;
    if (!targetItem)
        return QRectF();
    return drawMode.value == 1 ? targetItem->boundingRectWithoutRotate() : targetItem->boundingRect();
}

QTransform AnnotTransformGridBox::itemRotation() const
{
    if (drawMode.value != 1 || !targetItem)
        return QTransform();
    // Rotates about the item centre by rotateAngle degrees; QTransform composes left to right, so
    // the centre is moved to the origin first and back last.
    const QPointF c = targetItem->center();
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotate(targetItem->rotateAngle()) *
           QTransform::fromTranslate(c.x(), c.y());
}

QPointF AnnotTransformGridBox::unrotated(const QPointF& point) const
{
    // Grip rects are laid out in the unrotated frame, so the pointer is mapped back through the
    // inverse rotation before testing.
    return itemRotation().inverted().map(point);
}

void AnnotTransformGridBox::recalcBoundingRect()
{
    const QRectF r = itemRect();
    const QSizeF b = toWorld(BOX_SIZE_RECT);
    const QSizeF i = toWorld(BOX_IDENT_RECT);
    const QSizeF t = toWorld(BOX_ROTATION_IDENT_TO_BOX_RECT);
    const QSizeF d = toWorld(BOX_ROTATION_IDENT_TO_BORDER_RECT);
    // Margin per side is border gap + handle gap + grip + item gap: with an identity view 10 + 10
    // + 12 + 1 = 33, so a 100 x 50 item at the origin gives frameRect (-33, -33, 166, 116). An
    // empty item rect leaves frameRect empty.
    const double gx = d.width() + t.width() + b.width() + i.width();
    const double gy = d.height() + t.height() + b.height() + i.height();
    frameRect = r == QRectF() ? r : r.adjusted(-gx, -gy, gx, gy);
}

QRectF AnnotTransformGridBox::boundingRect()
{
    recalcBoundingRect();
    // frameRect is replaced by the drawn path's bounds, which include the rotation in mode 1, and
    // keeps that value until the next recalcBoundingRect.
    frameRect = framePath.controlPointRect();
    return frameRect;
}

void AnnotTransformGridBox::onUpdateTimer()
{
    if (targetItem) {
        const QSizeF itemMin = targetItem->minBoundingRect();
        if (itemMin.width() > 0 && itemMin.height() > 0)
            minSize = itemMin;
    } else {
        framePath = QPainterPath();
        return;
    }
    recalcBoundingRect();
    const QRectF r = itemRect();
    const QSizeF b = toWorld(BOX_SIZE_RECT);
    const QSizeF i = toWorld(BOX_IDENT_RECT);
    const QSizeF rr = toWorld(BOX_ROTATION_RADIUS_RECT);
    const QSizeF t = toWorld(BOX_ROTATION_IDENT_TO_BOX_RECT);
    const QSizeF d = toWorld(BOX_ROTATION_IDENT_TO_BORDER_RECT);
    // In the 100 x 50 example x0 = -33 + 10 + 10 = -13, so the top-left grip spans -13..-1, one
    // unit short of the item; right = -13 + 100 + 2 + 12 = 101 and bottom = -13 + 50 + 2 + 12 = 51
    // leave the same gap on the far sides.
    const double x0 = frameRect.x() + t.width() + d.width();
    const double y0 = frameRect.y() + t.height() + d.height();
    const double right = x0 + r.width() + 2 * i.width() + b.width();
    const double bottom = y0 + r.height() + 2 * i.height() + b.height();
    gripTopLeft.moveTopLeft(QPointF(x0, y0));
    gripTopRight.moveTopLeft(QPointF(right, y0));
    gripBottomLeft.moveTopLeft(QPointF(x0, bottom));
    gripBottomRight.moveTopLeft(QPointF(right, bottom));
    // Placed above the top grips by the handle gap, offset by half the rotation radius: in the
    // example its top-left is (42.5, -30.5).
    rotationHandle.moveTopLeft(
        QPointF(frameRect.x() + frameRect.width() / 2 - rr.width() / 2, y0 - t.height() - rr.height() / 2));
    rebuildPath();
}

void AnnotTransformGridBox::rebuildPath()
{
    framePath = QPainterPath();
    // While rotating outside mode 1 only a line from the frame centre to the pointer is drawn.
    if (m_transformMode != Rotate || drawMode.value == 1) {
        framePath.addRect(gripTopLeft);
        framePath.addRect(gripTopRight);
        framePath.addRect(gripBottomLeft);
        framePath.addRect(gripBottomRight);
        framePath.addEllipse(rotationHandle);
        framePath.moveTo(gripTopLeft.center());
        framePath.lineTo(gripTopRight.center());
        framePath.lineTo(gripBottomRight.center());
        framePath.lineTo(gripBottomLeft.center());
        framePath.lineTo(gripTopLeft.center());
    } else {
        framePath.moveTo(frameRect.center());
        framePath.lineTo(lastPointerPos);
    }
    // Rotates the whole path about the item centre, so the grips follow a rotated item.
    if (drawMode.value == 1)
        framePath = itemRotation().map(framePath);
    if (scene)
        scene->update(QRectF());
}

void AnnotTransformGridBox::setMode(int mode, bool cursorOnly)
{
    // A cursor-only call previews the cursor without changing the mode a press would start.
    if (!cursorOnly)
        m_transformMode = mode;
}

void AnnotTransformGridBox::hoverMoveForTransform(const QPointF& point, bool cursorOnly)
{
    if (!targetItem)
        return;
    const QPointF p = unrotated(point);
    const QRectF r = itemRect();
    const QSizeF b = toWorld(BOX_SIZE_RECT);
    const QSizeF i = toWorld(BOX_IDENT_RECT);
    // Tested with the raw point against the drawn path's bounds; it decides whether a band hit
    // shows a resize cursor at all.
    const bool inside = framePath.controlPointRect().contains(point);
    const double rRight = r.x() + r.width();
    const double rBottom = r.y() + r.height();

    CursorTypes cursor = CursorTypes::Restore;
    int index = 0;
    int kind = 0;
    const CursorTypes bandCursor = inside ? CursorTypes::Resize : CursorTypes::Restore;
    // The order sets priority: corners, then left, right, top and bottom bands, then the item
    // body. Each band spans b + i outside one edge and checks only that axis, so a point left of
    // the item at any height matches LeftEdge; the inside flag limits the cursor.
    if (targetItem->canResize()) {
        if (gripTopLeft.contains(p)) {
            setMode(TopLeftCorner, cursorOnly);
            cursor = CursorTypes::Resize;
        } else if (gripTopRight.contains(p)) {
            setMode(TopRightCorner, cursorOnly);
            cursor = CursorTypes::Resize;
            index = 1;
        } else if (gripBottomLeft.contains(p)) {
            setMode(BottomLeftCorner, cursorOnly);
            cursor = CursorTypes::Resize;
            index = 3;
        } else if (gripBottomRight.contains(p)) {
            setMode(BottomRightCorner, cursorOnly);
            cursor = CursorTypes::Resize;
            index = 2;
        } else if (r.x() - (b.width() + i.width()) < p.x() && p.x() < r.x()) {
            setMode(LeftEdge, cursorOnly);
            cursor = bandCursor;
            // index picks a corner in gripRect order and kind 1 marks an edge within the frame;
            // outside it, both fall back to 0.
            index = inside ? 3 : 0;
            kind = inside ? 1 : 0;
        } else if (rRight < p.x() && p.x() < rRight + b.width() + i.width()) {
            setMode(RightEdge, cursorOnly);
            cursor = bandCursor;
            index = inside ? 1 : 0;
            kind = inside ? 1 : 0;
        } else if (r.y() - (b.height() + i.height()) < p.y() && p.y() < r.y()) {
            setMode(TopEdge, cursorOnly);
            cursor = bandCursor;
            kind = 1;
        } else if (rBottom < p.y() && p.y() < rBottom + b.height() + i.height()) {
            setMode(BottomEdge, cursorOnly);
            cursor = bandCursor;
            index = inside ? 2 : 0;
            kind = inside ? 1 : 0;
        } else if (r.contains(p)) {
            setMode(Move, cursorOnly);
            cursor = inside ? CursorTypes::Move : CursorTypes::Restore;
        }
    }
    // The handle overrides any resize hit; rotationRect freezes the frame for itemRect during the
    // drag.
    if (targetItem->canRotate() && rotationHandle.contains(p)) {
        setMode(Rotate, cursorOnly);
        rotationRect = drawMode.value == 1 ? targetItem->boundingRectWithoutRotate() : targetItem->boundingRect();
        cursor = CursorTypes::Drag;
        index = 0;
        kind = 0;
    } else if (!targetItem->canResize() && !cursorOnly) {
        m_transformMode = Move;
    }
    // During a drag the mode may still change, but the cursor stays as last sent.
    if (pressed)
        return;

    TransformParameter parameter;
    parameter.kind = kind;
    parameter.index = index;
    parameter.corners[0] = r.topLeft();
    parameter.corners[1] = r.topRight();
    parameter.corners[2] = r.bottomRight();
    parameter.corners[3] = r.bottomLeft();
    // The cursor is sent only when type, kind, index or corners differ from the last one sent.
    if (int(cursor) == int(cursorType) && parameter.kind == transformParameter.kind &&
        parameter.index == transformParameter.index && sameCorners(parameter, transformParameter))
        return;
    cursorType = cursor;
    transformParameter = parameter;
    // Only text items send their angle with the cursor; other kinds send 0.
    const double angle = targetItem->typeItem() == ItemInterface::TextKind ? targetItem->rotateAngle() : 0.0;
    if (scene)
        scene->showTransformCursor(cursorType, transformParameter, 0, angle);
}

void AnnotTransformGridBox::mousePress(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    lastPointerPos = point;
    moved = false;
    // Cleared so each drag takes its own start memento on its first real change.
    transformStartState.reset();
    if (smoothTransform && targetItem) {
        const QPointF p = unrotated(point);
        const QRectF r = itemRect();
        const QSizeF b = toWorld(BOX_SIZE_RECT);
        const QSizeF i = toWorld(BOX_IDENT_RECT);
        // Each offset is the distance from the pointer to a grip's centre line, so the edge stays
        // where it was grabbed. E.g. right edge 100, i = 1, b = 12 puts the right grip centre at
        // 107; a press at 105 gives offsetRight = 2.
        offsetRight = r.x() + r.width() + i.width() + b.width() / 2 - p.x();
        offsetLeft = r.x() - i.width() - b.width() / 2 - p.x();
        offsetTop = r.y() - i.height() - b.height() / 2 - p.y();
        offsetBottom = r.y() + r.height() + i.height() + b.height() / 2 - p.y();
    } else {
        offsetRight = offsetLeft = offsetTop = offsetBottom = 0.0;
    }
    const bool left = buttons.testFlag(Qt::LeftButton);
    // A mode already set by hover is kept; otherwise the point is classified here first.
    if (left && m_transformMode != NoTransform) {
        pressed = true;
        return;
    }
    hoverMoveForTransform(point, false);
    if (left && m_transformMode != NoTransform)
        pressed = true;
}

void AnnotTransformGridBox::mouseMove(const QPointF& point, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!targetItem)
        return;
    if (!pressed) {
        hoverMoveForTransform(point, false);
        lastPointerPos = point;
        return;
    }
    const int mode = m_transformMode;
    // Resizing works in the unrotated frame; rotation and moves use world points so angles and
    // steps match the pointer.
    const QPointF p = mode == Rotate || mode == Move ? point : unrotated(point);
    const QSizeF b = toWorld(BOX_SIZE_RECT);
    const QSizeF i = toWorld(BOX_IDENT_RECT);
    const QSizeF t = toWorld(BOX_ROTATION_IDENT_TO_BOX_RECT);
    const QSizeF d = toWorld(BOX_ROTATION_IDENT_TO_BORDER_RECT);
    recalcBoundingRect();
    const QRectF frame = frameRect;
    const QRectF r = itemRect();
    const double gW = 2 * (b.width() + i.width());
    const double gH = 2 * (b.height() + i.height());
    QTransform change;
    double turn = 0.0;

    if (mode >= LeftEdge && mode <= BottomRightCorner) {
        if (frame.width() <= 0 || frame.height() <= 0)
            return;
        const bool leftEdge = mode == LeftEdge || mode == TopLeftCorner || mode == BottomLeftCorner;
        const bool rightEdge = mode == RightEdge || mode == TopRightCorner || mode == BottomRightCorner;
        const bool topEdge = mode == TopEdge || mode == TopLeftCorner || mode == TopRightCorner;
        const bool bottomEdge = mode == BottomEdge || mode == BottomLeftCorner || mode == BottomRightCorner;
        // The frame carries margins on both sides, so this keeps the item at least minSize: 2 x 33
        // + minSize.width() in the identity example.
        const double minWidth = 2 * (t.width() + d.width() + b.width() + i.width()) + minSize.width();
        const double minHeight = 2 * (t.height() + d.height() + b.height() + i.height()) + minSize.height();
        double newWidth = frame.width();
        double newHeight = frame.height();
        if (leftEdge)
            newWidth = frame.width() - (p.x() - gW + offsetLeft - frame.x());
        // With the press example, p.x = 105, gW = 26 and frame.x = -33 give 105 + 26 + 2 + 33 =
        // 166, the current width, so the edge does not jump; with a zero offset it would be 164.
        if (rightEdge)
            newWidth = p.x() + gW + offsetRight - frame.x();
        if (topEdge)
            newHeight = frame.height() - (p.y() - gH + offsetTop - frame.y());
        if (bottomEdge)
            newHeight = p.y() + gH + offsetBottom - frame.y();
        // A pointer past the opposite edge, or not a number at all, stops at the minimum size.
        if (leftEdge || rightEdge)
            newWidth = std::isfinite(newWidth) ? qMax(newWidth, minWidth) : frame.width();
        if (topEdge || bottomEdge)
            newHeight = std::isfinite(newHeight) ? qMax(newHeight, minHeight) : frame.height();
        const double right = r.x() + r.width();
        const double bottom = r.y() + r.height();
        // Scaling about the opposite item edge keeps that edge fixed, since x' = sx * x - anchor *
        // (sx - 1) maps the anchor to itself. E.g. widening the frame from 166 to 199 gives sx ≈
        // 1.2, moving the right edge from 100 to about 120 while x = 0 stays.
        const QPointF anchor(leftEdge ? right : r.x(), topEdge ? bottom : r.y());
        const double sx = newWidth / frame.width();
        const double sy = newHeight / frame.height();
        change = QTransform::fromScale(sx, sy) *
                 QTransform::fromTranslate(-anchor.x() * (sx - 1), -anchor.y() * (sy - 1));
    } else if (mode == Rotate) {
        // The centre comes from the frozen rotationRect, so the pivot stays put during the drag.
        const QPointF c = r.center();
        const QPointF from = lastPointerPos - c;
        const QPointF to = p - c;
        if (from.isNull() || to.isNull())
            return;
        // Directions grow counterclockwise on screen, so from minus to is positive for a clockwise
        // drag, matching QTransform's positive angle in y-down coordinates. E.g. moving from
        // straight above the centre (pi/2) to straight right (0) gives delta = pi/2, a 90 degree
        // turn.
        const double delta = direction(from) - direction(to);
        if (delta == 0.0)
            return;
        turn = delta;
        change = QTransform::fromTranslate(-c.x(), -c.y()) * QTransform().rotateRadians(delta) *
                 QTransform::fromTranslate(c.x(), c.y());
    } else if (mode == Move) {
        // Step from the last applied pointer position.
        const QPointF step = point - lastPointerPos;
        change = QTransform::fromTranslate(step.x(), step.y());
    } else {
        return;
    }
    // A move that changes nothing (the pointer still on its press point) is no change to record.
    if (change.isIdentity())
        return;
    // Taken before the angle changes, so that undoing a rotation also restores the angle.
    if (!transformStartState) {
        transformStartState = std::make_unique<ItemMemento>(*targetItem->getMemento());
        transformStartState->mergeMode = ItemMemento::MergeGeometry;
    }
    // The stored angle in degrees is kept in step with the applied rotation.
    if (turn != 0.0)
        targetItem->setRotateAngle(targetItem->rotateAngle() + qRadiansToDegrees(turn));
    targetItem->setTransformItem(change);
    moved = true;
    // Set only after an applied change, so rotation and move deltas are measured from the last
    // change.
    lastPointerPos = point;
    update();
}

void AnnotTransformGridBox::mouseRelease(const QPointF&, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    // Clears every drag state; endTransform lets the item finish the drag.
    m_transformMode = NoTransform;
    pressed = false;
    lastPointerPos = QPointF();
    rotationRect = QRectF();
    moved = false;
    if (targetItem) {
        targetItem->endTransform();
        update();
    }
    update();
}

void AnnotTransformGridBox::setDefaultCursor()
{
    // Clearing the cache makes the next hover send its cursor even if it matches the earlier one.
    cursorType = CursorTypes::Restore;
    transformParameter = TransformParameter();
    if (scene)
        scene->showTransformCursor(cursorType, transformParameter, 0, 0.0);
}

bool AnnotTransformGridBox::wasStateChanged() const
{
    // Only position, pen, brush, font, text colour, opacity and id are compared.
    if (!targetItem || !changeStartState || !targetItem->getMemento())
        return false;
    const ItemMemento& now = *targetItem->getMemento();
    const ItemMemento& before = *changeStartState;
    return !qFuzzyCompare(now.pos.x(), before.pos.x()) || !qFuzzyCompare(now.pos.y(), before.pos.y()) ||
           now.pen != before.pen || now.brush != before.brush || now.font != before.font ||
           now.textColor != before.textColor || now.opacity != before.opacity || now.id != before.id;
}

void AnnotTransformGridBox::resaveObjectState()
{
    if (!targetItem) {
        changeStartState.reset();
        return;
    }
    // New baseline, so later edits are compared against the state just recorded.
    changeStartState = std::make_unique<ItemMemento>(*targetItem->getMemento());
    changeStartState->mergeMode = ItemMemento::MergeStyle;
}
