/*
 * Takes camera pictures on the capture thread, copies the newest into m_frameBuffer under a
 * try-lock, and queues pictureStored so the main thread repaints m_resultImage through the
 * transform manager's videoTransform (main camera) or pipTransform (inset). Freeze and split
 * screen use a two-step handshake: requestCapture() marks a capture as requested, the next stored
 * picture is copied into m_captureImage and the state moves to CaptureTaken, and applyCapture()
 * then makes that copy the drawn buffer or the split screen's frozen half. Effects and the
 * magnifier work on the painted result in the main thread, and each finished repaint is announced
 * with newFrame.
 */
#include "camera/videoframeprocessing.h"

#include "camera/cameralog.h"
#include "camera/frameeffects.h"
#include "camera/splitscreenlayout.h"
#include "camera/transformmanager.h"

#include <QDebug>
#include <QPainter>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The scene's image format and background colour: every picture made here is composed into
// the scene's frame.
constexpr QImage::Format ResultFormat = QImage::Format_ARGB32_Premultiplied;
const QColor& backgroundColor()
{
    // A function-local static, so the colour is built once, on first use.
    static const QColor color(Qt::black);
    return color;
}

QImage backgroundImage(const QSize& size)
{
    // An empty or invalid size, such as an inset size that is not known yet, gives a null image,
    // and the fill is skipped for it.
    QImage image(size, ResultFormat);
    if (!image.isNull())
        image.fill(backgroundColor());
    return image;
}

}  // namespace

VideoFrameProcessing::VideoFrameProcessing(QObject* parent)
    : QObject(parent)
{
    // Registers the pointer types so that signals carrying QImage pointers can be queued between
    // threads.
    qRegisterMetaType<const QImage*>();
    qRegisterMetaType<QImage*>();
    // Connected here, in the main thread: the capture thread only emits. A call it built itself
    // (invokeMethod) would hand the main thread an object written on the capture thread through
    // Qt's event queue, an order ThreadSanitizer cannot see.
    connect(this, &VideoFrameProcessing::pictureStored, this, &VideoFrameProcessing::redrawResult,
            Qt::QueuedConnection);
    // Cosmetic, so the divider stays 4 device pixels wide whatever scale the painter's transform
    // applies.
    m_dividerPen.setWidth(4);
    m_dividerPen.setCosmetic(true);
}

VideoFrameProcessing::~VideoFrameProcessing()
{
    disconnectTransformManager();
}

void VideoFrameProcessing::setScaleVieoMode(const VideoScaleMode& mode)
{
    m_scaleMode.store(mode.value());
}

void VideoFrameProcessing::setTransformManager(const QSharedPointer<TransformManager>& manager)
{
    // Returns on the same manager so that its signals are not connected a second time.
    if (m_transformManager == manager)
        return;
    disconnectTransformManager();
    m_transformManager = manager;
    if (!m_transformManager)
        return;
    connect(m_transformManager.data(), &TransformManager::updateRequest, this, &VideoFrameProcessing::update);
    // Only the main camera follows the output frame size; an inset sizes its result from pipSize()
    // in update().
    if (isMainCamera())
        connect(m_transformManager.data(), &TransformManager::bufferSizeChange, this,
                &VideoFrameProcessing::bufferSizeChange);
}

void VideoFrameProcessing::disconnectTransformManager()
{
    if (!m_transformManager)
        return;
    disconnect(m_transformManager.data(), &TransformManager::updateRequest, this, &VideoFrameProcessing::update);
    // Uses the same condition as setTransformManager, so it removes exactly the connections made
    // there.
    if (isMainCamera())
        disconnect(m_transformManager.data(), &TransformManager::bufferSizeChange, this,
                   &VideoFrameProcessing::bufferSizeChange);
}

