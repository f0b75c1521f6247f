#pragma once

#include "core/timestampproperties.h"
#include "engine/presenterinterface.h"

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTimer>

// The time stamp: the current date and time as text over the picture. On the view and in
// snapshots it stands at the camera picture's top-left corner when the text fits that picture's
// width, else at the view's; in recordings at the frame's top-left corner. Shown as a view
// overlay while no recording runs, in the composed frame while one does (so it is recorded),
// and in snapshots. Takes no pointer input. Sizes follow widget units, so the text keeps its
// size on screens of any device pixel ratio.
class TimeStampTool : public PresenterInterface
{
    Q_OBJECT
public:
    explicit TimeStampTool(QObject* parent = nullptr);

    void connectServer(const EngineInterface* server) override;
    void disconnectServer(const EngineInterface* server) override;
    void connectGui(const GuiInterface* gui) override;
    void disconnectGui(const GuiInterface* gui) override;
    void connectView(const SceneView* view) override;
    void disconnectView(const SceneView* view) override;
    void connectCameraManager(const CameraManager* manager) override;
    void disconnectCameraManager(const CameraManager* manager) override;
    bool interceptMouseMove() const override { return false; }
    bool enabled() const override;

    TimeStampProperties::ShowMode mode() const { return m_mode; }
    bool clockRunning() const { return m_clock.isActive(); }
    // The text's baseline origin in view widget coordinates, camera offset included.
    QPointF textOrigin() const { return m_position + m_cameraOffset; }

signals:
    void getTimeStampProperties();

public slots:
    void videoLoptLeftPosChange(const QPointF& pos);
    void setEnabled(bool on) override;
    void renderSnapshot(QPainter& painter) override;
    void drawOnView(QPainter& painter) override;
    void drawOnRecordFrame(QPainter& painter) override;
    void enableTimeStamp(const TimeStampProperties::ShowMode& mode);
    void setTimeStampProperties(const TimeStampProperties& properties);
    void changeView(const QSize& viewSize);

protected slots:
    void updateTime();

private:
    bool recording() const;
    // Paints the text at `origin` (widget units) with the painter scaled from its current
    // transform by the device pixel ratio.
    void paintText(QPainter& painter, const QPointF& origin) const;

    QTimer m_clock;
    TimeStampProperties::ShowMode m_mode = TimeStampProperties::ShowMode::Hidden;
    QPointF m_position;
    QPointF m_cameraOffset;
    QFont m_font;
    QString m_format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    bool m_askOnce = true;
    qint64 m_textWidth = 0;
};
