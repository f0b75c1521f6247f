#pragma once

#include "core/orthogonalrotation.h"
#include "engine/edgemask.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

class Debounce;
class DrawEngineScene;
class QImage;

// How the scene follows the view and the output frame: their sizes, the edge mask, zoom, pan,
// rotation and mirror of the view, and the enlarged annotations the magnifier shows. Sizes are
// in device pixels. Main thread only.
class SceneViewGeometry
{
public:
    explicit SceneViewGeometry(DrawEngineScene& scene);
    SceneViewGeometry(const SceneViewGeometry&) = delete;
    SceneViewGeometry& operator=(const SceneViewGeometry&) = delete;

    QSize viewSize() const { return m_viewSize; }
    QSize frameSize() const { return m_frameSize; }
    double inverseZoom() const { return m_inverseZoom; }
    OrthogonalRotation rotation() const { return m_rotation; }
    double rotationAngle() const { return m_rotationAngle; }
    bool isMirrored() const { return m_mirrored; }
    const EdgeMask& edgeMask() const { return m_mask; }

    // The view widget's size times its device pixel ratio; -1 x -1 without a view.
    QSize viewWidgetDeviceSize() const;

    void changeView(QSize viewSize);
    void changeVideoResolutionNoRotation(const QSize& newSize);
    void bufferSizeChange(const QSize& size);
    void changeBufferSize(const QSize& bufferSize, const QPoint& offset);
    void sceneRotation(OrthogonalRotation value);

    void recalcMaskClip();
    void setMaskEnabled(bool on);
    void setMaskEdges(Qt::Edges edges);
    void setMaskColor(const QColor& color);
    void setMaskSize(double value, double minSizePx);

    void setZoom(double zoomFactor);
    void selectedUpdateAfterZoom();
    void beginPan();
    // `delta` in view pixels.
    void panScene(const QPointF& delta);
    void endPan();
    void zoomMagnifier(double zoom) { m_magnifierZoom = zoom; }
    void drawMagnifierAnnotations(const QPoint& centerPos, QImage* buffer, bool useSmooth);
    void setMirrorToScene(bool on);

private:
    DrawEngineScene& m_scene;
    QSize m_viewSize{-1, -1};
    QSize m_frameSize{-1, -1};
    QSize m_videoResolutionNoRotation;
    QSize m_bufferSize;
    QPoint m_bufferOffset;
    double m_inverseZoom = 1.0;
    double m_magnifierZoom = 1.0;
    OrthogonalRotation m_rotation;
    double m_rotationAngle = 0.0;
    bool m_mirrored = false;
    EdgeMask m_mask;
    Debounce* m_zoomSelectionDebounce = nullptr;
};
