#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QTransform>

// Everything of an annotation item that can be undone, copied or serialised. Copied by value;
// `mergeMode` tells ItemInterface::setMemento how much of a copy to take over.
class ItemMemento
{
public:
    enum MergeMode { MergeStyle = 0, MergeGeometry = 1, MergeWhole = 2 };

    ItemMemento() = default;
    ItemMemento(const ItemMemento&) = default;
    ItemMemento& operator=(const ItemMemento&) = default;
    virtual ~ItemMemento();

    // Style part: pen, brush, font, text colour and opacity; only from a record of the same item.
    void mergeWithState(const ItemMemento* other);
    // Geometry part: transform, rotation, text frame, mirror and the paths; only from the same item.
    void mergeWithTransform(const ItemMemento* other);

    QPointF pos;
    QPen pen;
    QBrush brush;
    QTransform transform;
    double rotateAngle = 0.0;
    QFont font;
    QColor textColor;
    QPainterPath drawPath;
    QPainterPath shapePath;
    QPainterPath reservedPath;
    QPainterPath erasedPath;
    QPointF reservedPoint;
    QPointF endPoint;
    QString text;
    QPainterPath textFramePath;
    QPointF textCenter;
    double textRotation = 0.0;
    QImage image;
    double opacity = 1.0;
    int id = -1;
    bool mirror = false;
    int mergeMode = MergeWhole;
    QTransform initSceneTransform;
};
