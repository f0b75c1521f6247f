/*
 * Drives the magnifier lens: it keeps the lens square in view device pixels, asks the frame
 * processor for a camera cut and the scene for an annotation cut around the lens centre, and
 * paints both inside the lens outline on each frame. Server signals switch the tool on and off and
 * change its shape, size and zoom. View size changes rescale the centre and recompute the lens
 * side through recalck(). Drags move the lens and request quick, non-smooth cuts, and the
 * debounces then run update() for a smooth annotation cut and a fresh camera cut. Camera cuts
 * arrive queued in cuttedVideoFrame(), which copies them into m_videoCut and asks for a partial
 * redraw built from the pending and current lens rectangles.
 */
#include "engine/magnifytool.h"

#include "camera/videoframeprocessing.h"
#include "core/debounce.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "engine/drawenginescene.h"
#include "engine/enginelog.h"
#include "engine/sceneview.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Delay of both debounces, in milliseconds.
constexpr int DebounceMs = 10;

// A fully transparent square in the scene's image format; for a zero side or a failed allocation
// the image is null and is returned unfilled.
QImage transparentSquare(int side)
{
    QImage image(side, side, DrawEngineScene::ImageCreateFormat);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

}  // namespace

MagnifyTool::MagnifyTool(QObject* parent)
    : PresenterInterface(PresenterToolType::Magnify, parent)
    , m_refreshDebounce(new Debounce(DebounceMs, this))
    , m_settleDebounce(new Debounce(DebounceMs, this))
{
    // Idle until a left-button press starts a drag, so mouseChange() ignores moves that come
    // before it.
    m_idle = true;
    // Both debounces end in the smooth update(): one after zoom, view or property changes, one
    // after the last drag move.
    connect(m_refreshDebounce, &Debounce::timeout, this, &MagnifyTool::update);
    connect(m_settleDebounce, &Debounce::timeout, this, &MagnifyTool::update);
}

MagnifyTool::~MagnifyTool()
{
    qCDebug(lcEngine) << "~MagnifyTool()";
}

void MagnifyTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::enableMagnify, this, &MagnifyTool::setEnabled);
    connect(server, &EngineInterface::setMagnifyProperties, this, &MagnifyTool::setProperties);
    // A scene zoom only schedules the debounced update(); the zoom and anchor values themselves
    // are not used here.
    connect(server, &EngineInterface::setZoom, this, &MagnifyTool::updateZoomScene);
}

void MagnifyTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, &EngineInterface::enableMagnify, this, &MagnifyTool::setEnabled);
    disconnect(server, &EngineInterface::setMagnifyProperties, this, &MagnifyTool::setProperties);
    disconnect(server, &EngineInterface::setZoom, this, &MagnifyTool::updateZoomScene);
}

void MagnifyTool::connectEngine(const DrawEngineScene* constScene)
{
    // The scene's slots change only the scene's own state; the pointer is const for the tools.
    auto* scene = const_cast<DrawEngineScene*>(constScene);
    connect(this, &MagnifyTool::zoomMagnifier, scene, &DrawEngineScene::zoomMagnifier);
    connect(this, &MagnifyTool::drawAnnotations, scene, &DrawEngineScene::drawMagnifierAnnotations);
    connect(this, &MagnifyTool::hideSelectRect, scene, &DrawEngineScene::deselectItems);
    // drawAnnotations hands the scene a pointer to m_annotationCut, the same buffer drawOnFrame()
    // paints; filledAnnotations() itself does nothing.
    connect(scene, &DrawEngineScene::magnifiedAnnotations, this, &MagnifyTool::filledAnnotations);
}

void MagnifyTool::disconnectEngine(const DrawEngineScene* constScene)
{
    auto* scene = const_cast<DrawEngineScene*>(constScene);
    disconnect(this, &MagnifyTool::zoomMagnifier, scene, &DrawEngineScene::zoomMagnifier);
    disconnect(this, &MagnifyTool::drawAnnotations, scene, &DrawEngineScene::drawMagnifierAnnotations);
    disconnect(this, &MagnifyTool::hideSelectRect, scene, &DrawEngineScene::deselectItems);
    disconnect(scene, &DrawEngineScene::magnifiedAnnotations, this, &MagnifyTool::filledAnnotations);
}

void MagnifyTool::connectGui(const GuiInterface* gui)
{
    connect(this, &MagnifyTool::getMagnifyProperties, gui, &GuiInterface::getMagnifyProperties);
    connect(this, &MagnifyTool::hideMagnifyProperties, gui, &GuiInterface::hideMagnifyProperties);
    connect(this, &MagnifyTool::setDefaultCursor, gui, &GuiInterface::setCustomCursor);
}

