/*
 * Keeps the transform chains that map camera pixels, the output frame, the view and the annotation
 * world onto one another, rebuilt from the last sizes, rotation, mirror, zoom and pan it was
 * given. Setters store their input and call recalcScaleMembers(). That call rebuilds the fit
 * parts, then recalcTransforms() composes the published chains and emits updateRequest() only when
 * one of them changed. Buffer and inset sizes go out through bufferSizeChange() and
 * pipSizeChange(). While recording, the output frame is the record resolution instead of the view,
 * and view resizes wait for the single-shot update timer.
 */
#include "camera/transformmanager.h"

#include "camera/transformgeometry.h"
#include "core/engineinterface.h"

#include <algorithm>
#include <cmath>

using namespace TransformGeometry;

namespace {
// Limits of the inset resize, kept at the single precision the inset geometry is edited in.
constexpr double PipShrinkThreshold = double(0.09f);
constexpr double PipMinimumFraction = double(0.1f);
}  // namespace

TransformManager::TransformManager(QObject* parent)
    : QObject(parent)
{
    m_updateTimer.setSingleShot(true);
    // This single-shot timer carries every deferred recompute: update(), setViewSize() while
    // recording, and flushPendingUpdate() all use it.
    connect(&m_updateTimer, &QTimer::timeout, this, &TransformManager::onUpdateTimeOut);
}

TransformManager::~TransformManager()
{
    m_updateTimer.stop();
    disconnect(&m_updateTimer, nullptr, this, nullptr);
}

void TransformManager::connectServer(const EngineInterface* server)
{
    if (!server)
        return;
    // A null server is ignored. Connecting the same server twice makes each slot run twice per
    // signal, since these connections are not unique.
    connect(server, &EngineInterface::setSceneRotation, this, &TransformManager::setRotation);
    connect(server, &EngineInterface::setMirrorScene, this, &TransformManager::setMirror);
    connect(server, &EngineInterface::setZoom, this, &TransformManager::setZoom);
    connect(server, &EngineInterface::beginPanViewport, this, &TransformManager::beginPan);
    connect(server, &EngineInterface::panViewportBy, this, &TransformManager::panBy);
    connect(server, &EngineInterface::endPanViewport, this, &TransformManager::endPan);
    connect(server, &EngineInterface::resetTransform, this, &TransformManager::resetTransform);
}

void TransformManager::disconnectServer(const EngineInterface* server)
{
    if (!server)
        return;
    disconnect(server, &EngineInterface::setSceneRotation, this, &TransformManager::setRotation);
    disconnect(server, &EngineInterface::setMirrorScene, this, &TransformManager::setMirror);
    disconnect(server, &EngineInterface::setZoom, this, &TransformManager::setZoom);
    disconnect(server, &EngineInterface::beginPanViewport, this, &TransformManager::beginPan);
    disconnect(server, &EngineInterface::panViewportBy, this, &TransformManager::panBy);
    disconnect(server, &EngineInterface::endPanViewport, this, &TransformManager::endPan);
    disconnect(server, &EngineInterface::resetTransform, this, &TransformManager::resetTransform);
}

QRect TransformManager::pictureArea() const
{
    // Falls back to the whole frame when the world or camera size is unknown or the fit is empty.
    // A 1280x720 camera in a 1000x1000 frame gives rows 219 to 780, height 562.
    const QSize frame = outputFrameSize();
    if (!isValidSize(frame))
        return QRect();
    const QRect whole(QPoint(0, 0), frame);
    if (!isValidSize(m_annotationWorldSize) || !isValidSize(m_cameraResolution))
        return whole;
    const QRect picture = fittedArea(rotatedSize(m_cameraResolution, rotationSteps()), frame);
    return picture.isEmpty() ? whole : picture;
}

QSize TransformManager::pipSize() const
{
    return TransformGeometry::pipSize(pictureArea().size(), m_pipGeometry.size, m_pipResolution);
}

bool TransformManager::isRecordMode() const
{
    // Recording alone is not enough: all four sizes must be valid, otherwise the view size serves
    // as the output frame.
    return m_recording && isValidSize(m_viewSize) && isValidSize(m_annotationWorldSize)
        && isValidSize(m_cameraResolution) && isValidSize(m_recordResolution);
}

QSize TransformManager::outputFrameSize() const
{
    return isRecordMode() ? m_recordResolution : m_viewSize;
}

