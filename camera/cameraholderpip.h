#pragma once

#include "camera/cameraholderbase.h"
#include "core/cursortypes.h"
#include "core/pipgeometry.h"
#include "core/transformparameter.h"

#include <QPainterPath>

// The holder of a picture-in-picture camera: places the inset in a corner of the main camera
// picture in the output frame (never over the bars beside it) and, in transform mode, shows its
// frame and a resize handle and resizes it with the mouse. Mouse points come in view pixels; the
// handle is in inset pixels.
class CameraHolderPip : public CameraHolderBase
{
    Q_OBJECT

public:
    static constexpr int HandleLegPx = 20;
    static constexpr int UpdateDelayMs = 20;

    explicit CameraHolderPip(QObject* parent = nullptr);
    ~CameraHolderPip() override;

    void setGeometry(const nsVideoLM::PipGeometry& geometry);
    void setTransformMode(bool on);
    bool isTransformMode() const { return m_transformMode; }
    const QPainterPath& resizeHandle() const { return m_handle; }

public slots:
    void requestUpdate() override;
    void bufferSizeChanged(const QSize& size) override;
    void newVideoFrame(const QImage* img, const QPointF& pos) override;
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void recalcPipSize(const QPointF& framePoint);
    void hoverMoveForPipTransform(const QPointF& framePoint);
    void onUpdateDebounce();

signals:
    void saveGeometry(QString camera, nsVideoLM::PipGeometry geometry);
    void showCursorPipSettings(CursorTypes cursor, TransformParameter region, int d);

protected:
    void connectView() override;
    void connectGuiInterface() override;
    void conectTransformManager() override;
    void drawExtra(QPainter& painter) override;

private:
    void placePicture();
    void rebuildHandle(const QRect& picture);
    QPointF toFramePoint(const QPointF& viewPoint) const;
    bool handleContains(const QPointF& framePoint) const;

    QPainterPath m_handle;
    QPointF m_previousPoint;
    bool m_handlePressed = false;
    bool m_transformMode = false;
    CursorTypes m_cursor{CursorTypes::Hidden};
    Debounce* m_updateDebounce = nullptr;
};
