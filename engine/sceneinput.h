#pragma once

#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"

#include <QPen>
#include <QPointF>
#include <QTimer>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

class Debounce;
class SceneEraser;

// The scene's pointer input: what a press, move, release or double click does in the current
// work mode, new items cloned from the tool's prototype, freehand strokes of several touch
// points at once, the picture placed by a single press, and the eraser. Positions arrive in
// view pixels; touch id 0 is the mouse. Main thread only.
class SceneInput
{
public:
    explicit SceneInput(DrawEngineScene& scene);
    SceneInput(const SceneInput&) = delete;
    SceneInput& operator=(const SceneInput&) = delete;
    ~SceneInput();

    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id);
    void mouseMoveMulti2(const std::unordered_map<int, std::vector<QPointF>>& locations, Qt::MouseButtons buttons,
                         Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // `it` is the tool's prototype (not owned), given with Draw only.
    void drawItemTypeChange(const ItemInterface* it, DrawEngineScene::WorkMode mode);
    // Places the picture of a single press with the image tool.
    void onCreateImageDebounce();
    void onEraserUpdateTimer();
    void stopTimers();

    // The item being drawn under touch id 0, or null.
    ItemInterface* drawingMouseItem() const;
    // True while the eraser or a freehand stroke paints straight into the annotation picture.
    bool previewing() const;

private:
    void createItemHelper(const QPointF& worldPos, const ItemInterface::DrawType& type, int id);
    ItemInterface* createNewItemAtPos(const QPointF& worldPos, const ItemInterface::DrawType& type);
    void drawItem(ItemInterface* item);
    void moveFreehandStrokes(const std::unordered_map<int, std::vector<QPointF>>& locations,
                             const std::vector<int>& keys);
    void moveShapes(const std::unordered_map<int, std::vector<QPointF>>& locations, const std::vector<int>& keys,
                    bool square);
    void finishFreehandStroke(int id, const QPointF& worldPos);
    // False when no shape was open under `id`.
    bool finishShape(int id, const QPointF& worldPos);
    void finishOpenStroke(int id);
    void finishAllOpenStrokes();
    void finishErase();
    void clearAllItems();
    void eraseMouseMove(const QPointF& pos);
    void erasePathFromObjects();
    void eraserUpdateView();
    QPen actualEraserPen();
    bool presenterIntercepts() const;
    bool snapshotIntercepts() const;

    DrawEngineScene& m_scene;
    const ItemInterface* m_prototype = nullptr;
    // Per touch id: the item being drawn (not yet in the scene's items), and for a freehand
    // stroke its last point and all its points, in view pixels.
    std::unordered_map<int, ItemInterface*> activeStrokes;
    std::unordered_map<int, QPointF> lastTouchPoints;
    std::unordered_map<int, QVector<QPointF>> strokePoints;
    bool m_freehandStroke = false;
    bool m_drawing = false;
    // World position of a press with the image tool, waiting for a click or a drag.
    QPointF m_pendingPicturePos;
    Debounce* m_createImageDebounce = nullptr;
    std::unique_ptr<SceneEraser> m_eraser;
    QTimer m_eraserUpdateTimer;
};
