/*
 * Shades the view with a translucent colour except for a movable hole. changeView gives the tool
 * its area and view size and rescales the anchor; recalck rebuilds the hole around its old centre,
 * and clampHole keeps that centre on the view. setProperties stores the options and rebuilds the
 * hole only once a view size is known. A left press inside the hole's box starts a drag that moves
 * the hole and asks for partial redraws, and the release clamps the hole. drawOnFrame maps the
 * area and hole from view pixels into the frame and paints the shade there.
 */
#include "engine/spotlighttool.h"

#include "camera/transformmanager.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "engine/sceneview.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// Within the box, filled odd-even, the two outlines leave the hole open, at a
// fraction of the cost of a path subtraction.
QPainterPath boxWithoutHole(const QRectF& box, const QPainterPath& hole)
{
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(box);
    shade.addPath(hole);
    return shade;
}

}  // namespace

SpotLightTool::SpotLightTool(QObject* parent)
    : PresenterInterface(PresenterToolType::SpotLight, parent)
{
    // Starts with no drag: mouseChange ignores moves while idle.
    m_idle = true;
}

void SpotLightTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableSpotLight, this, &SpotLightTool::setEnabled);
    connect(server, &EngineInterface::setSpotLightProperties, this, &SpotLightTool::setProperties);
}

void SpotLightTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, &EngineInterface::enableSpotLight, this, &SpotLightTool::setEnabled);
    disconnect(server, &EngineInterface::setSpotLightProperties, this, &SpotLightTool::setProperties);
}

void SpotLightTool::connectGui(const GuiInterface* gui)
{
    connect(this, &SpotLightTool::getSpotLightProperties, gui, &GuiInterface::getSpotLightProperties);
    connect(this, &SpotLightTool::hideSpotLightProperties, gui, &GuiInterface::hideSpotLightProperties);
}

void SpotLightTool::disconnectGui(const GuiInterface* gui)
{
    disconnect(this, &SpotLightTool::getSpotLightProperties, gui, &GuiInterface::getSpotLightProperties);
    disconnect(this, &SpotLightTool::hideSpotLightProperties, gui, &GuiInterface::hideSpotLightProperties);
}

void SpotLightTool::connectView(const SceneView* view)
{
    connect(view, &SceneView::changeView, this, &SpotLightTool::changeView);
    // Takes the size viewDeviceSize reports at once, so the area and hole exist before the view's
    // first changeView signal.
    changeView(viewDeviceSize(view));
}

void SpotLightTool::disconnectView(const SceneView* view)
{
    disconnect(view, &SceneView::changeView, this, &SpotLightTool::changeView);
}

SpotLightProperties SpotLightTool::properties() const
{
    // The size is truncated to an int: 12.7 percent is reported as 12.
    return SpotLightProperties{m_shape, m_color, int(m_size), m_opacity};
}

void SpotLightTool::recalck()
{
    // A zero or negative size keeps the current hole.
    if (m_size <= 0)
        return;
    // The new hole keeps the old one's centre; the first hole is centred on the origin.
    const QPointF centre = m_hole.isEmpty() ? QPointF(0, 0) : m_hole.controlPointRect().center();
    // Side in pixels: the whole percent of the smaller view side, with integer division; size 20
    // in a 1920x1080 view gives 20 * 1080 / 100 = 216.
    const int side = int(m_size) * std::min(m_viewSize.width(), m_viewSize.height()) / 100;
    m_hole = QPainterPath();
    // The hole is already cleared, so a shape other than 0 or 1 leaves it empty and the shade
    // covers the whole area.
    if (m_shape == 1)
        m_hole.addEllipse(QRectF(0, 0, side, side));
    else if (m_shape == 0)
        m_hole.addRect(QRectF(0, 0, side, side));
    else
        return;
    // Moves the new hole so that its centre lands on the old centre.
    m_hole.translate(centre - m_hole.controlPointRect().center());
}

void SpotLightTool::clampHole()
{
    const QPointF c = m_hole.boundingRect().center();
    const double w = m_viewSize.width();
    const double h = m_viewSize.height();
    // Only the centre is pulled back, by whole pixels: a centre at x = 2000 in a 1920-wide view
    // moves by -80 onto the edge, leaving half the hole outside.
    const double dx = c.x() < 0 ? std::trunc(-c.x()) : c.x() > w ? std::trunc(w - c.x()) : 0.0;
    const double dy = c.y() < 0 ? std::trunc(-c.y()) : c.y() > h ? std::trunc(h - c.y()) : 0.0;
    m_hole.translate(dx, dy);
}

