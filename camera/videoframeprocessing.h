#pragma once

#include "camera/videoscalemode.h"
#include "capture/videoframesink.h"
#include "core/cameraviewstate.h"

#include <QImage>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QSharedPointer>

#include <atomic>
#include <mutex>

class QPainter;
class TransformManager;

// Takes each camera picture on the camera's capture thread, keeps a copy of the newest one and,
// in the main thread, paints it through the transform manager into the result picture (the
// output frame for the main camera, the inset for a picture-in-picture camera) with freeze,
// split screen, negative and black-and-white. Also cuts the magnifier's picture.
//
// Threads: newVideoFrame() runs on the capture thread, everything else in the main thread.
// m_mutex guards m_frameBuffer, m_captureImage, m_splitImage and m_resultImage; the capture
// side only tries it and drops the picture when it is busy, so it never waits for the main
// thread. m_freezeMode, m_captureState and m_scaleMode are read by both threads.
class VideoFrameProcessing : public QObject, public VideoFrameSink {
    Q_OBJECT

public:
    explicit VideoFrameProcessing(QObject* parent = nullptr);
    ~VideoFrameProcessing() override;

    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void setScaleVieoMode(const VideoScaleMode& mode);

    nsVideoLM::CameraViewState viewState() const;
    void setViewState(const nsVideoLM::CameraViewState& state);

    // Top-left corner of the visible camera picture, in view pixels.
    QPointF videoViewTopLeftCorner() const;

    // A copy of the newest camera picture, in camera pixels (null before the first one).
    QImage lastFrame() const;

public slots:
    void newVideoFrame(const QImage* img) override;
    void redrawResult();
    void update();
    void bufferSizeChange(QSize size);
    void freeze(bool on);
    void splitScreen(bool on);
    void negativeEffect(bool on);
    void blackAndWhiteEffect(bool on);
    void viewOutSizeChange(QSize size);
    void processingFreezeMode();
    void zoomMagnifier(double zoom, QPointF ancor = QPointF());
    void cutVideoFrameMagnifier(QPoint centerPos, QImage* buffer);
    void sizeMagnifyShapeChange(double newSize);
    void maignifyEnabled(bool on);
    void drawMagnifyBuffer();
    void pipConfiguration(bool on);

signals:
    // img points at the result picture itself; posToDraw is always (0, 0).
    void newFrame(const QImage* img, QPointF posToDraw);
    // A picture value, not the buffer itself: it is delivered queued and must stay whole
    // when the processor goes or the lens changes size before it arrives.
    void cuttedMagnifiedFrame(QImage cut);
    // Internal: a picture was stored on the capture thread; queued to redrawResult().
    void pictureStored(QPrivateSignal);

private:
    enum CaptureState : int { CaptureTaken = 0, Live = 1, CaptureRequested = 2 };
    enum FreezeMode : int { NotFrozen = 0, Frozen = 1, Split = 2 };

    bool isMainCamera() const { return m_scaleMode.load() == VideoScaleMode::MainCamera; }
    void storeFrame(const QImage& img);
    void requestCapture(int freezeMode);
    void applyCapture();
    void redrawResultCore();
    void drawCameraPicture(QPainter& painter);
    void disconnectTransformManager();

    mutable std::recursive_mutex m_mutex;
    QImage m_frameBuffer;
    QImage m_captureImage;
    QImage m_splitImage;
    QImage m_resultImage;

    std::atomic<int> m_freezeMode{NotFrozen};
    std::atomic<int> m_captureState{Live};
    std::atomic<int> m_scaleMode{VideoScaleMode::MainCamera};

    // Main thread only.
    bool m_negative = false;
    bool m_blackAndWhite = false;
    bool m_magnifierEnabled = false;
    double m_magnifierZoom = 1.0;
    QPoint m_magnifierCentre;  // view pixels
    QImage m_magnifierBuffer;
    QSharedPointer<TransformManager> m_transformManager;
    QPen m_dividerPen;
};

// The main camera picture's rectangle in the output frame, clipped to the frame. With
// `withPanDrag` it follows a running pan drag, which videoTransform does not yet contain.
QRect visibleCameraRect(const TransformManager* manager, bool withPanDrag);

Q_DECLARE_METATYPE(const QImage*)