QPointF TransformManager::videoTopLeftInView() const
{
    const QSize frame = outputFrameSize();
    // Maps the camera rectangle through the video chain, clips it to the frame, then takes its
    // top-left into the view.
    const QRectF picture = m_videoTransform.mapRect(QRectF(QPointF(0, 0), QSizeF(m_cameraResolution)));
    const QRectF visible = picture.intersected(QRectF(0, 0, frame.width(), frame.height()));
    return m_frameToViewTransform.map(visible.topLeft());
}

QTransform TransformManager::annotationToCameraTransform() const
{
    if (!isValidSize(m_viewSize) || !isValidSize(m_annotationWorldSize) || !isValidSize(m_cameraResolution))
        return QTransform();
    // The way back of what the view shows: world -> view -> frame -> camera.
    const QTransform cameraToWorld = m_videoTransform * m_frameToViewTransform * m_viewToAnnotationTransform;
    bool invertible = false;
    // Returns identity when the chain cannot be inverted, for example when a fit part scales by
    // zero.
    const QTransform worldToCamera = cameraToWorld.inverted(&invertible);
    return invertible ? worldToCamera : QTransform();
}

bool TransformManager::rotateAndFlipMode(bool mainCamera) const
{
    return mainCamera ? m_rotateAndFlipMain : m_rotateAndFlipPip;
}

int TransformManager::rotationSteps() const
{
    return m_rotation.value();
}

void TransformManager::setRotation(OrthogonalRotation value)
{
    // The rotation is stored first because recalcScaleMembers() reads it back through
    // rotationSteps().
    m_rotation = value;
    setRotationVideoHelper(value);
    setRotationAnnotHelper(value);
    recalcScaleMembers();
}

void TransformManager::setRotationVideoHelper(OrthogonalRotation rotation)
{
    m_videoRotationSteps = rotation.value();
    m_videoRotation = cameraRotation(m_cameraResolution, m_videoRotationSteps);
}

void TransformManager::setRotationAnnotHelper(OrthogonalRotation rotation)
{
    m_annotationRotation = annotationRotation(m_annotationWorldSize, rotation.value());
}

void TransformManager::setMirror(bool on)
{
    m_mirror = on;
    // No recalcScaleMembers() here: mirroring changes no size, only the video chain.
    m_videoMirror = cameraMirror(m_cameraResolution, on);
    recalcTransforms();
}

void TransformManager::setZoom(double zoom, QPointF ancor)
{
    // The anchor is ignored, so zoom is always about the centre. The annotation side takes 1 /
    // factor because it maps view to world: at factor 2, a view point maps half as far from the
    // centre.
    Q_UNUSED(ancor)
    const double factor = boundedZoom(zoom, m_zoom);
    m_annotationZoom = zoomAboutCentre(m_viewSize, 1.0 / factor);
    setZoomVideoHelper(factor);
    recalcScaleMembers();
}

void TransformManager::setZoomVideoHelper(double zoom)
{
    m_zoom = boundedZoom(zoom, m_zoom);
    // The video zoom is about the output frame's centre, so it must be rebuilt whenever that size
    // changes, as setViewSize() and onUpdateTimeOut() do.
    m_videoZoom = zoomAboutCentre(outputFrameSize(), m_zoom);
}

void TransformManager::rebuildAnnotationZoom()
{
    m_annotationZoom = zoomAboutCentre(m_viewSize, 1.0 / m_zoom);
}

void TransformManager::beginPan(QPointF pos)
{
    Q_UNUSED(pos)
    m_panning = true;
    // Only the frame-space drag is reset here; m_viewPanDrag is cleared by endPan() and
    // resetTransform().
    m_videoPanDrag = QTransform();
}

void TransformManager::panBy(QPointF delta)
{
    if (!m_panning)
        return;
    // The delta arrives in view pixels and is scaled into frame pixels. For example, a 960-wide
    // view of a 1920-wide record frame doubles it. The drags reach the published chains only in
    // endPan(); until then only the reported corner moves.
    const QPointF frameDelta = m_viewToFrameScale.map(delta);
    m_videoPanDrag *= QTransform::fromTranslate(frameDelta.x(), frameDelta.y());
    m_viewPanDrag *= QTransform::fromTranslate(delta.x(), delta.y());
    reportVideoTopLeftCorner();
    // The total offset stays in view pixels so recalcPan() can rebuild both pan parts from it
    // later.
    m_panOffset += delta;
}

