/*
 * Keeps a frameless floating panel, pinned to a toolbar action, that draws an arrow pointing at
 * that action. A checkable visibility action, together with the toolbar's own visibility, decides
 * whether the panel is shown. Moves of the toolbar or of any main window, a toolbar change to or
 * from floating, and resizes of the panel all lead to updatePosition. updatePosition works out
 * above or below and centred or left-aligned with computePlacement, then moves the panel and
 * resets its window shape. The chosen placement is kept so that shape and paintEvent draw the
 * arrow on the matching side.
 */
#include "view/toolbarflyout.h"

#include "view/viewlog.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolBar>

#include <cmath>
#include <limits>

namespace __internal {

class ToolBarFlyoutParentEventFilter : public QObject
{
public:
    explicit ToolBarFlyoutParentEventFilter(ToolBarFlyout* flyout)
        : QObject(flyout)
        , m_flyout(flyout)
    {
    }

protected:
    // Returns false so the watched window still gets every move event.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move && m_flyout->isVisible())
            m_flyout->updatePosition();
        return false;
    }

private:
    ToolBarFlyout* m_flyout;
};

}  // namespace __internal

// The toolbar is the parent and the filter is a child of the flyout, so the filter is deleted with
// it.
ToolBarFlyout::ToolBarFlyout(QAction* anchorAction, QAction* visibilityAction, QToolBar* toolbar)
    : QFrame(toolbar)
    , m_toolbar(toolbar)
    , m_parentFilter(new __internal::ToolBarFlyoutParentEventFilter(this))
{
    setupWindow();
    if (anchorAction)
        setAnchorAction(anchorAction);
    if (visibilityAction)
        setVisibilityAction(visibilityAction);
    if (m_toolbar) {
        m_toolbar->installEventFilter(m_parentFilter);
        connect(m_toolbar, &QToolBar::topLevelChanged, this, &ToolBarFlyout::on_parentTopLevelChanged);
        connect(m_toolbar, &QToolBar::visibilityChanged, this, &ToolBarFlyout::on_parentVisibilityChanged);
    }
    // Only main windows that already exist at construction get the filter; one created later does
    // not move the flyout.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("QMainWindow"))
            window->installEventFilter(m_parentFilter);
    }
}

ToolBarFlyout::ToolBarFlyout(QAction* action, QToolBar* toolbar)
    : ToolBarFlyout(action, action, toolbar)
{
}

ToolBarFlyout::ToolBarFlyout(QToolBar* toolbar)
    : ToolBarFlyout(nullptr, nullptr, toolbar)
{
}

ToolBarFlyout::~ToolBarFlyout()
{
    // The main windows' filters are removed when the filter object is deleted along with the
    // flyout.
    if (m_toolbar) {
        m_toolbar->removeEventFilter(m_parentFilter);
        disconnect(m_toolbar, nullptr, this, nullptr);
    }
}

void ToolBarFlyout::setAnchorAction(QAction* action)
{
    // A second call is refused with a warning even when it passes the same action.
    if (m_anchorAction) {
        qCWarning(lcView) << "The anchor of a toolbar flyout is set once; a second one is ignored";
        return;
    }
    m_anchorAction = action;
}

void ToolBarFlyout::setVisibilityAction(QAction* action)
{
    if (m_visibilityAction) {
        qCWarning(lcView) << "The visibility action of a toolbar flyout is set once; a second one is ignored";
        return;
    }
    m_visibilityAction = action;
    if (action)
        connect(action, &QAction::toggled, this, &ToolBarFlyout::on_visibilityActionToggled);
}

void ToolBarFlyout::setupWindow()
{
    WidgetHelper::setupFloatingWindow(this, true);
}

ToolBarFlyout::Placement ToolBarFlyout::placement() const
{
    // Before the first updatePosition, a default Placement is returned.
    return m_placement ? *m_placement : Placement();
}

QWidget* ToolBarFlyout::anchorWidget() const
{
    if (!m_toolbar)
        return nullptr;
    if (m_anchorAction) {
        // Falls back to the whole toolbar when the anchor action has no widget in it.
        if (QWidget* widget = m_toolbar->widgetForAction(m_anchorAction))
            return widget;
    }
    return m_toolbar;
}

void ToolBarFlyout::updatePosition()
{
    QWidget* anchor = anchorWidget();
    if (!anchor)
        return;
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // The anchor rectangle is in global coordinates; the work area is the screen holding the
    // anchor's top-left corner.
    const Placement next = computePlacement(anchorRect, m_toolbar->x(), size(), workAreaFor(anchorRect.topLeft()));
    // With no earlier placement, AboveLeftAligned counts as the previous one, so a first result of
    // that kind causes no repaint.
    const Position previous = m_placement ? m_placement->position : AboveLeftAligned;
    m_placement = std::make_unique<Placement>(next);
    move(next.topLeft);
    // Refreshed on every move, because the arrow's x follows the anchor even when the side stays
    // the same.
    WidgetHelper::updateFloatingShape(this, shape());
    // A repaint is only needed when the arrow changes side.
    if (next.position != previous)
        update();
}

void ToolBarFlyout::updateVisibility()
{
    // Shown only while the visibility action is checked and the toolbar is visible; an unchecked
    // action or a hidden toolbar hides the flyout.
    const bool wanted = m_visibilityAction && m_visibilityAction->isChecked() && m_toolbar && m_toolbar->isVisible();
    if (!wanted) {
        hide();
        return;
    }
    if (isVisible())
        return;
    // Positioned before show, so the flyout never appears at an old spot.
    updatePosition();
    if (parentWidget() != m_toolbar) {
        // Reparenting can reset the window flags, so the floating-window setup is applied again.
        setParent(m_toolbar);
        setupWindow();
    }
    show();
}

