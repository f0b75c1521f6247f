/*
 * Keeps the laser dot as a circular path of the current radius around the last pointer position
 * and paints it over the frame only while enabled. Properties arrive from the engine or, after a
 * view resize, as the GUI's answer to getLaserProperties, and each change rebuilds the path.
 * Pointer moves shift the existing path instead, and moves and property changes ask for a partial
 * redraw covering both the old and the new dot extents.
 */
#include "engine/lasertool.h"

#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "engine/sceneview.h"

#include <QPainter>

namespace {

// The dot is drawn a little transparent so that what it points at still shows through.
constexpr float DotOpacity = 0.8f;

}  // namespace

LaserTool::LaserTool(QObject* parent)
    : PresenterInterface(PresenterToolType::Laser, parent)
{
    // Builds the dot at the default radius around the origin, so drawing has a path before any
    // pointer move.
    recalcPath();
}

void LaserTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableLaser, this, &LaserTool::setEnabled);
    connect(server, &EngineInterface::setLaserProperties, this, &LaserTool::setLaserProperties);
}

void LaserTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, &EngineInterface::enableLaser, this, &LaserTool::setEnabled);
    disconnect(server, &EngineInterface::setLaserProperties, this, &LaserTool::setLaserProperties);
}

void LaserTool::connectGui(const GuiInterface* gui)
{
    connect(this, &LaserTool::getLaserProperties, gui, &GuiInterface::getLaserProperties);
}

void LaserTool::disconnectGui(const GuiInterface* gui)
{
    disconnect(this, &LaserTool::getLaserProperties, gui, &GuiInterface::getLaserProperties);
}

void LaserTool::connectView(const SceneView* view)
{
    connect(view, &SceneView::changeView, this, &LaserTool::changeView);
}

void LaserTool::disconnectView(const SceneView* view)
{
    disconnect(view, &SceneView::changeView, this, &LaserTool::changeView);
}

void LaserTool::recalcPath()
{
    m_dot = QPainterPath();
    m_dot.addEllipse(QRectF(-m_radius, -m_radius, 2.0 * m_radius, 2.0 * m_radius));
    // Centring by the control-point rectangle puts the rebuilt ellipse on m_centre, where the
    // pointer last was.
    m_dot.translate(m_centre - m_dot.controlPointRect().center());
}

QRect LaserTool::dotExtent() const
{
    return m_dot.boundingRect().toRect();
}

void LaserTool::setEnabled(bool on)
{
    m_enabled = on;
    // A full redraw, since switching off must erase the dot wherever it is.
    emit redraw();
}

void LaserTool::drawOnFrame(QPainter& painter)
{
    if (!m_enabled)
        return;
    painter.save();
    // Clipping is off so the dot shows even outside a clip left by earlier drawing.
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(DotOpacity);
    painter.fillPath(m_dot, QBrush(m_color));
    painter.restore();
}

void LaserTool::mouseChange(QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_enabled)
        return;
    // The extent is taken before moving, so both positions get redrawn.
    const QRect before = dotExtent();
    m_centre = pos;
    m_dot.translate(pos - m_dot.boundingRect().center());
    // The margin covers the antialiased rim and the view's rounding at any zoom.
    const bool viewKnown = m_viewSize.width() >= 1 && m_viewSize.height() >= 1;
    // E.g. a 1920 × 1080 view gives a margin of 300 pixels; before any view size is known it is
    // twice the radius.
    const int margin = viewKnown ? (m_viewSize.width() + m_viewSize.height()) / 10 : 2 * m_radius;
    emit redrawPartial(mappedRedrawRect(before, dotExtent()).adjusted(-margin, -margin, margin, margin));
}

void LaserTool::setLaserProperties(const LaserProperties& properties)
{
    m_color = properties.color;
    m_radius = properties.size;
    // Taken after the new radius is stored but before the path is rebuilt, so it still covers the
    // old dot.
    const QRect before = dotExtent();
    recalcPath();
    if (m_enabled)
        emit redrawPartial(mappedRedrawRect(before, dotExtent()));
}

void LaserTool::changeView(const QSize& viewSize)
{
    // Empty or unset sizes are ignored, leaving the last known size in place.
    if (viewSize.width() < 1 || viewSize.height() < 1)
        return;
    m_viewSize = viewSize;
    // Answered at once over the direct bus, through setLaserProperties().
    emit getLaserProperties(false, QRectF());
    recalcPath();
}