void VideoFrameProcessing::newVideoFrame(const QImage* img)
{
    if (!img)
        return;
    // A frozen picture is held: announce it again without looking at the new one. The mode is
    // read before the state, the reverse of the order in which requestCapture() writes them.
    if (m_freezeMode.load() == Frozen && m_captureState.load() == CaptureTaken) {
        // The result already holds the frozen picture, so it is announced before the lock is tried
        // and no copy is made.
        emit newFrame(&m_resultImage, QPointF());
        return;
    }
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // the main thread is drawing: this picture is dropped
    // The state is read once, so the copy below and the exchange after storeFrame act on the same
    // decision.
    const bool captureRequested = m_captureState.load() == CaptureRequested;
    // The capture gets its own copy of the incoming picture, because storeFrame reuses
    // m_frameBuffer's memory for later pictures.
    if (captureRequested)
        m_captureImage = img->copy();
    storeFrame(*img);
    int expected = CaptureRequested;
    // The state moves to CaptureTaken only if it is still CaptureRequested, and only then is the
    // capture applied.
    if (captureRequested && m_captureState.compare_exchange_strong(expected, CaptureTaken))
        applyCapture();
    // Released before the signal: a queued redrawResult that ran while this thread still held the
    // lock would fail its try-lock and skip the redraw.
    lock.unlock();
    emit pictureStored(QPrivateSignal());
}

void VideoFrameProcessing::storeFrame(const QImage& img)
{
    // A picture of another size or format (the camera changed its resolution) replaces the
    // buffer; otherwise the buffer's memory is reused.
    if (m_frameBuffer.isNull() || m_frameBuffer.size() != img.size() || m_frameBuffer.format() != img.format()
        || !m_frameBuffer.isDetached()) {
        // Also taken when the buffer shares its data with another image, for example after
        // applyCapture assigned m_captureImage to it, so that the shared pixels are never
        // overwritten.
        m_frameBuffer = img.copy();
        return;
    }
    // The pixel bytes of one row; for example, 640 pixels at 32 bits give 2560 bytes, while a
    // stride may add padding.
    const qsizetype rowBytes = qsizetype(img.width()) * img.depth() / 8;
    const qsizetype sourceStride = img.bytesPerLine();
    const qsizetype targetStride = m_frameBuffer.bytesPerLine();
    const uchar* source = img.constBits();
    uchar* target = m_frameBuffer.bits();
    if (sourceStride == targetStride) {
        // With equal strides the whole picture is copied at once, for example 2560 × 480 bytes.
        std::memcpy(target, source, size_t(sourceStride) * size_t(img.height()));
        return;
    }
    // With different strides each row is copied on its own, and only its pixel bytes are taken.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(target + y * targetStride, source + y * sourceStride, size_t(rowBytes));
}

// With the lock held and a capture just taken: a frozen picture becomes the buffer that is
// drawn, a split screen keeps it as its frozen half.
void VideoFrameProcessing::applyCapture()
{
    if (!isMainCamera() || m_captureState.load() != CaptureTaken)
        return;
    // Frozen: later redraws paint the capture. Split: the capture becomes the frozen half, beside
    // the live buffer.
    if (m_freezeMode.load() == Frozen)
        m_frameBuffer = m_captureImage;
    else if (m_freezeMode.load() == Split)
        m_splitImage = m_captureImage;
}

void VideoFrameProcessing::processingFreezeMode()
{
    // The mutex is recursive, so redrawResult's try-lock still succeeds in this thread while this
    // lock is held.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Live pictures redraw themselves when they arrive; only a picture that is already held needs
    // an immediate repaint here.
    if (!isMainCamera() || m_captureState.load() != CaptureTaken)
        return;
    applyCapture();
    redrawResult();
}

void VideoFrameProcessing::requestCapture(int freezeMode)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_captureImage = QImage();
    // NotFrozen goes back to Live, so the next picture is drawn as it comes; the other modes wait
    // for the next stored picture to become the capture.
    m_captureState.exchange(freezeMode == NotFrozen ? Live : CaptureRequested);
    m_freezeMode.store(freezeMode);
}

void VideoFrameProcessing::freeze(bool on)
{
    if (isMainCamera())
        requestCapture(on ? Frozen : NotFrozen);
}

void VideoFrameProcessing::splitScreen(bool on)
{
    if (isMainCamera())
        requestCapture(on ? Split : NotFrozen);
}

void VideoFrameProcessing::negativeEffect(bool on)
{
    // Repaints at once, because a frozen picture gets no new frame that would show the effect.
    m_negative = on;
    processingFreezeMode();
}

void VideoFrameProcessing::blackAndWhiteEffect(bool on)
{
    m_blackAndWhite = on;
    processingFreezeMode();
}

void VideoFrameProcessing::viewOutSizeChange(QSize size)
{
    // An invalid size is ignored.
    if (size.isValid())
        processingFreezeMode();
}

