/*
 * Places a picture-in-picture inset at one corner of the picture area given by the transform
 * manager, and in transform mode lets the user resize it with the mouse. Geometry changes, size
 * changes from the transform manager and the delayed update all end in placePicture, which sets
 * the draw position and asks for a redraw. In transform mode each new frame rebuilds a triangular
 * handle in inset pixels. Mouse points are mapped from view to frame coordinates and tested
 * against the handle shifted by the draw position. Drags scale the inset through the transform
 * manager, and the new geometry is sent to the GUI interface to be saved.
 */
#include "camera/cameraholderpip.h"

#include "camera/cameralog.h"
#include "camera/cameraview.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "core/debounce.h"
#include "core/guiinterface.h"

#include <QDebug>
#include <QImage>
#include <QPainter>

CameraHolderPip::CameraHolderPip(QObject* parent)
    : CameraHolderBase(nsVideoLM::CameraType::Pip, parent)
    , m_updateDebounce(new Debounce(UpdateDelayMs, this))
{
    m_frameProcessor->setScaleVieoMode(VideoScaleMode::PictureInPicture);
    // Each debounce timeout re-places the picture through onUpdateDebounce.
    connect(m_updateDebounce, &Debounce::timeout, this, &CameraHolderPip::onUpdateDebounce);
}

CameraHolderPip::~CameraHolderPip()
{
    // Stops a pending delayed update before the holder goes away.
    m_updateDebounce->cancel();
}

void CameraHolderPip::setGeometry(const nsVideoLM::PipGeometry& geometry)
{
    // Without a transform manager the geometry is dropped, and placePicture then returns at once
    // without a redraw.
    if (m_transformManager)
        m_transformManager->setPipGeometry(geometry);
    placePicture();
}

void CameraHolderPip::setTransformMode(bool on)
{
    m_transformMode = on;
    // Leaving transform mode drops any press in progress, so a stale pressed flag cannot resize
    // the inset after transform mode is entered again.
    if (!on)
        m_handlePressed = false;
}

void CameraHolderPip::requestUpdate()
{
    // Requests go through the debounce, so the placement runs UpdateDelayMs later in
    // onUpdateDebounce instead of on every call.
    m_updateDebounce->startIfIdle();
}

void CameraHolderPip::onUpdateDebounce()
{
    // The size argument is ignored; placePicture reads every size it needs from the transform
    // manager.
    bufferSizeChanged(QSize(-1, -1));
}

void CameraHolderPip::bufferSizeChanged(const QSize&)
{
    placePicture();
}

void CameraHolderPip::placePicture()
{
    if (!m_transformManager)
        return;
    // Example: picture area at (100, 0) sized 1280x720 with a 320x180 inset gives right = 100 +
    // 1280 - 320 = 1060 and bottom = 720 - 180 = 540, so a BottomRight inset ends exactly at the
    // picture's right and bottom edges.
    const QSize inset = m_transformManager->pipSize();
    const QRect picture = m_transformManager->pictureArea();
    const qreal left = picture.x();
    const qreal top = picture.y();
    const qreal right = picture.x() + picture.width() - inset.width();
    const qreal bottom = picture.y() + picture.height() - inset.height();
    switch (m_transformManager->pipGeometry().position) {
    case nsVideoLM::PipGeometry::TopLeft:
        m_drawPosition = QPointF(left, top);
        break;
    case nsVideoLM::PipGeometry::TopRight:
        m_drawPosition = QPointF(right, top);
        break;
    case nsVideoLM::PipGeometry::BottomLeft:
        m_drawPosition = QPointF(left, bottom);
        break;
    case nsVideoLM::PipGeometry::BottomRight:
        m_drawPosition = QPointF(right, bottom);
        break;
    // Floating and unknown positions leave m_drawPosition unchanged.
    case nsVideoLM::PipGeometry::Floating:
        qCDebug(lcCamera) << "Not implemented";
        break;
    default:
        break;
    }
    // The redraw is requested even when the position did not change.
    emit redrawScene();
}

void CameraHolderPip::newVideoFrame(const QImage* img, const QPointF&)
{
    // The handle follows each frame's own size, and it is rebuilt only in transform mode;
    // otherwise it keeps its last shape.
    if (m_transformMode && img)
        rebuildHandle(img->rect());
    emit redrawScene();
    // A frame that arrives before start still triggers a redraw; it is only logged.
    if (!m_started)
        qCDebug(lcCamera) << "Pip: capture not started, BUT new frame reseived!";
}

void CameraHolderPip::rebuildHandle(const QRect& picture)
{
    // A triangle in the corner opposite the anchored one.
    const qreal r = picture.width() - 1;
    const qreal b = picture.height() - 1;
    const qreal leg = HandleLegPx;
    QPolygonF triangle;
    // With no transform manager the switch takes the default branch, and the empty handle contains
    // no point.
    switch (m_transformManager ? m_transformManager->pipGeometry().position : -1) {
    case nsVideoLM::PipGeometry::TopLeft:
        triangle << QPointF(r, b) << QPointF(r - leg, b) << QPointF(r, b - leg);
        break;
    case nsVideoLM::PipGeometry::TopRight:
        triangle << QPointF(0, b) << QPointF(0, b - leg) << QPointF(leg, b);
        break;
    case nsVideoLM::PipGeometry::BottomLeft:
        triangle << QPointF(r, 0) << QPointF(r, leg) << QPointF(r - leg, 0);
        break;
    case nsVideoLM::PipGeometry::BottomRight:
        triangle << QPointF(0, 0) << QPointF(leg, 0) << QPointF(0, leg);
        break;
    case nsVideoLM::PipGeometry::Floating:
        qCDebug(lcCamera) << "Not implemented";
        m_handle = QPainterPath();
        return;
    default:
        m_handle = QPainterPath();
        return;
    }
    // The path is reset first so that it holds only this triangle.
    m_handle = QPainterPath();
    m_handle.addPolygon(triangle);
    m_handle.closeSubpath();
}