void TransformManager::endPan()
{
    if (!m_panning)
        return;
    // The video side takes the drag as is, the annotation side its inverse, since the annotation
    // chain maps view to world.
    m_videoPan *= m_videoPanDrag;
    m_annotationPan *= m_viewPanDrag.inverted();
    m_videoPanDrag = QTransform();
    m_viewPanDrag = QTransform();
    m_panning = false;
    recalcTransforms();
}

void TransformManager::recalcPan()
{
    // Replaces whatever endPan() folded in with a pan rebuilt from the total offset, using the
    // current view-to-frame scale.
    const QPointF frameOffset = m_viewToFrameScale.map(m_panOffset);
    m_videoPan = QTransform::fromTranslate(frameOffset.x(), frameOffset.y());
    m_annotationPan = QTransform::fromTranslate(-m_panOffset.x(), -m_panOffset.y());
    reportVideoTopLeftCorner();
}

void TransformManager::reportVideoTopLeftCorner()
{
    // The corner is shifted by the drag in progress, which the published chains do not yet hold.
    m_videoViewTopLeft = m_viewPanDrag.map(videoTopLeftInView()).toPoint();
    emit videoViewTopLeftCornerChange(QPointF(m_videoViewTopLeft));
}

void TransformManager::resetTransform()
{
    // Rotation, mirror and sizes are kept; only zoom and pan go back to neutral.
    m_panning = false;
    m_zoom = 1.0;
    m_videoPan = QTransform();
    m_videoZoom = QTransform();
    m_annotationPan = QTransform();
    m_annotationZoom = QTransform();
    m_videoPanDrag = QTransform();
    m_viewPanDrag = QTransform();
    m_panOffset = QPointF();
    recalcScaleMembers();
    requestUpdateBuffersSize();
}

void TransformManager::update(qint64 timout)
{
    // A pending timed update runs first, so a new request never drops an earlier one. -1
    // recomputes now; any other value is clamped to 0..INT_MAX ms.
    flushPendingUpdate();
    if (timout == -1)
        onUpdateTimeOut();
    else
        m_updateTimer.start(int(qBound<qint64>(0, timout, INT_MAX)));
}

void TransformManager::flushPendingUpdate()
{
    if (!m_updateTimer.isActive())
        return;
    m_updateTimer.stop();
    onUpdateTimeOut();
}

void TransformManager::setViewSize(QSize size)
{
    if (!isValidSize(size))
        return;
    m_viewSize = size;
    if (m_recording) {
        // A window resize during a recording recomputes once, when it settles.
        m_updateTimer.start(10);
        return;
    }
    // The zoom centres follow the new size.
    rebuildAnnotationZoom();
    m_videoZoom = zoomAboutCentre(outputFrameSize(), m_zoom);
    recalcScaleMembers();
    requestUpdateBuffersSize();
}

void TransformManager::setCameraResolution(QSize size)
{
    if (!isValidSize(size))
        return;
    m_cameraResolution = size;
    // Mirror and rotation are about the camera picture's own size.
    m_videoMirror = cameraMirror(m_cameraResolution, m_mirror);
    m_videoRotation = cameraRotation(m_cameraResolution, m_videoRotationSteps);
    requestUpdateBuffersSize();
    recalcScaleMembers();
    recalcTransforms();
}

void TransformManager::setRecordResolution(QSize size)
{
    // Not checked here: an invalid size simply keeps record mode off through isRecordMode().
    m_recordResolution = size;
    requestUpdateBuffersSize();
    recalcScaleMembers();
}

void TransformManager::setAnnotationWorldSize(QSize size)
{
    if (!isValidSize(size))
        return;
    m_annotationWorldSize = size;
    setRotationAnnotHelper(m_rotation);
    recalcScaleMembers();
}

void TransformManager::setPipResolution(QSize size)
{
    m_pipResolution = size;
    recalcScaleMembers();
}

void TransformManager::setPipGeometry(nsVideoLM::PipGeometry geometry)
{
    m_pipGeometry.position = geometry.position;
    m_pipGeometry.floatingPosition = geometry.floatingPosition;
    m_pipGeometry.size = geometry.size;
    m_pipGeometry.showOnTop = geometry.showOnTop;
    recalcScaleMembers();
}

void TransformManager::recordStart(QSize recordSize)
{
    // Scale members are rebuilt before m_recording is set, so that pass still uses the view as the
    // frame. The forced onUpdateTimeOut() then rebuilds everything in record mode.
    m_recordResolution = recordSize;
    requestUpdateBuffersSize();
    recalcScaleMembers();
    m_recording = true;
    flushPendingUpdate();
    onUpdateTimeOut();
}

