/*
 * Keeps, per view id, the cursor kind shown with its normal and pressed cursors, a saved copy of
 * that table, and the last tool kind's pair. setCustomCursor looks the kind up in the table built
 * by loadMapCursors, records tool kinds, applies the Hidden/Arrow lock and shows the result
 * through show(). Resize requests are shaped by calkResizeCursor from the item's frame.
 * Left-button press and release on the main view switch between the pressed and normal cursors.
 */
#include "view/cursormanager.h"
#include "view/viewlog.h"

#include "core/engineclient.h"
#include "core/guiclient.h"

#include <QDebug>
#include <QMouseEvent>

#include <cmath>

namespace {

// The view id whose presses and releases swap the cursor: the main view.
constexpr int PressedViewId = 0;

}  // namespace

CursorManager::CursorManager(const MessageBus& bus, QObject* parent)
    : CursorManagerBase(parent)
{
    // The base constructor has already loaded the picture cursors that this table copies.
    loadMapCursors();
    setServer(bus.engineClient);
    setGuiClient(bus.guiClient);
    // Inside this constructor the call reaches CursorManager's own override.
    setCustomCursor(CursorTypes::Pan, 0);
}

void CursorManager::loadMapCursors()
{
    const auto same = [](const QCursor& cursor) { return CursorPair(cursor, cursor); };
    _cursorMap = {
        {CursorTypes::Hidden, same(Qt::BlankCursor)},
        {CursorTypes::Arrow, same(Qt::ArrowCursor)},
        {CursorTypes::Restore, same(Qt::ArrowCursor)},
        {CursorTypes::Select, same(_selectCursor)},
        // Only a placeholder: the resize cursor is worked out per handle.
        {CursorTypes::Resize, same(Qt::SizeVerCursor)},
        {CursorTypes::Move, {Qt::SizeAllCursor, Qt::ClosedHandCursor}},
        {CursorTypes::Drag, {Qt::SizeAllCursor, Qt::ClosedHandCursor}},
        {CursorTypes::Pan, {Qt::OpenHandCursor, Qt::ClosedHandCursor}},
        {CursorTypes::Pen, same(_penCursor)},
        {CursorTypes::Eraser, same(_eraserCursor)},
        {CursorTypes::Image, same(_imageCursor)},
        {CursorTypes::Text, same(_textCursor)},
        {CursorTypes::SnapRect, same(_snapRectCursor)},
        {CursorTypes::SnapFree, same(_snapFreeCursor)},
    };
}

CursorTypes CursorManager::currentType(int id) const
{
    const std::shared_ptr<CurrentCursor> current = _currentCursors.value(id);
    // A null entry, meaning an id never shown, reads as Restore.
    return current ? current->type : CursorTypes(CursorTypes::Restore);
}

bool CursorManager::isAnnotType(const CursorTypes& type)
{
    switch (type) {
    case CursorTypes::Select:
    case CursorTypes::Pan:
    case CursorTypes::Pen:
    case CursorTypes::Eraser:
    case CursorTypes::Image:
    case CursorTypes::Text:
        return true;
    default:
        return false;
    }
}

double CursorManager::getVectorAngleToOx(QPointF a, QPointF b)
{
    // atan2 gives degrees in (−180, 180]; for example, from (0,0) to (0,1) gives 90, which points
    // straight down because y grows downward.
    return std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
}

void CursorManager::show(int id, std::shared_ptr<CurrentCursor> cursor)
{
    // The cursor is copied before `cursor` is moved into the hash, which leaves the pointer empty.
    const QCursor normal = cursor->normal;
    _currentCursors.insert(id, std::move(cursor));
    setCursor(normal, id);
}