QPointF CameraHolderPip::toFramePoint(const QPointF& viewPoint) const
{
    // With no transform manager, view points are used unchanged.
    if (!m_transformManager)
        return viewPoint;
    // The point is unscaled to frame pixels, and then the frame's top-left is subtracted, after
    // being placed in the view and unscaled the same way. With scale 2 and the frame's corner at
    // view (40,20), view point (240,120) gives (120,60) - (20,10) = (100,50).
    const QTransform viewToFrame = m_transformManager->frameToViewScale().inverted();
    const QSize frame = m_transformManager->outputFrameSize();
    const QPointF frameOrigin = viewToFrame.map(
        m_transformManager->frameToViewTransform().mapRect(QRectF(0, 0, frame.width(), frame.height())).topLeft());
    return viewToFrame.map(viewPoint) - frameOrigin;
}

bool CameraHolderPip::handleContains(const QPointF& framePoint) const
{
    // The handle is in inset pixels, so the frame point is shifted by the inset's draw position.
    return m_handle.contains(framePoint - m_drawPosition);
}

void CameraHolderPip::mousePress(QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    const QPointF framePoint = toFramePoint(pos);
    // A press records whether it hit the handle; the start point is kept only on a hit.
    m_handlePressed = handleContains(framePoint);
    if (m_handlePressed)
        m_previousPoint = framePoint;
}

void CameraHolderPip::mouseMove(QPointF pos, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (!m_transformMode)
        return;
    const QPointF framePoint = toFramePoint(pos);
    // While dragging, the stored point advances so that each move scales only by the step since
    // the last one.
    if (m_handlePressed) {
        recalcPipSize(framePoint);
        m_previousPoint = framePoint;
    } else {
        hoverMoveForPipTransform(framePoint);
    }
}

void CameraHolderPip::mouseRelease(QPointF, Qt::MouseButtons, Qt::KeyboardModifiers)
{
    if (m_transformMode)
        m_handlePressed = false;
}

void CameraHolderPip::recalcPipSize(const QPointF& framePoint)
{
    // When scalePip refuses the change, nothing is saved or redrawn.
    if (!m_transformManager || !m_transformManager->scalePip(m_previousPoint, framePoint))
        return;
    emit saveGeometry(cameraKey(), m_transformManager->pipGeometry());
    emit redrawScene();
}

void CameraHolderPip::hoverMoveForPipTransform(const QPointF& framePoint)
{
    const CursorTypes wanted = handleContains(framePoint) ? CursorTypes::Resize : CursorTypes::Arrow;
    // The signal goes out only when the cursor kind changes, not on every hover move.
    if (wanted == m_cursor)
        return;
    m_cursor = wanted;

    // The corner index of the handle, in the order top-left, top-right, bottom-right, bottom-left.
    static const int HandleCornerByPosition[] = {0, 1, 3, 2};
    const int position = m_transformManager ? m_transformManager->pipGeometry().position : -1;
    const QSize inset = m_transformManager ? m_transformManager->pipSize() : QSize();
    TransformParameter region;
    region.kind = 0;
    // Positions outside 0..3 use corner 0; this includes -1, used when there is no transform
    // manager.
    region.index = (position >= 0 && position < 4) ? HandleCornerByPosition[position] : 0;
    // Corners run clockwise from the draw position: top-left, top-right, bottom-right and
    // bottom-left of the inset, in frame coordinates.
    region.corners[0] = m_drawPosition;
    region.corners[1] = m_drawPosition + QPointF(inset.width(), 0);
    region.corners[2] = m_drawPosition + QPointF(inset.width(), inset.height());
    region.corners[3] = m_drawPosition + QPointF(0, inset.height());
    emit showCursorPipSettings(m_cursor, region, 0);
}

void CameraHolderPip::connectView()
{
    m_viewConnections << connect(m_view, &CameraView::mousePress, this, &CameraHolderPip::mousePress);
    m_viewConnections << connect(m_view, &CameraView::mouseMove, this, &CameraHolderPip::mouseMove);
    m_viewConnections << connect(m_view, &CameraView::mouseRelease, this, &CameraHolderPip::mouseRelease);
    // Placement is recomputed once the view is wired.
    requestUpdate();
}

void CameraHolderPip::connectGuiInterface()
{
    // The base connections are made first; these two are added for the inset.
    CameraHolderBase::connectGuiInterface();
    m_guiConnections << connect(this, &CameraHolderPip::saveGeometry, m_gui, &GuiInterface::savePipGeometry);
    m_guiConnections << connect(this, &CameraHolderPip::showCursorPipSettings, m_gui, &GuiInterface::setAnnotItemCursor);
}

void CameraHolderPip::conectTransformManager()
{
    // A change of inset size re-places the picture through bufferSizeChanged.
    m_transformConnections << connect(m_transformManager.data(), &TransformManager::pipSizeChange, this,
        &CameraHolderPip::bufferSizeChanged);
}

void CameraHolderPip::drawExtra(QPainter& painter)
{
    // The border and the handle appear only in transform mode.
    if (!m_transformMode)
        return;
    const QImage* picture = resultPicture();
    painter.save();
    // The border and the handle are in inset pixels, so the painter is moved to the inset's
    // position; save and restore keep later drawing unaffected.
    painter.translate(m_drawPosition.toPoint());
    if (picture) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(picture->rect());
    }
    painter.fillPath(m_handle, QBrush(Qt::red));
    painter.restore();
}
