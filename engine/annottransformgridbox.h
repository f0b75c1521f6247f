#pragma once

#include "core/cursortypes.h"
#include "core/transformparameter.h"

#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>

class DrawEngineScene;
class ItemInterface;
class ItemMemento;

// How the frame follows a rotated item: 0 encloses the item's axis-aligned bounding box; 1
// encloses the unrotated item and turns with it about its centre (text items).
struct DrawTransformBoxMode
{
    int value = 0;
};

// The frame around the one selected item: four size grips, a rotation handle above the top
// edge and lines joining the grips. It hit-tests the pointer, asks for the cursor of the handle
// under it, and turns a drag into a resize, a rotation or a move of the item. Its sizes are in
// output-frame pixels and converted to world units at each use, so the grips keep their pixel
// size at every zoom. Positions handed in are world coordinates. Main thread only.
class AnnotTransformGridBox : public QObject
{
    Q_OBJECT
public:
    static const double BOX_SIDE_SIZE;
    static const double IDENT_BOX_TO_ITEM;
    static const double ROTATION_RADIUS_CIRCLE;
    static const double IDENT_ROTATION_TO_BOX;
    static const double IDENT_ROTATION_TO_BORDER;
    static const QRectF BOX_SIZE_RECT;
    static const QRectF BOX_IDENT_RECT;
    static const QRectF BOX_ROTATION_RADIUS_RECT;
    static const QRectF BOX_ROTATION_IDENT_TO_BOX_RECT;
    static const QRectF BOX_ROTATION_IDENT_TO_BORDER_RECT;

    // What a drag does; also the value of `transformMode()`.
    enum TransformMode {
        NoTransform = 0,
        LeftEdge = 1,
        RightEdge = 2,
        TopEdge = 3,
        BottomEdge = 4,
        TopLeftCorner = 5,
        TopRightCorner = 6,
        BottomLeftCorner = 7,
        BottomRightCorner = 8,
        Rotate = 9,
        Move = 10,
    };

    explicit AnnotTransformGridBox(DrawEngineScene* scene, QObject* parent = nullptr);
    ~AnnotTransformGridBox() override;

    void setTargetItem(ItemInterface* item);
    bool hasTarget() const { return targetItem != nullptr; }
    ItemInterface* target() const { return targetItem; }

    void setDrawMode(const DrawTransformBoxMode& mode);
    DrawTransformBoxMode drawTransformMode() const { return drawMode; }
    void setMinBoundingRect(const QSizeF& size);
    QSizeF minBoundingRect() const { return minSize; }
    void refreshMinBoundingRect();

    void update();
    void recalcBoundingRect();
    // The frame's whole extent in world coordinates; a press inside it belongs to the frame.
    QRectF boundingRect();
    // The outline in world coordinates.
    QPainterPath drawPath() const { return framePath; }

    QPen getRotationCirclePen() const { return rotationCirclePen; }
    void setRotationCirclePen(const QPen& pen) { rotationCirclePen = pen; }
    QPen getBoundingSizeGripRectPen() const { return gripRectPen; }
    void setBoundingSizeGripRectPen(const QPen& pen) { gripRectPen = pen; }
    QPen getBoundingSizeGripRectPenDOT() const { return gripRectPenDot; }
    QPen getBoundingSizeGripLinePen() const { return gripLinePen; }
    void setBoundingSizeGripLinePen(const QPen& pen) { gripLinePen = pen; }

    // Picks the handle under `point`; with `cursorOnly` only the cursor follows, the drag mode
    // stays.
    void hoverMoveForTransform(const QPointF& point, bool cursorOnly);
    void mousePress(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseMove(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void setDefaultCursor();
    void setSmoothTransform(bool on) { smoothTransform = on; }

    int transformMode() const { return m_transformMode; }
    bool inResizeMode() const { return m_transformMode != NoTransform; }
    // True when the current drag has changed the item.
    bool wasMoved() const { return moved; }
    // The item's state at the first change of the current drag (geometry merge), or null.
    const ItemMemento* stateBeforeTransform() const { return transformStartState.get(); }
    // The item's state at selection or at the last commit (style merge), or null.
    const ItemMemento* stateBeforeChange() const { return changeStartState.get(); }
    // True when the item's style or position differs from `stateBeforeChange()`.
    bool wasStateChanged() const;
    void resaveObjectState();

    QRectF gripRect(int corner) const;
    QRectF rotationHandleRect() const { return rotationHandle; }
    CursorTypes lastCursor() const { return cursorType; }
    TransformParameter lastTransformParameter() const { return transformParameter; }

    static void checkBoxRectSize(QRectF& r);

public slots:
    void viewTransformChange();

protected slots:
    void onUpdateTimer();

private:
    // A constant rectangle in output-frame pixels as a size in world units.
    QSizeF toWorld(const QRectF& constant) const;
    QRectF itemRect() const;
    // `point` in the frame's unrotated coordinates (differs only in draw mode 1).
    QPointF unrotated(const QPointF& point) const;
    QTransform itemRotation() const;
    void setGripSize(const QSizeF& size);
    void rebuildPath();
    void setMode(int mode, bool cursorOnly);

    CursorTypes cursorType = CursorTypes::Restore;
    TransformParameter transformParameter;
    bool moved = false;
    DrawTransformBoxMode drawMode;
    double offsetRight = 0.0;
    double offsetLeft = 0.0;
    double offsetTop = 0.0;
    double offsetBottom = 0.0;
    bool smoothTransform = true;
    QPainterPath framePath;
    DrawEngineScene* scene = nullptr;
    int m_transformMode = NoTransform;
    bool pressed = false;
    QRectF rotationRect;
    QPointF lastPointerPos;
    QPen gripLinePen;
    QPen gripRectPen;
    QPen gripRectPenDot;
    QPen rotationCirclePen;
    QSizeF minSize{10, 10};
    QRectF gripTopRight;
    QRectF gripTopLeft;
    QRectF gripBottomLeft;
    QRectF gripBottomRight;
    QRectF rotationHandle;
    QRectF frameRect;
    ItemInterface* targetItem = nullptr;
    std::unique_ptr<ItemMemento> transformStartState;
    std::unique_ptr<ItemMemento> changeStartState;
};