void TransformManager::recordStop()
{
    m_recording = false;
    // Cleared here because recalcTransforms() only assigns m_frameToViewTransform while the record
    // resolution is valid.
    m_frameToViewFit = QTransform();
    m_frameToViewTransform = QTransform();
    m_recordResolution = QSize(-1, -1);
    requestUpdateBuffersSize();
    recalcScaleMembers();
    flushPendingUpdate();
    onUpdateTimeOut();
}

void TransformManager::mainCameraStarted(QString cameraId)
{
    // The id is unused; the fits are rebuilt and the frame size announced again.
    Q_UNUSED(cameraId)
    recalcScaleMembers();
    emit bufferSizeChange(outputFrameSize());
}

void TransformManager::mainCameraStopped(QString cameraId)
{
    Q_UNUSED(cameraId)
    recalcScaleMembers();
    emit bufferSizeChange(outputFrameSize());
}

void TransformManager::onUpdateTimeOut()
{
    // Rebuilds the zoom centres, then the fits, then the pan, whose frame offset needs the fresh
    // view-to-frame scale; the fits are built again after the pan.
    m_updateTimer.stop();
    rebuildAnnotationZoom();
    setZoomVideoHelper(m_zoom);
    recalcScaleMembers();
    recalcPan();
    recalcScaleMembers();
    requestUpdateBuffersSize();
}

void TransformManager::requestUpdateBuffersSize()
{
    emit bufferSizeChange(outputFrameSize());
    emit pipSizeChange(pipSize());
}

void TransformManager::fillMainCameraState(nsVideoLM::CameraViewState& state) const
{
    // Only the video pan is saved; the annotation pan and any drag in progress are not.
    state.panTransform = m_videoPan;
    state.mirror = m_mirror;
    state.rotation = m_rotation;
    state.zoom = m_zoom;
}

void TransformManager::setMainCameraState(const nsVideoLM::CameraViewState& state)
{
    // setMirror() already runs recalcTransforms(). The zoom and rotation helpers touch only the
    // video parts, so m_rotation and the annotation side keep their values.
    m_videoPan = state.panTransform;
    setMirror(state.mirror);
    setZoomVideoHelper(state.zoom);
    setRotationVideoHelper(state.rotation);
    recalcTransforms();
}

void TransformManager::setRotateAndFlipMode(bool mainCamera, bool on)
{
    (mainCamera ? m_rotateAndFlipMain : m_rotateAndFlipPip) = on;
    recalcTransforms();
}

bool TransformManager::scalePip(const QPointF& from, const QPointF& to)
{
    // Width is worked in view pixels of the picture. With w = 1000, size 0.25 and position 1, a
    // drag from x 500 to 450 gives 300, fraction 0.3.
    const QRectF pictureInView = m_frameToViewTransform.mapRect(QRectF(pictureArea()));
    const double w = pictureInView.width();
    const double h = pictureInView.height();
    const int position = m_pipGeometry.position;
    // Only positions 0 to 3 can be resized; any other position returns false with nothing changed.
    if (position < 0 || position > 3)
        return false;
    if (!(w > 0) || !(h > 0) || !isValidSize(m_pipResolution))
        return false;

    // For a 1000x500 picture and a 640x480 inset, aspect 0.75 exceeds 0.5, so the limit is 640 *
    // 500 / (480 * 1000) ≈ 0.667, an inset of 667x500.
    const double pipAspect = double(m_pipResolution.height()) / m_pipResolution.width();
    // The largest fraction at which the inset's height still fits the picture.
    const double limit = (h / w >= pipAspect) ? 1.0 : (m_pipResolution.width() * h) / (m_pipResolution.height() * w);
    const double dx = from.x() - to.x();
    const bool anchoredLeft = position == 0 || position == 2;
    const double newWidth = m_pipGeometry.size * w + (anchoredLeft ? -dx : dx);
    double fraction = newWidth / w;
    // Written as a negated test so a NaN fraction also snaps to the minimum; anything at or below
    // 0.09 becomes 0.1.
    if (!(fraction > PipShrinkThreshold))
        fraction = PipMinimumFraction;
    m_pipGeometry.size = std::min(limit, fraction);
    recalcScaleMembers();
    emit pipSizeChange(pipSize());
    return true;
}

