#include "ui/toolbarwidgetbase.h"

#include "core/debounce.h"
#include "ui/mainwindow.h"
#include "view/widgethelper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

ToolBarWidgetBase::ToolBarWidgetBase(QWidget* parent)
    : QWidget(parent)
    , m_focusRestore(new Debounce(0, this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_focusRestore, &Debounce::timeout, this, &ToolBarWidgetBase::restoreAppFocusCore);
}

ToolBarWidgetBase::~ToolBarWidgetBase() = default;

void ToolBarWidgetBase::setFillColor(const QColor& color)
{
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
    m_focusRestore->startIfIdle();
}

void ToolBarWidgetBase::updateActionWidget(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

bool ToolBarWidgetBase::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (stb_mousePressEvent(static_cast<QMouseEvent*>(e)))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (stb_mouseReleaseEvent(static_cast<QMouseEvent*>(e)))
            return true;
        break;
    case QEvent::MouseMove:
        if (stb_mouseMoveEvent(static_cast<QMouseEvent*>(e)))
            return true;
        break;
    default:
        break;
    }
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::MouseButtonRelease && handled)
        restoreAppFocus();
    return handled;
}

void ToolBarWidgetBase::paintEvent(QPaintEvent* e)
{
    const int radius = qRound(m_cornerRadius);
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath path;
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
    if (m_movable && e->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPoint = e->localPos().toPoint();
    }
    return false;
}

bool ToolBarWidgetBase::stb_mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return false;
    const QPoint position = e->localPos().toPoint();
    if (!m_dragging) {
        if (QApplication::startDragDistance() >= (position - m_pressPoint).manhattanLength())
            return false;
        setCursor(Qt::SizeAllCursor);
        m_dragging = true;
    }
    move(pos() + (position - m_pressPoint));
    return true;
}

bool ToolBarWidgetBase::stb_mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return false;
    setCursor(Qt::ArrowCursor);
    m_dragging = false;
    m_pressed = false;
    return false;
}

void ToolBarWidgetBase::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

void ToolBarWidgetBase::restoreAppFocusCore()
{
    QWidget* mainWindow = m_mainWindow;
    if (!mainWindow)
        return;
    if (!mainWindow->isActiveWindow() && mainWindow->isEnabled() && !QApplication::activeModalWidget())
        mainWindow->activateWindow();
}
