#pragma once

#include "core/spotlightproperties.h"
#include "engine/presenterinterface.h"

#include <QColor>
#include <QPainterPath>

// The spotlight: shades the whole picture with a translucent colour except for a round or
// square hole, which the presenter drags with the left button. Drawn into the composed frame
// and into snapshots. Geometry in view device pixels.
class SpotLightTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit SpotLightTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    void connectGui(const GuiInterface* gui) override;
    void disconnectGui(const GuiInterface* gui) override;
    void connectView(const SceneView* view) override;
    void disconnectView(const SceneView* view) override;

    SpotLightProperties properties() const;
    const QPainterPath& hole() const { return m_hole; }

signals:
    void getSpotLightProperties(bool request = false, const QRectF& itemBoundingRect = QRectF());
    void hideSpotLightProperties();

public slots:
    void setEnabled(bool on) override;
    void drawOnFrame(QPainter& painter) override;
    void renderSnapshot(QPainter& painter) override;
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseChange(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void setProperties(const SpotLightProperties& properties);
    void changeView(const QSize& viewSize);

private:
    bool viewKnown() const { return m_viewSize.width() >= 1 && m_viewSize.height() >= 1; }
    void recalck();
    // Pulls the hole's centre back onto the view (half the hole may stay outside).
    void clampHole();

    QPainterPath m_area;
    QPainterPath m_hole;
    QColor m_color = Qt::yellow;
    double m_opacity = 0.5;
    QPointF m_anchor;
    QSize m_viewSize{-1, -1};
    double m_size = 1.0;  // percent of the smaller view side
    int m_shape = 1;  // 1 round, 0 square
};
