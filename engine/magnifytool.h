#pragma once

#include "core/cursortypes.h"
#include "core/magnifyproperties.h"
#include "engine/presenterinterface.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class Debounce;

// The magnifier: a round or square lens the presenter drags over the picture. Inside it shows
// the camera and the drawing enlarged around the lens centre. Both are cut at full resolution
// rather than scaled from the composed frame, so the lens stays sharp: the main camera's frame
// processor cuts the camera picture (it arrives queued, as a picture value) and the scene
// renders the annotations at the lens scale (at once). Geometry in view device pixels.
class MagnifyTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit MagnifyTool(QObject* parent = nullptr);
    ~MagnifyTool() override;

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    void connectEngine(const DrawEngineScene* scene) override;
    void disconnectEngine(const DrawEngineScene* scene) override;
    void connectGui(const GuiInterface* gui) override;
    void disconnectGui(const GuiInterface* gui) override;
    void connectView(const SceneView* view) override;
    void disconnectView(const SceneView* view) override;
    void connectVideoProcessing(const VideoFrameProcessing* processing) override;
    void disconnectVideoProcessing(const VideoFrameProcessing* processing) override;

    MagnifyProperties properties() const { return MagnifyProperties{m_shape, m_size, m_zoom}; }
    int lensSide() const { return m_lensSide; }
    QPoint centre() const { return m_centre; }
    const QRect& lensRect() const { return m_lensRect; }
    const QImage& videoCut() const { return m_videoCut; }

signals:
    void getMagnifyProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void hideMagnifyProperties();
    void zoomMagnifier(double zoom, QPointF ancor = QPointF());
    void sizeShapeChange(double newSize);
    // The processor cuts into a buffer of its own; `buffer` is always null.
    void cutVideoFrame(QPoint centerPos, QImage* buffer);
    void drawAnnotations(QPoint centerPos, QImage* buffer, bool useSmooth = true);
    void magnifyOn(bool on);
    void setDefaultCursor(const CursorTypes& type, int id = 0);

public slots:
    void update() override;
    void updateQuick();
    void mouseChamgeDebounce();
    void cuttedVideoFrame(const QImage& cut);
    void filledAnnotations(QImage* img);
    void updateZoomScene(double zoom, const QPointF& ancor);
    void drawOnFrame(QPainter& painter) override;
    void renderSnapshot(QPainter& painter) override;
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseChange(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void setEnabled(bool on) override;
    void setProperties(const MagnifyProperties& properties);
    void changeView(const QSize& viewSize);

private:
    void updateCore(bool smooth);
    void recalck();
    // The shift that pulls the lens centre back onto the view.
    QPoint clampShift() const;
    void moveLensCentreTo(const QPoint& centre);

    int m_lensSide = 50;
    int m_size = 15;  // percent of the smaller view side
    QPoint m_centre;
    int m_shape = 1;  // 1 round, 0 square
    double m_zoom = 3.0;
    QSize m_viewSize{-1, -1};
    QRect m_lensRect;
    QImage m_videoCut;
    QImage m_annotationCut;
    Debounce* m_refreshDebounce;
    // 10 ms after the last move: one antialiased annotation cut and a fresh camera cut.
    Debounce* m_settleDebounce;
    // How far the lens moved since the camera cut it shows was made.
    QPoint m_dragOffset;
    QPoint m_firstDragPos;  // (0, 0) is unset
    // The old lens area, cleared when the next camera cut arrives.
    QRect m_pendingRect;
    bool m_videoDetached = false;
};