void ToolBarFlyout::on_parentMoved()
{
    if (isVisible())
        updatePosition();
}

ToolBarFlyout::Placement ToolBarFlyout::computePlacement(
    const QRect& anchor, int toolbarX, const QSize& flyoutSize, const QRect& workArea)
{
    const int ax = anchor.x();
    const int ay = anchor.y();
    const int w = flyoutSize.width();
    const int h = flyoutSize.height();
    // Left-aligned when half the flyout's width reaches past the anchor's offset from the toolbar
    // plus 32; with w = 200 and toolbarX = 100, an anchor at x = 150 gives 100 ≥ 82 (left-aligned)
    // and one at x = 300 gives 100 < 232 (centred).
    const bool leftAligned = w * 0.5 >= double(ax - toolbarX + 32);
    // Below when the whole flyout, gap included, ends inside the work area.
    const bool fitsBelow = ay + anchor.height() + AnchorGap + h <= workArea.top() + workArea.height();

    Placement result;
    if (leftAligned)
        result.position = fitsBelow ? BelowLeftAligned : AboveLeftAligned;
    else
        result.position = fitsBelow ? BelowCentred : AboveCentred;
    // For example, ax = 300, an anchor 40 wide and w = 200 give x = 220, which centres the flyout
    // on the anchor.
    const int centredX = ax + anchor.width() / 2 - w / 2;
    const int belowY = ay + anchor.height() + AnchorGap;
    const int aboveY = ay - h - AnchorGap;
    switch (result.position) {
    case BelowCentred:
        result.topLeft = QPoint(centredX, belowY);
        break;
    case BelowLeftAligned:
        // Shifted left by Margin so the painted body, which is inset by Margin, lines up with the
        // toolbar's left edge.
        result.topLeft = QPoint(toolbarX - Margin, belowY);
        break;
    case AboveCentred:
        result.topLeft = QPoint(centredX, aboveY);
        break;
    case AboveLeftAligned:
        result.topLeft = QPoint(toolbarX - Margin, aboveY);
        break;
    }
    return result;
}

QRect ToolBarFlyout::workAreaFor(const QPoint& point)
{
    // A point off every screen falls through to the nearest screen centre, measured by squared
    // distance in 64 bits so large coordinates cannot overflow.
    if (QScreen* screen = QGuiApplication::screenAt(point))
        return screen->availableGeometry();
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPoint d = screen->geometry().center() - point;
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    // With no screens at all, the result is an empty rectangle.
    return nearest ? nearest->availableGeometry() : QRect();
}

QPainterPath ToolBarFlyout::getUpArrowPath(Position position, const QSize& size, int anchorX, double margin)
{
    // Integer division: a width of 201 gives a centre of 100.
    const double cx = size.width() / 2;
    const double x = (position == BelowLeftAligned || position == AboveLeftAligned) ? anchorX : cx;
    const double half = ArrowBase / 2.0;
    QPolygonF triangle;
    // Below the anchor, the arrow sits on the top edge of the body and points up; above it, the
    // arrow sits on the bottom edge and points down.
    if (position == BelowCentred || position == BelowLeftAligned) {
        triangle << QPointF(x + half, margin) << QPointF(x, margin - ArrowHeight) << QPointF(x - half, margin);
    } else {
        const double base = size.height() - margin;
        triangle << QPointF(x - half, base) << QPointF(x, base + ArrowHeight) << QPointF(x + half, base);
    }
    QPainterPath path;
    path.addPolygon(triangle);
    path.closeSubpath();
    return path;
}

int ToolBarFlyout::arrowAnchorX() const
{
    QWidget* anchor = anchorWidget();
    if (!anchor || !m_toolbar)
        return width() / 2;
    // The anchor's x measured inside a flyout whose left edge is at toolbarX - Margin, moved right
    // by ArrowBase so the arrow's base clears the rounded corner.
    return anchor->mapToGlobal(QPoint(0, 0)).x() - m_toolbar->x() + Margin + ArrowBase;
}

QPainterPath ToolBarFlyout::shape() const
{
    QPainterPath body;
    // The body is inset by Margin on all sides, which leaves room outside it for the arrow.
    body.addRoundedRect(QRectF(Margin, Margin, qRound(width() - 2.0 * Margin), qRound(height() - 2.0 * Margin)),
        CornerRadius, CornerRadius, Qt::AbsoluteSize);
    // Simplified into one outline, so the painted border and the window shape both run around the
    // arrow without a seam.
    return body.united(getUpArrowPath(placement().position, size(), arrowAnchorX())).simplified();
}

void ToolBarFlyout::paintEvent(QPaintEvent* e)
{
    {
        // The painter is scoped so it has ended before the base class paints.
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(QPen(QColor(QStringLiteral("#f8f8f8")), 2, Qt::SolidLine));
        painter.setBrush(Qt::white);
        painter.drawPath(shape());
    }
    QWidget::paintEvent(e);
}

void ToolBarFlyout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The flyout's size feeds into computePlacement, so every resize has to place it again.
    updatePosition();
}

void ToolBarFlyout::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
}

void ToolBarFlyout::on_visibilityActionToggled(bool)
{
    updateVisibility();
}

void ToolBarFlyout::on_parentTopLevelChanged(bool)
{
    updatePosition();
}

void ToolBarFlyout::on_parentVisibilityChanged(bool)
{
    // Only reacts while the action is checked: the toolbar hiding hides the flyout, and the
    // toolbar showing brings it back.
    if (m_visibilityAction && m_visibilityAction->isChecked())
        updateVisibility();
}
