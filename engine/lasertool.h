#pragma once

#include "core/laserproperties.h"
#include "engine/presenterinterface.h"

#include <QColor>
#include <QPainterPath>

// The laser pointer: a filled, slightly transparent dot that follows the pointer over the
// composed frame (so it is seen on screen and in recordings). Each move asks the scene to
// redraw only the old and new dot with a margin.
class LaserTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit LaserTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    void connectGui(const GuiInterface* gui) override;
    void disconnectGui(const GuiInterface* gui) override;
    void connectView(const SceneView* view) override;
    void disconnectView(const SceneView* view) override;

    LaserProperties properties() const { return LaserProperties{m_color, m_radius}; }
    // The dot in view device pixels.
    const QPainterPath& dot() const { return m_dot; }
    void recalcPath();

signals:
    void getLaserProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void hideLaserProperties();

public slots:
    void setEnabled(bool on) override;
    void drawOnFrame(QPainter& painter) override;
    void mouseChange(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void setLaserProperties(const LaserProperties& properties);
    void changeView(const QSize& viewSize);

private:
    QRect dotExtent() const;

    QPainterPath m_dot;
    QColor m_color = Qt::yellow;
    int m_radius = 10;
    QPointF m_centre;
    QSize m_viewSize{-1, -1};
};
