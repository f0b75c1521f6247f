#pragma once

#include "core/cameraviewstate.h"
#include "core/orthogonalrotation.h"
#include "core/pipgeometry.h"

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QTransform>

class EngineInterface;

// Decides the geometry of the picture: from the view, camera, record, annotation-world and
// picture-in-picture sizes, the zoom, the rotation, the mirror, the pan and the inset geometry
// it computes the transforms that the frame processors, the scene and the view read.
//
// Coordinate spaces: camera pixels; frame pixels (the composed output frame, outputFrameSize());
// view pixels (device pixels of the view); the annotation world.
// Main thread only: the published transforms are read without a lock.
class TransformManager : public QObject {
    Q_OBJECT

public:
    explicit TransformManager(QObject* parent = nullptr);
    ~TransformManager() override;

    void connectServer(const EngineInterface* server);
    void disconnectServer(const EngineInterface* server);

    // Published transforms.
    const QTransform& videoTransform() const { return m_videoTransform; }  // camera -> frame
    const QTransform& pipTransform() const { return m_pipTransform; }  // inset camera -> inset picture
    const QTransform& viewToAnnotationTransform() const { return m_viewToAnnotationTransform; }
    const QTransform& frameToViewTransform() const { return m_frameToViewTransform; }
    const QTransform& frameToViewScale() const { return m_frameToViewScale; }
    const QTransform& viewToFrameScale() const { return m_viewToFrameScale; }
    const QTransform& viewToAnnotationScale() const { return m_viewToAnnotationScale; }
    // Annotation world to main camera pixels, through the view: an annotation lands on the camera
    // pixel the view shows under it, whatever the zoom, pan, rotation and mirror (the scene's
    // layer is already mirrored with the picture). Identity while a size is missing.
    QTransform annotationToCameraTransform() const;
    // The frame pixels the main camera picture covers, fitted and centred, before zoom and pan:
    // the inset sits in a corner of it and takes its width from it, so the bars beside a picture
    // of another shape stay free and a recording shows the inset where the view does. The whole
    // frame while the camera or annotation world size is missing; empty before the view size.
    QRect pictureArea() const;
    QSize pipSize() const;
    // The top-left corner of the visible camera picture, in view pixels (without a running drag).
    QPointF videoTopLeftInView() const;
    // The record size while recording (and every size is known), otherwise the view size.
    QSize outputFrameSize() const;
    bool isRecordMode() const;

    // The factors of videoTransform, for users that follow a pan drag or compose their own order.
    const QTransform& videoMirror() const { return m_videoMirror; }
    const QTransform& videoRotation() const { return m_videoRotation; }
    const QTransform& videoFit() const { return m_videoFit; }
    const QTransform& videoZoom() const { return m_videoZoom; }
    const QTransform& videoPan() const { return m_videoPan; }
    const QTransform& videoPanDrag() const { return m_videoPanDrag; }
    const QTransform& viewPanDrag() const { return m_viewPanDrag; }

    QSize viewSize() const { return m_viewSize; }
    QSize cameraResolution() const { return m_cameraResolution; }
    QSize recordResolution() const { return m_recordResolution; }
    QSize annotationWorldSize() const { return m_annotationWorldSize; }
    QSize pipResolution() const { return m_pipResolution; }
    nsVideoLM::PipGeometry pipGeometry() const { return m_pipGeometry; }
    double zoom() const { return m_zoom; }
    OrthogonalRotation rotation() const { return m_rotation; }
    bool mirror() const { return m_mirror; }
    bool isPanning() const { return m_panning; }
    // The flip-and-mirror correction chosen for the main (true) or inset (false) camera.
    bool rotateAndFlipMode(bool mainCamera) const;

    // Resizes the inset by a horizontal mouse move between two frame points; false when the
    // inset floats (or has no size to work from) and nothing changed.
    bool scalePip(const QPointF& from, const QPointF& to);

    void requestUpdateBuffersSize();
    void fillMainCameraState(nsVideoLM::CameraViewState& state) const;
    void setMainCameraState(const nsVideoLM::CameraViewState& state);
    void setRotateAndFlipMode(bool mainCamera, bool on);

public slots:
    void setRotation(OrthogonalRotation value);
    void setMirror(bool on);
    void setZoom(double zoom, QPointF ancor = QPointF());
    void beginPan(QPointF pos);
    void panBy(QPointF delta);
    void endPan();
    void resetTransform();
    void update(qint64 timout = -1);
    void setViewSize(QSize size = QSize());
    void setCameraResolution(QSize size = QSize());
    void setRecordResolution(QSize size = QSize());
    void setAnnotationWorldSize(QSize size);
    void setPipResolution(QSize size);
    void setPipGeometry(nsVideoLM::PipGeometry geometry);
    void recordStart(QSize recordSize);
    void recordStop();
    void mainCameraStarted(QString cameraId);
    void mainCameraStopped(QString cameraId);
    void onUpdateTimeOut();

signals:
    void updateRequest();
    void bufferSizeChange(QSize size);
    void pipSizeChange(QSize size);
    void videoViewTopLeftCornerChange(QPointF pos);

private:
    void recalcScaleMembers();
    void recalcTransforms();
    void recalcPan();
    void reportVideoTopLeftCorner();
    void setZoomVideoHelper(double zoom);
    void setRotationVideoHelper(OrthogonalRotation rotation);
    void setRotationAnnotHelper(OrthogonalRotation rotation);
    void rebuildAnnotationZoom();
    void flushPendingUpdate();
    int rotationSteps() const;

    QSize m_viewSize{-1, -1};
    QSize m_cameraResolution{800, 600};
    QSize m_recordResolution{-1, -1};
    QSize m_annotationWorldSize{-1, -1};
    QSize m_pipResolution{-1, -1};
    bool m_recording = false;
    nsVideoLM::PipGeometry m_pipGeometry;
    double m_zoom = 1.0;
    OrthogonalRotation m_rotation;
    int m_videoRotationSteps = 0;  // the turn of videoRotation, which a restored camera state may set alone
    bool m_mirror = false;
    bool m_rotateAndFlipMain = false;
    bool m_rotateAndFlipPip = false;
    bool m_panning = false;
    QPointF m_panOffset;  // accumulated pan, view pixels
    QPoint m_videoViewTopLeft;
    QTimer m_updateTimer;

    // Factors, each rebuilt by the operation that owns it.
    QTransform m_videoMirror;
    QTransform m_videoRotation;
    QTransform m_videoFit;
    QTransform m_videoZoom;
    QTransform m_videoPan;      // frame pixels
    QTransform m_videoPanDrag;  // frame pixels, during a pan drag
    QTransform m_viewPanDrag;   // view pixels, during a pan drag
    QTransform m_frameToViewFit;
    QTransform m_viewToAnnotationFit;
    QTransform m_annotationRotation;
    QTransform m_annotationZoom;
    QTransform m_annotationPan;

    // Published.
    QTransform m_videoTransform;
    QTransform m_pipTransform;
    QTransform m_viewToAnnotationTransform;
    QTransform m_frameToViewTransform;
    QTransform m_frameToViewScale;
    QTransform m_viewToFrameScale;
    QTransform m_viewToAnnotationScale;
};
