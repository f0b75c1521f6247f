#pragma once

#include "core/debounce.h"
#include "core/timestampproperties.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QUuid>

class DrawEngineScene;
class EngineInterface;
class GuiInterface;
class VideoFrameProcessing;

// Would answer snapshot requests with a picture rendered apart from the view, keeping its own
// copy of the mask settings. The engine answers snapshots itself, so nothing builds this: the
// requests it takes stay pending and no picture is ever produced.
class SnapshotRender : public QObject
{
    Q_OBJECT

public:
    explicit SnapshotRender(QObject* parent = nullptr);
    ~SnapshotRender() override;

    void setScene(DrawEngineScene* scene) { m_scene = scene; }
    void setMainCameraProcessor(VideoFrameProcessing* processor) { m_mainCameraProcessor = processor; }
    // Each replaces the connections to the previous interface.
    void setEngineInterface(EngineInterface* engine);
    void setGuiInterface(GuiInterface* gui);

    DrawEngineScene* scene() const { return m_scene; }
    VideoFrameProcessing* mainCameraProcessor() const { return m_mainCameraProcessor; }
    QList<QUuid> pendingRequests() const { return m_pending; }
    bool isMaskEnabled() const { return m_maskEnabled; }
    Qt::Edges currentMaskEdges() const { return m_maskEdges; }
    QColor currentMaskColor() const { return m_maskColor; }
    double currentMaskSize() const { return m_maskSize; }

signals:
    void snapshotToGui(const QList<QUuid>& tag, const QImage& img);

public slots:
    void getSnapshot(const QUuid& tag);
    void getSnapshotRect(const QUuid& tag, const QRectF& rect);
    void getSnapshotFree(const QUuid& tag, const QPolygonF& poly);
    void enableMask(bool value);
    void maskEdges(Qt::Edges value);
    void maskColor(QColor value);
    void maskSize(double value, double minSizePx);
    void enableTimeStamp(const TimeStampProperties::ShowMode& state);
    void enableSpotLight(bool value);
    void enableMagnify(bool value);

protected slots:
    void onTakeSnapshotDebounce();

private:
    DrawEngineScene* m_scene = nullptr;
    VideoFrameProcessing* m_mainCameraProcessor = nullptr;
    EngineInterface* m_engine = nullptr;
    GuiInterface* m_gui = nullptr;
    QList<QUuid> m_pending;
    Debounce m_requestDebounce{0};
    bool m_maskEnabled = false;
    Qt::Edges m_maskEdges = Qt::TopEdge;
    QColor m_maskColor = Qt::white;
    double m_maskSize = 0.0;
    QImage m_image{0, 0, QImage::Format_ARGB32_Premultiplied};
};