void CursorManager::setCustomCursor(const CursorTypes& type, int id)
{
    const std::shared_ptr<CurrentCursor> current = _currentCursors.value(id);
    // Asking again for the kind already shown changes nothing, so a pressed cursor is not reset.
    if (current && current->type == type)
        return;

    auto found = _cursorMap.constFind(type);
    if (found == _cursorMap.constEnd()) {
        qCWarning(lcView).noquote() << QStringLiteral("Can not find cousot type: ") + QString::number(type);
        // Storing the arrow pair means later requests for the same unknown kind find it and log no
        // further warning.
        found = _cursorMap.insert(type, CursorPair(Qt::ArrowCursor, Qt::ArrowCursor));
    }
    if (isAnnotType(type))
        _toolCursors[id] = CursorState{found->first, found->second};

    // While Hidden or Arrow is shown, every kind except Restore is ignored.
    const bool sticky = current && (current->type == CursorTypes::Hidden || current->type == CursorTypes::Arrow);
    if (sticky && type != CursorTypes::Restore)
        return;
    if (type == CursorTypes::Restore) {
        // An id with no tool kind recorded gets the default state, which is two arrows.
        const CursorState tool = _toolCursors.value(id);
        show(id, std::make_shared<CurrentCursor>(CurrentCursor{type, tool.normal, tool.pressed}));
    } else {
        show(id, std::make_shared<CurrentCursor>(CurrentCursor{type, found->first, found->second}));
    }
}

void CursorManager::setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id)
{
    if (type != CursorTypes::Resize) {
        setCustomCursor(type, id);
        return;
    }
    // A hidden cursor stays hidden over a resize handle.
    if (currentType(id) == CursorTypes::Hidden)
        return;
    show(id, calkResizeCursor(type, param));
}

std::shared_ptr<CursorManager::CurrentCursor> CursorManager::calkResizeCursor(const CursorTypes& type,
    const TransformParameter& param) const
{
    if (type != CursorTypes::Resize) {
        const CursorPair pair = _cursorMap.value(type, CursorPair(Qt::ArrowCursor, Qt::ArrowCursor));
        return std::make_shared<CurrentCursor>(CurrentCursor{type, pair.first, pair.second});
    }
    // A side handle (kind 1) follows its side, a corner handle the diagonal through it.
    const QPointF* p = param.corners;
    QPointF from;
    QPointF to;
    const bool side = param.kind == 1;
    // For index 0, a corner handle uses the diagonal p0→p2 and a side handle uses the side p0→p1;
    // any index outside 0–2 is handled as 3.
    switch (param.index) {
    case 0:
        from = p[0];
        to = side ? p[1] : p[2];
        break;
    case 1:
        from = side ? p[1] : p[3];
        to = side ? p[2] : p[1];
        break;
    case 2:
        from = p[2];
        to = side ? p[3] : p[0];
        break;
    default:
        from = side ? p[3] : p[1];
        to = side ? p[0] : p[3];
        break;
    }
    const double angle = getVectorAngleToOx(from, to);
    Qt::CursorShape shape = Qt::SizeVerCursor;
    // Exactly ±90 gives the horizontal arrows, while 0 and 180 keep the vertical default; for
    // example, top-left to bottom-right of an unrotated frame is about 45°, which gives
    // SizeFDiagCursor.
    if (angle == 90.0 || angle == -90.0)
        shape = Qt::SizeHorCursor;
    else if ((angle > 0.0 && angle < 90.0) || (angle > -180.0 && angle < -90.0))
        shape = Qt::SizeFDiagCursor;
    else if ((angle > -90.0 && angle < 0.0) || (angle > 90.0 && angle < 180.0))
        shape = Qt::SizeBDiagCursor;
    // The resize shape stays the same while the button is held.
    return std::make_shared<CurrentCursor>(CurrentCursor{type, shape, shape});
}

void CursorManager::on_scene_mousePress(const QMouseEvent* event)
{
    const std::shared_ptr<CurrentCursor> current = _currentCursors.value(PressedViewId);
    // Only the left button swaps the cursor, and only for a view that has one shown.
    if (event->button() == Qt::LeftButton && current)
        setCursor(current->pressed, PressedViewId);
}

void CursorManager::on_scene_mouseRelease(const QMouseEvent* event)
{
    Q_UNUSED(event)
    if (const std::shared_ptr<CurrentCursor> current = _currentCursors.value(PressedViewId))
        setCursor(current->normal, PressedViewId);
}

void CursorManager::saveCursor()
{
    // Only the tables are exchanged; the visible cursor stays as it is.
    _currentCursors.swap(_savedCursors);
}

void CursorManager::refreshSaveCursor()
{
    // Swapping back restores the tables, then shows the main view's restored normal cursor again.
    _currentCursors.swap(_savedCursors);
    if (const std::shared_ptr<CurrentCursor> current = _currentCursors.value(PressedViewId))
        setCursor(current->normal, PressedViewId);
}
