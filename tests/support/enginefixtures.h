#pragma once

#include "engine/iteminterface.h"
#include "engine/presenterinterface.h"
#include "engine/sceneaction.h"
#include "engine/scenecamerapainter.h"

#include <QColor>
#include <QObject>
#include <QPen>
#include <QRect>

#include <memory>
#include <vector>

class DrawEngineScene;

namespace testsupport {

// A plain rectangle item: its geometry is the drag rectangle. Filled when given no pen.
class RectItem : public ItemInterface
{
public:
    explicit RectItem(DrawEngineScene* scene = nullptr, int id = -1);
    // A finished item covering `rect` (world coordinates), stroked with `pen` or filled with `fill`.
    static RectItem* make(const QRectF& rect, const QPen& pen, const QBrush& fill = QBrush());
    void draw(QPainter* painter, const QTransform& transform) const override;

    // How often the item was painted.
    mutable int draws = 0;

protected:
    ItemInterface* cloneItem() const override;
    void fillPathByMouseMove(const QPointF& point, bool square) override;
};

// Stands in for the undo history: takes every entry the scene pushes.
class HistorySpy : public QObject
{
    Q_OBJECT
public:
    explicit HistorySpy(DrawEngineScene* scene);
    std::vector<std::unique_ptr<SceneAction>> entries;
    // "type/skip" of every entry, e.g. "2/1 2/2" for an add pair.
    QString summary() const;

public slots:
    void take(SceneAction* state, int screenId);
};

// Answers the scene's style questions as the engine hub does.
class StyleAnswers : public QObject
{
    Q_OBJECT
public:
    explicit StyleAnswers(DrawEngineScene* scene);
    QPen pen{QColor(255, 0, 0), 10};
    QPen eraser{QColor(0, 0, 0), 100, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};

public slots:
    void answerPen(QPen& pen, int type);
    void answerEraser(QPen& pen);
};

// Camera pictures as flat colours: the main camera fills the frame, the inset a fixed rectangle.
class FlatCameraPainter : public SceneCameraPainter
{
public:
    void drawMainCamera(QPainter& painter, const QPoint& offset) override;
    void drawPip(QPainter& painter) override;
    bool drawAnnotationsOverPip() const override { return pipUnderAnnotations; }

    QColor mainColor = QColor(200, 0, 0);
    QColor pipColor = QColor(0, 200, 0);
    QRect pipRect = QRect(0, 0, 40, 30);
    bool pipUnderAnnotations = true;
    QPoint lastOffset;
    int mainCalls = 0;
};

// A presenter tool that paints a flat rectangle in the pass of its kind.
class FlatPresenterTool : public PresenterInterface
{
    Q_OBJECT
public:
    FlatPresenterTool(PresenterToolType type, QRect rect, QColor color);
    void connectServer(const EngineInterface*) override {}
    void disconnectServer(const EngineInterface*) override {}
    void drawOnFrame(QPainter& painter) override;
    void drawOnRecordFrame(QPainter& painter) override;

    QRect rect;
    QColor color;
};

}  // namespace testsupport