void MagnifyTool::disconnectGui(const GuiInterface* gui)
{
    disconnect(this, &MagnifyTool::getMagnifyProperties, gui, &GuiInterface::getMagnifyProperties);
    disconnect(this, &MagnifyTool::hideMagnifyProperties, gui, &GuiInterface::hideMagnifyProperties);
    disconnect(this, &MagnifyTool::setDefaultCursor, gui, &GuiInterface::setCustomCursor);
}

void MagnifyTool::connectView(const SceneView* view)
{
    connect(view, &SceneView::changeView, this, &MagnifyTool::changeView);
    // Takes the current view size at once, so the lens has a side before the view sends its first
    // change.
    changeView(viewDeviceSize(view));
}

void MagnifyTool::disconnectView(const SceneView* view)
{
    disconnect(view, &SceneView::changeView, this, &MagnifyTool::changeView);
}

void MagnifyTool::connectVideoProcessing(const VideoFrameProcessing* constProcessing)
{
    // Cleared first, so that cuts from the newly attached processor pass the check in
    // cuttedVideoFrame().
    m_videoDetached = false;
    auto* processing = const_cast<VideoFrameProcessing*>(constProcessing);
    // Zoom and lens size changes are queued to the processor; the cut request and the on/off
    // switch are direct connections, so their slots run in the emitting thread before emit
    // returns.
    connect(this, &MagnifyTool::zoomMagnifier, processing, &VideoFrameProcessing::zoomMagnifier,
            Qt::QueuedConnection);
    connect(this, &MagnifyTool::cutVideoFrame, processing, &VideoFrameProcessing::cutVideoFrameMagnifier,
            Qt::DirectConnection);
    connect(this, &MagnifyTool::sizeShapeChange, processing, &VideoFrameProcessing::sizeMagnifyShapeChange,
            Qt::QueuedConnection);
    connect(this, &MagnifyTool::magnifyOn, processing, &VideoFrameProcessing::maignifyEnabled, Qt::DirectConnection);
    // A value crosses the queue: a cut still queued when the processor goes or resizes its
    // buffer stays whole.
    connect(processing, &VideoFrameProcessing::cuttedMagnifiedFrame, this, &MagnifyTool::cuttedVideoFrame,
            Qt::QueuedConnection);
    // A tool that is already on when a processor attaches replays its whole state, in this order:
    // on, lens side, zoom, then one smooth annotation cut, one camera cut and a full redraw.
    if (m_enabled) {
        emit magnifyOn(true);
        emit sizeShapeChange(m_lensSide);
        emit zoomMagnifier(m_zoom, QPointF(0, 0));
        emit drawAnnotations(m_centre, &m_annotationCut, true);
        emit cutVideoFrame(m_centre, nullptr);
        emit redrawForced();
    }
}

void MagnifyTool::disconnectVideoProcessing(const VideoFrameProcessing* constProcessing)
{
    // Set before disconnecting, so a cut that still reaches cuttedVideoFrame() afterwards is
    // dropped there.
    m_videoDetached = true;
    auto* processing = const_cast<VideoFrameProcessing*>(constProcessing);
    disconnect(this, &MagnifyTool::zoomMagnifier, processing, &VideoFrameProcessing::zoomMagnifier);
    disconnect(this, &MagnifyTool::cutVideoFrame, processing, &VideoFrameProcessing::cutVideoFrameMagnifier);
    disconnect(this, &MagnifyTool::sizeShapeChange, processing, &VideoFrameProcessing::sizeMagnifyShapeChange);
    disconnect(this, &MagnifyTool::magnifyOn, processing, &VideoFrameProcessing::maignifyEnabled);
    disconnect(processing, &VideoFrameProcessing::cuttedMagnifiedFrame, this, &MagnifyTool::cuttedVideoFrame);
    // The last camera cut is painted over with the scene background rather than released, so the
    // lens keeps its buffer and size but shows no stale camera picture.
    if (!m_videoCut.isNull())
        m_videoCut.fill(DrawEngineScene::FillBackgroundColor);
}

void MagnifyTool::update()
{
    updateCore(true);
}

void MagnifyTool::updateQuick()
{
    updateCore(false);
}

// `smooth` only chooses how the annotations are rendered; the camera cut is requested the same way
// either time. A disabled tool sends nothing.
void MagnifyTool::updateCore(bool smooth)
{
    if (!m_enabled)
        return;
    emit drawAnnotations(m_centre, &m_annotationCut, smooth);
    emit cutVideoFrame(m_centre, nullptr);
}

void MagnifyTool::mouseChamgeDebounce() {}

void MagnifyTool::filledAnnotations(QImage*) {}

void MagnifyTool::updateZoomScene(double, const QPointF&)
{
    m_refreshDebounce->startIfIdle();
}

