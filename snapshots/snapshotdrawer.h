#pragma once

#include "core/guiinterface.h"
#include "core/snapshotproperties.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QTimer>
#include <QTransform>
#include <QUuid>

#include <functional>

class CameraManager;
class DrawEngineScene;
class EngineInterface;
class QPainter;
class TransformManager;

// The overlay of an area snapshot: lets the user drag a rectangle or a free shape over the view,
// or, for a document, shows the frozen camera picture with the page's four corners to adjust and
// hands back the straightened page. Mouse points and the view polygon are view device pixels.
class SnapShotDrawer : public QObject
{
    Q_OBJECT
public:
    explicit SnapShotDrawer(QObject* parent = nullptr);
    ~SnapShotDrawer() override;

    void connectServer(const EngineInterface* server);
    void disconnectServer(const EngineInterface* server);
    void connectGui(GuiInterface* gui);
    void disconnectGui(GuiInterface* gui);
    void setTransformManager(const QSharedPointer<TransformManager>& manager);
    void setCameraManager(const QSharedPointer<CameraManager>& manager);
    void setScene(DrawEngineScene* scene);
    // The annotations alone at camera resolution on transparent, each on the camera pixel the
    // view shows it over (mirror included); the scene lies above this layer, so the hub hands
    // in a function.
    void setAnnotationLayerSource(std::function<QImage()> source);
    // Where a document draw takes its frozen picture: the camera manager's last main frame
    // unless set (a test hands in a picture).
    void setCameraFrameSource(std::function<QImage()> source) { m_cameraFrameSource = std::move(source); }
    // Device pixels; a size that is not positive both ways is ignored.
    void changeView(const QSize& size);
    // The application's ratio unless set (a test sets it).
    void setDevicePixelRatio(qreal ratio) { m_dprOverride = ratio; }
    // How long a rectangle or free-shape request may stay unanswered before the draw is rejected.
    void setRegionReplyTimeout(int ms) { m_replyTimer.setInterval(ms); }

    // True while a region is being drawn: the scene then hands it the pointer.
    bool interceptMouseMove() const { return m_active; }
    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // Escape rejects the draw, like the right button.
    void cancel();

    void scanDocument();
    QTransform sceneTransform(const QImage& image, const bool& cameraFlipMirror, const bool& viewMirror,
        const bool& cameraFlipTurn, const bool& viewRotation) const;

    QSize viewSize() const { return m_viewRect.size().toSize(); }
    GuiInterface* gui() const { return m_gui; }
    DrawEngineScene* scene() const { return m_scene; }
    QSharedPointer<TransformManager> transformManager() const { return m_transformManager; }
    QSharedPointer<CameraManager> cameraManager() const { return m_cameraManager; }
    QPolygonF viewPolygon() const { return m_viewPolygon; }
    QPolygonF picturePolygon() const { return m_picturePolygon; }
    bool notRecognized() const { return m_notRecognized; }
    int mode() const { return m_mode; }

public slots:
    void beginSnapShotDraw(const QUuid& tag, const SnapShotProperties& prop, bool useAnnotations, bool snapSetMode);
    void draw(QPainter& painter);
    void endSnapShotDraw();
    void requestSnapShot(const QUuid& tag);
    void updatePolygon();

signals:
    void redraw();

private:
    QTransform pictureToView() const;
    qreal dpr() const;
    void reject();
    void pressDocument(const QPointF& pos);
    void regionReplyTimedOut();

    QImage m_frozenPicture;
    QImage m_annotationLayer;
    QList<int> m_selectedCorners;
    QPointF m_pressPoint;
    bool m_active = false;
    bool m_notRecognized = false;
    QPolygonF m_viewPolygon;
    QPolygonF m_picturePolygon;
    QPolygonF m_pressCopy;
    QRectF m_viewRect;
    QUuid m_tag;
    QSharedPointer<TransformManager> m_transformManager;
    QSharedPointer<CameraManager> m_cameraManager;
    DrawEngineScene* m_scene = nullptr;
    int m_mode = SnapShotProperties::Rectangle;
    QPointer<GuiInterface> m_gui;
    EngineInterface* m_engine = nullptr;
    std::function<QImage()> m_annotationLayerSource;
    std::function<QImage()> m_cameraFrameSource;
    qreal m_dprOverride = 0;
    QTimer m_replyTimer;
    QMetaObject::Connection m_transformConnection;
};
