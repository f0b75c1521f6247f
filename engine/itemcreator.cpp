/*
 * Maps an item kind number to a new empty item of the matching annotation class bound to a scene.
 */
#include "engine/itemcreator.h"

#include "engine/simpleannotarrow.h"
#include "engine/simpleannotellipse.h"
#include "engine/simpleannotimage.h"
#include "engine/simpleannotline.h"
#include "engine/simpleannotpen.h"
#include "engine/simpleannotrect.h"
#include "engine/simpleannottext.h"
#include "engine/simpleannottriangle.h"

ItemInterface* ItemCreator::create(int kind, DrawEngineScene* scene, int id)
{
    switch (kind) {
    case ItemInterface::TriangleKind:
        return new SimpleAnnotTriangle(scene, id);
    case ItemInterface::RectKind:
        return new SimpleAnnotRect(scene, id);
    case ItemInterface::PenKind:
    // Pen and highlighter share one class; changeObjType passes the kind on to it.
    case ItemInterface::HighlighterKind: {
        auto* pen = new SimpleAnnotPen(scene, id);
        pen->changeObjType(kind);
        return pen;
    }
    case ItemInterface::LineKind:
        return new SimpleAnnotLine(scene, id);
    case ItemInterface::ArrowKind:
        return new SimpleAnnotArrow(scene, id);
    case ItemInterface::EllipseKind:
        return new SimpleAnnotEllipse(scene, id);
    case ItemInterface::TextKind:
        return new SimpleAnnotText(scene, id);
    case ItemInterface::ImageKind:
        return new SimpleAnnotImage(scene, id);
    // An unknown kind gives null, which the caller has to check.
    default:
        return nullptr;
    }
}