// Sets the lens side to m_size percent of the smaller view side; for example, a 1920 × 1080 view
// at 15 % gives 1080 * 15 / 100 = 162. Nothing happens before a view size is known or when the
// side is unchanged. Otherwise both cut buffers become new transparent squares, the processor is
// told the side, and the rect is rebuilt around m_centre. For an even side the extra pixel goes
// right and down: 162 gives left = cx - 80 and right = cx + 81.
void MagnifyTool::recalck()
{
    if (m_viewSize.width() < 1 || m_viewSize.height() < 1)
        return;
    const int side = std::min(m_viewSize.width(), m_viewSize.height()) * m_size / 100;
    if (side == m_lensSide)
        return;
    m_lensSide = side;
    m_videoCut = transparentSquare(side);
    m_annotationCut = transparentSquare(side);
    emit sizeShapeChange(side);
    const int left = m_centre.x() - (side - 1) / 2;
    const int top = m_centre.y() - (side - 1) / 2;
    m_lensRect = QRect(left, top, side, side);
}

// Works on the integer midpoint of the lens rect. A centre left of 0 or beyond the view width is
// pulled exactly onto that edge; for example, x -30 gives dx 30, and x 2000 in a 1920-wide view
// gives -80. Only the centre is kept on the view, so half the lens can still hang outside.
QPoint MagnifyTool::clampShift() const
{
    const int cx = (m_lensRect.left() + m_lensRect.right()) / 2;
    const int cy = (m_lensRect.top() + m_lensRect.bottom()) / 2;
    const int dx = cx < 0 ? -cx : cx > m_viewSize.width() ? m_viewSize.width() - cx : 0;
    const int dy = cy < 0 ? -cy : cy > m_viewSize.height() ? m_viewSize.height() - cy : 0;
    return QPoint(dx, dy);
}

// Translates rather than rebuilds, so the side stays; the midpoint is rounded the same way as in
// clampShift() and mouseRelease().
void MagnifyTool::moveLensCentreTo(const QPoint& centre)
{
    const QPoint current((m_lensRect.left() + m_lensRect.right()) / 2, (m_lensRect.top() + m_lensRect.bottom()) / 2);
    m_lensRect.translate(centre - current);
}

void MagnifyTool::setProperties(const MagnifyProperties& properties)
{
    // Unchanged properties are ignored, and so is any set whose zoom lies outside 1 to 5 (a NaN
    // zoom fails the test too), including its shape and size.
    if (properties.shape == m_shape && properties.size == m_size && properties.zoom == m_zoom)
        return;
    if (!(properties.zoom >= 1.0 && properties.zoom <= 5.0))
        return;
    m_shape = properties.shape;
    m_size = properties.size;
    if (properties.zoom != m_zoom) {
        m_zoom = properties.zoom;
        emit zoomMagnifier(m_zoom, QPointF(0, 0));
    }
    // Remembers the lens area from before the resize, so the redraw after the next camera cut also
    // covers it.
    if (m_pendingRect.isEmpty())
        m_pendingRect = m_lensRect;
    recalck();
    m_refreshDebounce->restart();
}

void MagnifyTool::changeView(const QSize& viewSize)
{
    // Sizes below one pixel are ignored; the first usable size asks the GUI for the stored
    // properties.
    if (viewSize.width() < 1 || viewSize.height() < 1)
        return;
    const bool known = m_viewSize.width() >= 1 && m_viewSize.height() >= 1;
    if (!known) {
        // Answered at once over the direct bus; the geometry follows below.
        emit getMagnifyProperties(false, QRectF());
    } else {
        // Later sizes scale the centre with the view; for example, (960, 540) in 1920 × 1080
        // becomes (640, 360) at 1280 × 720.
        m_centre = QPoint(int(m_centre.x() * double(viewSize.width()) / m_viewSize.width()),
                          int(m_centre.y() * double(viewSize.height()) / m_viewSize.height()));
    }
    m_viewSize = viewSize;
    recalck();
    // After any resize the lens is pulled back until its centre lies on the view.
    m_lensRect.translate(clampShift());
    if (m_enabled) {
        emit redrawForced();
        m_refreshDebounce->restart();
    }
}

void MagnifyTool::setEnabled(bool on)
{
    m_enabled = on;
    emit magnifyOn(on);
    // Switching on recentres the lens in the view and requests both cuts at once; switching off
    // only hides the properties panel. Either way a full redraw and the cursor change follow.
    if (on) {
        emit hideSelectRect();
        emit sizeShapeChange(m_lensSide);
        emit zoomMagnifier(m_zoom, QPointF(0, 0));
        m_centre = QPoint(m_viewSize.width() / 2, m_viewSize.height() / 2);
        moveLensCentreTo(m_centre);
        emit cutVideoFrame(m_centre, nullptr);
        emit drawAnnotations(m_centre, &m_annotationCut, true);
    } else {
        emit hideMagnifyProperties();
    }
    emit redrawForced();
    emit setDefaultCursor(on ? CursorTypes::Arrow : CursorTypes::Restore, 0);
}