void TransformManager::recalcScaleMembers()
{
    // Fit parts start at identity on every pass, so a part whose sizes are unusable stays neutral
    // in the chains.
    m_viewToFrameScale = QTransform();
    m_videoFit = QTransform();
    m_frameToViewFit = QTransform();
    m_frameToViewScale = QTransform();
    m_viewToAnnotationFit = QTransform();

    const QSize frame = outputFrameSize();
    const int rotation = rotationSteps();
    const bool worldValid = isValidSize(m_annotationWorldSize);
    const bool cameraValid = isValidSize(m_cameraResolution);
    if (isValidSize(m_viewSize)) {
        if (worldValid && cameraValid) {
            // The turned camera picture is fitted and centred in the output frame.
            const Fit fit = fitCentred(rotatedSize(m_cameraResolution, rotation), frame);
            if (fit.valid)
                m_videoFit = fit.transform;
        }
        if (worldValid && cameraValid && isValidSize(m_recordResolution)) {
            // The frame is fitted into the view. Outside record mode the frame is the view itself,
            // so this stays identity with scale 1.
            const Fit fit = fitCentred(frame, m_viewSize);
            if (fit.valid) {
                m_frameToViewFit = fit.transform;
                m_frameToViewScale = fit.scale;
                m_viewToFrameScale = fit.scale.inverted();
            }
        }
        if (worldValid && cameraValid) {
            // The camera picture's rectangle in the view before zoom and pan.
            const QSizeF turned = rotatedSize(QSizeF(m_cameraResolution), rotation);
            // For a 1280x720 picture in a 1000x1000 frame, covering is 1280x1280. The picture
            // moves down 280 and scales by 0.78125, landing at y 218.75..781.25.
            const QSizeF covering = QSizeF(frame).scaled(turned, Qt::KeepAspectRatioByExpanding);
            const QTransform cameraToFrame =
                QTransform::fromTranslate((covering.width() - turned.width()) / 2, (covering.height() - turned.height()) / 2)
                * QTransform::fromScale(frame.width() / covering.width(), frame.height() / covering.height());
            const QRect picture = (cameraToFrame * m_frameToViewFit)
                                      .mapRect(QRect(0, 0, qRound(turned.width()), qRound(turned.height())));
            // The annotation fit first moves the picture's view top-left to the origin, then fits
            // the world into that picture.
            m_viewToAnnotationFit = QTransform::fromTranslate(-picture.left(), -picture.top())
                * aspectRatioTransform(QSizeF(picture.size()), QSizeF(m_annotationWorldSize), rotation,
                                       &m_viewToAnnotationScale);
        } else if (worldValid) {
            m_viewToAnnotationFit =
                aspectRatioTransform(QSizeF(frame), QSizeF(m_annotationWorldSize), rotation, &m_viewToAnnotationScale);
        }
    }
    recalcTransforms();
}

void TransformManager::recalcTransforms()
{
    bool changed = false;
    // Only real changes count, so repeating a calculation with the same inputs emits nothing.
    auto publish = [&changed](QTransform& published, const QTransform& value) {
        if (published != value) {
            published = value;
            changed = true;
        }
    };
    const bool viewValid = isValidSize(m_viewSize);
    const bool worldValid = isValidSize(m_annotationWorldSize);
    const bool cameraValid = isValidSize(m_cameraResolution);

    // Applied left to right: pan, zoom, fit into the world, then undo the picture rotation.
    if (viewValid && worldValid)
        publish(m_viewToAnnotationTransform, m_annotationPan * m_annotationZoom * m_viewToAnnotationFit * m_annotationRotation);
    // Camera pixels are mirrored, turned, fitted into the frame, zoomed about its centre, then
    // panned.
    if (viewValid && worldValid && cameraValid)
        publish(m_videoTransform, m_videoMirror * m_videoRotation * m_videoFit * m_videoZoom * m_videoPan);
    // Assigned without publish, so a change of this part alone emits no update.
    if (viewValid && worldValid && cameraValid && isValidSize(m_recordResolution))
        m_frameToViewTransform = m_frameToViewFit;
    if (viewValid && worldValid && cameraValid) {
        // An inset without a usable size is empty and maps nothing.
        const QSize inset = pipSize();
        QTransform pip;
        // For example, a 250x187 inset of a 640x480 camera scales by 0.390625 across and about
        // 0.39 down.
        if (isValidSize(inset))
            pip = QTransform::fromScale(double(inset.width()) / m_pipResolution.width(),
                                        double(inset.height()) / m_pipResolution.height());
        publish(m_pipTransform, pip);
    }
    if (changed) {
        // pipSizeChange() goes out on any chain change, even when the inset size is unchanged.
        emit updateRequest();
        emit pipSizeChange(pipSize());
    }
}
