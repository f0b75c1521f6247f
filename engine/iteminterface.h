#pragma once

#include "core/annotationtextproperties.h"
#include "engine/itemmemento.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVector>

class DrawEngineScene;
class ItemStreamReader;
class QDataStream;
class QPainter;

// Base of every annotation item. Items live in the main thread; the scene owns them once added.
// All state that can be undone or copied is in the owned ItemMemento.
class ItemInterface
{
public:
    enum DrawType { PlacedByClick = 1, DrawnByDrag = 2 };
    // The kind number: part of the clipboard MIME type and of history entries, so the values
    // never change and a new kind goes at the end. A highlighter is a pen item switched to its
    // kind; it keeps the pen's kind name.
    enum ItemKind : int {
        NoKind = -1,
        TriangleKind = 1,
        RectKind = 2,
        PenKind = 3,
        HighlighterKind = 4,
        LineKind = 5,
        ArrowKind = 6,
        EllipseKind = 7,
        TextKind = 8,
        ImageKind = 9,
    };
    // Which edit toolbar the scene asks for when the item is selected (`typeOpt`).
    enum OptionKind : int { ShapeOptions = 0, PictureOptions = 1, TextOptions = 2 };

    static const QString MIME_TYPE_PREFIX;

    explicit ItemInterface(DrawEngineScene* scene = nullptr, int id = -1);
    ItemInterface(const ItemInterface&) = delete;
    ItemInterface& operator=(const ItemInterface&) = delete;
    virtual ~ItemInterface();

    virtual int id() const;
    virtual QImage bufferedItem(const QColor& background) const;
    virtual void showEgg(bool show);
    virtual void setEditMode(bool on);
    virtual QString mimeType() const;
    virtual ItemInterface* clone() const;
    virtual bool clearCacheBeforeDraw() const;

    virtual void setPenItem(const QPen& pen);
    virtual void setBrushItem(const QBrush& brush);
    virtual void setRotateAngle(const double& angle);
    virtual void setFontItem(const QFont& font);
    virtual void setTextColor(const QColor& color);
    virtual void setScaleFactor(double factor);
    virtual double getScaleFactor() const;
    virtual bool canResize() const;
    virtual bool canRotate() const;
    virtual bool selectAfterCreate() const;

    virtual QColor defaultColor() const;
    virtual int defaultOpacity() const;
    virtual int defaultSize() const;
    virtual void setDefaultColor(const QColor& color);
    virtual void setDefaultOpacity(double percent);
    virtual void setDefaultSize(int size);
    virtual AnnotationTextProperties annotProperties() const;
    virtual bool canEditInPoint(const ItemInterface* other) const;

    // `eraser` is in annotation world coordinates.
    virtual void erasePath(const QPainterPath& eraser);
    virtual void setMirror(bool mirror, QSizeF area);
    virtual void setDrawType(const DrawType& type);
    // Moves the item by `offset` (a difference, not a position).
    virtual void setPos(const QPointF& offset);
    virtual void setScene(DrawEngineScene* scene);
    virtual void draw(QPainter* painter, const QTransform& transform) const;
    virtual QPointF center();
    virtual const ItemMemento* getMemento() const;
    virtual void setMemento(const ItemMemento* memento);

    virtual void beginDrawByMouse(const QPointF& point);
    virtual void continueDrawByMouse(const QPointF& point, bool square);
    // Points in view pixels; mapped into the world through the scene's transforms.
    virtual void continueDrawByMouse(const QVector<QPointF>& points, bool square);
    virtual void endDrawByMouse(const QPointF& point);
    virtual void recalcPath();

    virtual QRectF boundingRect() const;
    virtual QRectF boundingRectWithoutRotate() const;
    virtual int gridBoxMode() const;
    virtual bool contains(const QPointF& point) const;
    virtual bool intersection(const QRectF& rect);
    virtual bool intersectionApprox(const QPointF& point, double size);
    virtual QSizeF minBoundingRect() const;
    virtual void update(const QRectF& rect);
    virtual bool isEmpty() const;
    virtual void setTransformItem(const QTransform& transform);
    virtual QTransform getTransformItem() const;
    virtual void endTransform();
    virtual int typeItem() const;
    virtual int typeOpt() const;
    virtual void changeObjType(int type);
    virtual int generateNewId();

    // The clipboard format: the common record, then the kind's own part.
    QByteArray serialise() const;
    // False, with the item unchanged, when the bytes are not a whole record of this kind.
    bool deserialize(const QByteArray& data);

    DrawEngineScene* scene() const { return m_scene; }
    QString mimeDataType() const;
    QPen penItem() const;
    QBrush brushItem() const;
    double rotateAngle() const;
    QFont fontItem() const;
    QColor textColor() const;
    QPainterPath drawPath() const;
    QPointF scenePos() const;
    QPointF posInScene(const QPointF& point) const { return point; }
    void setEnabled(bool on) { m_enabled = on; }
    void setVisible(bool on) { m_visible = on; }
    bool isEnabled() const { return m_enabled; }
    bool isVisible() const { return m_visible; }
    int quadrant() const { return m_quadrant; }
    QRectF dragRect() const { return m_dragRect; }
    QPointF lastPoint() const { return m_lastPoint; }
    DrawType drawType() const { return m_drawType; }

    // A filled item has no outline pen; its colour and opacity live in the brush.
    bool isFilled() const;

protected:
    virtual ItemInterface* cloneItem() const = 0;
    virtual void fillPathByMouseMove(const QPointF& point, bool square) = 0;
    // Maps an eraser cut from world coordinates into the coordinates of `erasedPath`.
    virtual QTransform worldToErasedPath() const;
    virtual void serialiseChild(QDataStream& out) const;
    virtual bool deserializeChild(ItemStreamReader& in, ItemMemento& record);

    static int _idItem;

    ItemMemento* memento = nullptr;
    int m_quadrant = 0;
    double m_scaleFactor = 1.0;
    bool m_enabled = true;
    bool m_visible = true;
    int m_typeItem = NoKind;
    int m_typeOpt = ShapeOptions;
    QString m_typeName;
    bool m_editMode = false;
    QRectF m_dragRect;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    DrawType m_drawType = DrawnByDrag;
    DrawEngineScene* m_scene = nullptr;
};