void MagnifyTool::mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers)
{
    if (!m_enabled)
        return;
    // Only a left press starts a drag, and any other button leaves the tool idle. The centre jumps
    // to the press point, but the lens rect follows only on the first move.
    if (!(buttons & Qt::LeftButton)) {
        m_idle = true;
        return;
    }
    m_idle = false;
    emit hideMagnifyProperties();
    m_centre = QPoint(qRound(pos.x()), qRound(pos.y()));
}

void MagnifyTool::mouseChange(QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_enabled || m_idle)
        return;
    // The lens area from before the drag is kept until a camera cut arrives and clears it.
    if (m_pendingRect.isEmpty())
        m_pendingRect = m_lensRect;
    const QPoint p(qRound(pos.x()), qRound(pos.y()));
    moveLensCentreTo(p);
    m_centre = p;
    // m_dragOffset is the pointer's travel since the first move after the last painted frame, so
    // drawOnFrame() can shift the older camera cut with the lens until a new one arrives.
    if (m_firstDragPos.isNull()) {
        m_firstDragPos = p;
        m_dragOffset = QPoint(0, 0);
    } else {
        m_dragOffset = p - m_firstDragPos;
    }
    emit drawAnnotations(p, &m_annotationCut, false);
    emit cutVideoFrame(p, nullptr);
    // Each move restarts the settle debounce, so the smooth update() runs once the moves stop.
    m_settleDebounce->restart();
}

void MagnifyTool::mouseRelease(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_enabled)
        return;
    // Ends the drag with one last move to the clamped lens centre, so a lens dropped with its
    // centre off the view snaps back; for example, (-20, 300) goes to (0, 300). This runs before
    // m_idle is set, because mouseChange() ignores an idle tool, and a release without a drag
    // changes nothing.
    const QPoint centre((m_lensRect.left() + m_lensRect.right()) / 2, (m_lensRect.top() + m_lensRect.bottom()) / 2);
    mouseChange(QPointF(centre + clampShift()), Qt::NoButton, Qt::NoModifier);
    m_idle = true;
}

void MagnifyTool::mouseDoubleClick(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    // Opens the properties panel at the lens with the request flag set, unlike the request sent on
    // the first view size.
    if (m_enabled)
        emit getMagnifyProperties(true, QRectF(m_lensRect));
}

void MagnifyTool::cuttedVideoFrame(const QImage& cut)
{
    // Null cuts, and cuts that arrive after detachment, are dropped.
    if (cut.isNull() || m_videoDetached)
        return;
    // The first cut sets the buffer in the scene format. Later cuts overwrite it with Source
    // composition, so their transparent pixels replace the old ones rather than blend with them.
    if (m_videoCut.isNull()) {
        m_videoCut = cut.convertToFormat(DrawEngineScene::ImageCreateFormat);
    } else {
        // A cut queued before the lens changed size belongs to the old lens.
        if (cut.size() != m_videoCut.size())
            return;
        QPainter painter(&m_videoCut);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), cut);
    }
    // The redraw is built from the pending area and the current lens, and the pending area is then
    // cleared for the next move or resize.
    emit redrawPartial(mappedRedrawRect(m_pendingRect, m_lensRect));
    m_pendingRect = QRect();
}

void MagnifyTool::drawOnFrame(QPainter& painter)
{
    if (m_enabled && !m_videoCut.isNull()) {
        painter.save();
        painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        // A round lens clips both cuts to its ellipse.
        if (m_shape == 1) {
            QPainterPath lens;
            lens.addEllipse(QRectF(m_lensRect));
            painter.setClipPath(lens, Qt::ReplaceClip);
        }
        // At zoom 1 (within DBL_EPSILON) no cut is drawn, only the outline. Otherwise the camera
        // cut is drawn shifted back by m_dragOffset, while the annotation cut sits at the lens.
        if (std::abs(m_zoom - 1.0) > DBL_EPSILON) {
            painter.drawImage(m_lensRect.topLeft() - m_dragOffset, m_videoCut);
            if (!m_annotationCut.isNull())
                painter.drawImage(m_lensRect.topLeft(), m_annotationCut);
        }
        if (m_shape == 1)
            painter.drawEllipse(QRectF(m_lensRect));
        else
            painter.drawRect(m_lensRect);
        painter.restore();
    }
    // Both drag markers reset after every call, even when nothing was drawn, so the offset counts
    // only the moves since the last frame.
    m_dragOffset = QPoint(0, 0);
    m_firstDragPos = QPoint(0, 0);
}

void MagnifyTool::renderSnapshot(QPainter& painter)
{
    // A snapshot paints the lens as a frame does, and it also resets the drag markers.
    drawOnFrame(painter);
}