void SpotLightTool::drawOnFrame(QPainter& painter)
{
    if (!m_enabled)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Works in the frame's device pixels; viewToFrame carries view pixels there, and without a
    // transform manager the two are taken as equal.
    painter.resetTransform();
    const QTransform viewToFrame =
        m_transformManager ? m_transformManager->frameToViewTransform().inverted() : QTransform();
    // The opacity goes into the colour: a translucent solid fill takes Qt's fastest blend.
    QColor shade = m_color;
    // Opacity is clamped to 0..1 and multiplied into the colour's alpha: opaque yellow at 0.5
    // becomes alpha 0.5.
    shade.setAlphaF(shade.alphaF() * std::clamp(m_opacity, 0.0, 1.0));
    const QBrush brush(shade);
    // Quarter turns, mirror, scale and shift keep rectangles upright: the shade is then four
    // plain bands around the hole's box (a fast solid fill) and the box minus the hole, the
    // only part that needs the path rasteriser. The box is widened to whole pixels so that
    // the two parts meet without a seam.
    const bool upright = viewToFrame.type() <= QTransform::TxRotate
        && ((viewToFrame.m12() == 0 && viewToFrame.m21() == 0) || (viewToFrame.m11() == 0 && viewToFrame.m22() == 0));
    const QRectF frame = viewToFrame.mapRect(m_area.boundingRect());
    if (upright && !m_hole.isEmpty()) {
        // The hole's box mapped into the frame, widened outward to whole pixels and cut to the
        // frame.
        const QRect box = viewToFrame.mapRect(m_hole.controlPointRect()).toAlignedRect().intersected(
            frame.toAlignedRect());
        // The frame region minus the box leaves up to four rectangles around it.
        QRegion bands(frame.toAlignedRect());
        bands -= box;
        for (const QRect& band : bands)
            painter.fillRect(band, brush);
        painter.setClipRect(box, Qt::IntersectClip);  // the part of the hole past the view
        painter.fillPath(boxWithoutHole(QRectF(box), viewToFrame.map(m_hole)), brush);
    } else {
        // The hole may reach past the view: only the subtraction keeps the shade inside it.
        painter.fillPath(viewToFrame.map(m_area.subtracted(m_hole)), brush);
    }
    painter.restore();
}

void SpotLightTool::renderSnapshot(QPainter& painter)
{
    // Snapshots get the same shade as the composed frame.
    drawOnFrame(painter);
}

void SpotLightTool::setEnabled(bool on)
{
    m_enabled = on;
    if (on) {
        // Enabling recentres the hole on the view area's centre, and the anchor with it.
        m_anchor = m_area.controlPointRect().center();
        m_hole.translate(m_anchor - m_hole.controlPointRect().center());
    } else {
        // Disabling closes the properties panel.
        emit hideSpotLightProperties();
    }
    emit redraw();
}

void SpotLightTool::setProperties(const SpotLightProperties& properties)
{
    m_color = properties.color;
    m_opacity = properties.opacity;
    m_size = properties.size;
    m_shape = properties.shape;
    // Before a view size is known the options are only stored; the first valid changeView builds
    // the hole.
    if (!viewKnown())
        return;
    recalck();
    if (m_enabled)
        emit redraw();
}

void SpotLightTool::changeView(const QSize& viewSize)
{
    // A zero or negative size is ignored, so the area and hole keep their last geometry.
    if (viewSize.width() < 1 || viewSize.height() < 1)
        return;
    // The first valid size asks for the options; they are answered at once and only stored.
    if (m_area.isEmpty())
        emit getSpotLightProperties(false, QRectF());
    m_area = QPainterPath();
    m_area.addRect(QRectF(0, 0, viewSize.width(), viewSize.height()));
    if (viewKnown()) {
        // Scales the anchor with the view: (960, 540) in 1920x1080 becomes (320, 180) in 640x360.
        m_anchor = QPointF(m_anchor.x() * viewSize.width() / m_viewSize.width(),
                           m_anchor.y() * viewSize.height() / m_viewSize.height());
    }
    m_viewSize = viewSize;
    // The hole is resized for the new view before clampHole, so the clamp uses the new size.
    recalck();
    clampHole();
    if (m_enabled)
        emit redraw();
}

void SpotLightTool::mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    if (!m_enabled)
        return;
    // Only the left button inside the hole's bounding box starts a drag, so the corners around a
    // round hole count as inside.
    if ((buttons & Qt::LeftButton) && m_hole.controlPointRect().contains(pos)) {
        m_idle = false;
        emit hideSpotLightProperties();
        // Moves are measured from the press point.
        m_anchor = pos;
    } else {
        m_idle = true;
    }
}

void SpotLightTool::mouseChange(QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_enabled || m_idle || m_hole.isEmpty() || m_area.isEmpty())
        return;
    const QRect before = m_hole.controlPointRect().toRect();
    // Each move shifts the hole by the distance since the last event, then that point becomes the
    // anchor.
    m_hole.translate(pos - m_anchor);
    m_anchor = pos;
    // The margin is a tenth of the view's width plus height: 1920 + 1080 gives 300 pixels; with no
    // view size it is twice the size percent.
    const int margin = viewKnown() ? (m_viewSize.width() + m_viewSize.height()) / 10 : int(2 * m_size);
    const QRect after = m_hole.controlPointRect().toRect();
    // The old and new boxes go to mappedRedrawRect, and the result is widened by the margin on
    // each side.
    emit redrawPartial(mappedRedrawRect(before, after).adjusted(-margin, -margin, margin, margin));
}

void SpotLightTool::mouseRelease(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_enabled)
        return;
    const QRect before = m_hole.controlPointRect().toRect();
    // On release the hole's centre is brought back onto the view and the old and new boxes are
    // redrawn.
    clampHole();
    emit redrawPartial(mappedRedrawRect(before, m_hole.controlPointRect().toRect()));
    m_idle = true;
}

void SpotLightTool::mouseDoubleClick(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (m_enabled)
        emit getSpotLightProperties(true, m_hole.controlPointRect());
}