nsVideoLM::CameraViewState VideoFrameProcessing::viewState() const
{
    nsVideoLM::CameraViewState state;
    state.negative = m_negative;
    state.blackAndWhite = m_blackAndWhite;
    state.freezeMode = m_freezeMode.load();
    return state;
}

void VideoFrameProcessing::setViewState(const nsVideoLM::CameraViewState& state)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_negative = state.negative;
        m_blackAndWhite = state.blackAndWhite;
        // The captured picture is not part of the state, so a restored freeze or split takes a
        // fresh capture from the next stored picture.
        if (state.freezeMode != NotFrozen)
            m_captureState.exchange(CaptureRequested);
        m_freezeMode.store(state.freezeMode);
    }
    update();
}

QPointF VideoFrameProcessing::videoViewTopLeftCorner() const
{
    return m_transformManager ? m_transformManager->videoTopLeftInView() : QPointF();
}

QImage VideoFrameProcessing::lastFrame() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_frameBuffer.copy();
}

void VideoFrameProcessing::update()
{
    // Only an inset resizes its result here, to pipSize(); the main camera's result follows
    // bufferSizeChange.
    if (!isMainCamera() && m_transformManager) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const QSize inset = m_transformManager->pipSize();
        if (m_resultImage.size() != inset)
            m_resultImage = backgroundImage(inset);
    }
    redrawResult();
}

void VideoFrameProcessing::bufferSizeChange(QSize size)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // An unchanged size returns without a redraw.
        if (m_resultImage.size() == size)
            return;
        m_resultImage = backgroundImage(size);
    }
    update();
}

void VideoFrameProcessing::redrawResult()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // a picture is being stored; the redraw it queues follows
    // An inset that has no result yet creates one at the current inset size.
    if (!isMainCamera() && m_resultImage.isNull() && m_transformManager)
        m_resultImage = backgroundImage(m_transformManager->pipSize());
    redrawResultCore();
}

void VideoFrameProcessing::redrawResultCore()
{
    // Nothing is painted before the first picture, the result buffer or the manager exist.
    if (m_frameBuffer.isNull() || m_frameBuffer.format() == QImage::Format_Invalid || m_resultImage.isNull()
        || !m_transformManager)
        return;
    try {
        QPainter painter(&m_resultImage);
        // Clears the whole result first, because the transformed picture may not cover it (bars
        // beside the picture, zoomed out).
        painter.fillRect(m_resultImage.rect(), backgroundColor());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(isMainCamera() ? m_transformManager->videoTransform() : m_transformManager->pipTransform());
        drawCameraPicture(painter);
        painter.end();

        if (m_negative || m_blackAndWhite) {
            // The main camera's visible rectangle without a pan drag, matching the videoTransform
            // that was just painted with.
            const QRect visible = visibleCameraRect(m_transformManager.data(), false);
            // Effects apply only when the rectangle lies inside the result; for example, a right
            // edge at 1919 needs a width of at least 1920.
            if (visible.right() + 1 > m_resultImage.width() || visible.bottom() + 1 > m_resultImage.height())
                return;
            // Only the camera picture changes, not the background around it.
            FrameEffects::apply(m_resultImage, visible, m_negative, m_blackAndWhite);
        }
        if (m_magnifierEnabled)
            drawMagnifyBuffer();
        emit newFrame(&m_resultImage, QPointF());
    } catch (...) {
        // On any exception the result is cleared to the background and the error is logged, and no
        // newFrame is emitted.
        m_resultImage.fill(backgroundColor());
        qCDebug(lcCamera) << "Exception!";
    }
}

// The camera picture through the painter's transform: whole, or as the split screen's live and
// frozen halves with the divider between them.
void VideoFrameProcessing::drawCameraPicture(QPainter& painter)
{
    if (m_freezeMode.load() != Split || !m_transformManager) {
        painter.drawImage(QPointF(0, 0), m_frameBuffer);
        return;
    }
    const SplitScreenLayout layout =
        SplitScreenLayout::forPicture(m_frameBuffer.size(), m_transformManager->rotation().value());
    painter.setClipRect(layout.live);
    painter.drawImage(QPointF(0, 0), m_frameBuffer);
    painter.setClipRect(layout.frozen);
    painter.drawImage(QPointF(0, 0), m_splitImage);
    // Clipping is turned off before the divider is drawn, so the line crosses both halves.
    painter.setClipping(false);
    painter.setPen(m_dividerPen);
    painter.drawLine(layout.divider);
}

