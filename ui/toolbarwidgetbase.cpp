/*
 * A translucent panel painted as one rounded rectangle in the fill colour, with a shape mask cut
 * to the same radius. event() first offers each event to FloatingBarSupport::routeToMouseHooks
 * with the three stb_ hooks, and a true result ends it there. The hooks arm a drag on a left press
 * while movable, follow it on moves and end it on a left release. After a shown bar or a release
 * the widget handled, the support hands the activation back, to whatever window the main window
 * pointer holds at that moment.
 */
#include "ui/toolbarwidgetbase.h"

#include "view/floatingbarsupport.h"
#include "view/smarttoolbar.h"
#include "view/widgethelper.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ToolBarWidgetBase::ToolBarWidgetBase(QWidget* parent)
    : QWidget(parent)
    , m_support(new FloatingBarSupport(this, [this] { return m_mainWindow.data(); }))
{
    setFocusPolicy(Qt::NoFocus);
    // Only the rounded path is filled, so the area outside its corners stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

ToolBarWidgetBase::~ToolBarWidgetBase() = default;

void ToolBarWidgetBase::setFillColor(const QColor& color)
{
    // An equal colour emits nothing and does not repaint.
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    emit fillColorChanged(color);
    update();
}

void ToolBarWidgetBase::setCornerRadius(double radius)
{
    // NaN never equals itself, so a NaN on either side counts as a change.
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    // The mask's corners follow the radius, so it is recut before the repaint.
    updateShapeMask();
    update();
}

void ToolBarWidgetBase::setMovable(bool movable)
{
    if (movable == m_movable)
        return;
    m_movable = movable;
    emit movableChanged(movable);
}

void ToolBarWidgetBase::restoreAppFocus()
{
    m_support->restoreAppFocus();
}

void ToolBarWidgetBase::updateActionWidget(QWidget* widget)
{
    SmartToolBar::updateActionWidget(widget);
}

bool ToolBarWidgetBase::event(QEvent* e)
{
    if (FloatingBarSupport::routeToMouseHooks(this, e, &ToolBarWidgetBase::stb_mousePressEvent,
            &ToolBarWidgetBase::stb_mouseMoveEvent, &ToolBarWidgetBase::stb_mouseReleaseEvent))
        return true;
    // A release that the hooks consumed has already returned above, so focus goes back only after
    // a release the widget handled itself.
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::MouseButtonRelease && handled)
        restoreAppFocus();
    return handled;
}

void ToolBarWidgetBase::paintEvent(QPaintEvent* e)
{
    // Rounded the same way as in updateShapeMask so the painted edge and the cut shape agree; 5.5
    // becomes 6.
    const int radius = qRound(m_cornerRadius);
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath path;
        // AbsoluteSize makes the radius pixels, not a percentage of the size.
        path.addRoundedRect(QRectF(0, 0, width(), height()), radius, radius, Qt::AbsoluteSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fillColor);
        painter.drawPath(path);
    }
    QWidget::paintEvent(e);
}

void ToolBarWidgetBase::resizeEvent(QResizeEvent*)
{
    updateShapeMask();
    update();
}

void ToolBarWidgetBase::updateShapeMask()
{
    WidgetHelper::updateFloatingShape(this, qRound(m_cornerRadius));
}

void ToolBarWidgetBase::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the bar open whatever asked it to close.
    if (m_disableClose) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void ToolBarWidgetBase::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    updateShapeMask();
    restoreAppFocus();
}

void ToolBarWidgetBase::parentWindowStateChnaged(QWindowStateChangeEvent*)
{
}

bool ToolBarWidgetBase::stb_mousePressEvent(QMouseEvent* e)
{
    // The false result lets the press go on to the normal handling too.
    if (m_movable && e->button() == Qt::LeftButton)
        m_support->armDrag(e);
    return false;
}

bool ToolBarWidgetBase::stb_mouseMoveEvent(QMouseEvent* e)
{
    return m_support->followDrag(e, [this] { setCursor(Qt::SizeAllCursor); });
}

bool ToolBarWidgetBase::stb_mouseReleaseEvent(QMouseEvent* e)
{
    // Other buttons leave the cursor and the drag as they are.
    if (e->button() != Qt::LeftButton)
        return false;
    setCursor(Qt::ArrowCursor);
    m_support->endDrag();
    return false;
}

void ToolBarWidgetBase::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}
