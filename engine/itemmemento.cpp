/*
 * Merges one part of another undo record into this one, only when both carry the same item id; a
 * null record or one with another id leaves this record unchanged, and neither merge ever takes
 * pos, text, image, the two points or mergeMode.
 */
#include "engine/itemmemento.h"

ItemMemento::~ItemMemento() = default;

void ItemMemento::mergeWithState(const ItemMemento* other)
{
    if (!other || other->id != id)
        return;
    pen = other->pen;
    brush = other->brush;
    font = other->font;
    textColor = other->textColor;
    opacity = other->opacity;
}

// The paths travel with the transform because they are stored in geometry that the transform
// already applies to.
void ItemMemento::mergeWithTransform(const ItemMemento* other)
{
    if (!other || other->id != id)
        return;
    transform = other->transform;
    rotateAngle = other->rotateAngle;
    textFramePath = other->textFramePath;
    textCenter = other->textCenter;
    textRotation = other->textRotation;
    mirror = other->mirror;
    drawPath = other->drawPath;
    shapePath = other->shapePath;
    reservedPath = other->reservedPath;
    erasedPath = other->erasedPath;
}