void VideoFrameProcessing::zoomMagnifier(double zoom, QPointF ancor)
{
    Q_UNUSED(ancor)
    m_magnifierZoom = zoom;
    // The anchor is ignored; update() repaints, and the repaint cuts the lens again when the
    // magnifier is on.
    update();
}

void VideoFrameProcessing::cutVideoFrameMagnifier(QPoint centerPos, QImage* buffer)
{
    Q_UNUSED(buffer)
    m_magnifierCentre = centerPos;
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // the redraw queued by the picture being stored cuts it
    if (!m_frameBuffer.isNull())
        drawMagnifyBuffer();
}

void VideoFrameProcessing::sizeMagnifyShapeChange(double newSize)
{
    if (m_magnifierBuffer.width() == newSize)
        return;
    // Non-finite, non-positive or very large sizes give 0 and a null buffer, which
    // drawMagnifyBuffer skips; for example, 150.7 gives 150.
    const int side = std::isfinite(newSize) && newSize > 0 && newSize < 1e5 ? int(newSize) : 0;
    m_magnifierBuffer = QImage(side, side, ResultFormat);
    if (!m_magnifierBuffer.isNull())
        m_magnifierBuffer.fill(Qt::transparent);
}

void VideoFrameProcessing::maignifyEnabled(bool on)
{
    m_magnifierEnabled = on;
}

void VideoFrameProcessing::drawMagnifyBuffer()
{
    if (!m_magnifierEnabled || m_magnifierBuffer.isNull() || m_magnifierBuffer.width() <= 0
        || m_magnifierBuffer.height() <= 0)
        return;
    // At zoom 1 the lens is emitted transparent, so nothing is magnified.
    if (std::abs(m_magnifierZoom - 1.0) <= DBL_EPSILON) {
        m_magnifierBuffer.fill(Qt::transparent);
        emit cuttedMagnifiedFrame(m_magnifierBuffer);
        return;
    }
    // Recursive, so a call from redrawResultCore, which already holds the lock, does not block.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_frameBuffer.isNull() || !m_transformManager)
        return;
    const QPointF centre(m_magnifierCentre);
    const double zoom = m_magnifierZoom;
    // Scales about the centre. For example, with centre (100, 50) and zoom 2, the point (110, 50)
    // maps to (10, 0), then (20, 0), then (120, 50).
    const QTransform enlarge = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(zoom, zoom)
        * QTransform::fromTranslate(centre.x(), centre.y());
    // Moves the centre to the middle of the lens. For example, with a 200-wide buffer, a centre x
    // of 300 shifts by -200 and lands at 100.
    const QTransform centreInBuffer = QTransform::fromTranslate(-(centre.x() - m_magnifierBuffer.width() / 2),
                                                                -(centre.y() - m_magnifierBuffer.height() / 2));
    m_magnifierBuffer.fill(backgroundColor());
    {
        QPainter painter(&m_magnifierBuffer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Camera pixels to frame, frame to view, enlarged about the centre, then into the lens.
        painter.setTransform(m_transformManager->videoTransform() * m_transformManager->frameToViewTransform() * enlarge
                             * centreInBuffer);
        drawCameraPicture(painter);
    }
    // The effects cover the whole lens, not just a rectangle of it.
    FrameEffects::apply(m_magnifierBuffer, m_negative, m_blackAndWhite);
    emit cuttedMagnifiedFrame(m_magnifierBuffer);
}

void VideoFrameProcessing::pipConfiguration(bool on)
{
    // The signal is accepted and has no effect.
    Q_UNUSED(on)
}

QRect visibleCameraRect(const TransformManager* manager, bool withPanDrag)
{
    if (!manager)
        return QRect();
    const QRect camera(QPoint(0, 0), manager->cameraResolution());
    // With the drag, the factors are composed in this order and videoPanDrag is added; without it,
    // the published videoTransform is used.
    const QTransform transform = withPanDrag
        ? manager->videoRotation() * manager->videoFit() * manager->videoZoom() * manager->videoMirror()
            * manager->videoPan() * manager->videoPanDrag()
        : manager->videoTransform();
    const QSize frame = manager->outputFrameSize();
    // Clipped to the output frame; a null manager gives an empty rectangle.
    return transform.mapRect(camera).intersected(QRect(QPoint(0, 0), frame));
}
