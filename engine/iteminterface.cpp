/*
 * Base behaviour of annotation items, whose state lives in a heap ItemMemento the item owns. The
 * memento keeps shapePath (the untransformed outline), a transform, an erased area and drawPath,
 * the outline actually filled; recalcPath rebuilds drawPath from the others, and the mouse, style
 * and eraser methods call it after changing them. Geometry queries use drawPath's control
 * rectangle. Ids come from one counter shared by every item; serialise and deserialize write and
 * read the memento in one fixed field order.
 */
#include "engine/iteminterface.h"

#include "engine/drawenginescene.h"
#include "engine/itemstreamreader.h"

#include <QDataStream>

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

const QString ItemInterface::MIME_TYPE_PREFIX = QStringLiteral("application/Corvanta-");
// Shared by every item; generateNewId increments before returning, so the first id handed out is
// 1.
int ItemInterface::_idItem = 0;

namespace {
const QPen kNoPen(Qt::NoPen);
const QBrush kNoBrush(Qt::NoBrush);

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}
}  // namespace

ItemInterface::ItemInterface(DrawEngineScene* scene, int id)
    : memento(new ItemMemento)
    , m_scene(scene)
{
    // An explicit id, as when restoring an item, is kept; -1 takes the next counter value.
    memento->id = id == -1 ? generateNewId() : id;
}

ItemInterface::~ItemInterface()
{
    delete memento;
}

int ItemInterface::id() const
{
    return memento ? memento->id : -1;
}

QImage ItemInterface::bufferedItem(const QColor& background) const
{
    // Without a scene the item is drawn in its own coordinates.
    QTransform toPicture = m_scene ? m_scene->worldToFrame() : QTransform();
    const QRectF r = toPicture.mapRect(boundingRect());
    const int x = qRound(r.left());
    const int y = qRound(r.top());
    // Shifting by the rounded top-left puts the item's bounds at the image origin; bounds at
    // (12.4, 7.6) map to pixel (0, 0) with x = 12, y = 8.
    toPicture *= QTransform::fromTranslate(-x, -y);
    QImage picture(qRound(r.width()), qRound(r.height()), DrawEngineScene::ImageCreateFormat);
    picture.fill(background);
    QPainter painter(&picture);
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    draw(&painter, toPicture);
    return picture;
}

void ItemInterface::showEgg(bool) {}

void ItemInterface::setEditMode(bool on)
{
    m_editMode = on;
}

QString ItemInterface::mimeType() const
{
    return mimeDataType();
}

// The copy's memento is taken through setMemento, so how much of this item's state it gets follows
// this memento's mergeMode; the copy then gets a fresh id so it never shares this item's id.
ItemInterface* ItemInterface::clone() const
{
    ItemInterface* copy = cloneItem();
    if (!copy)
        return nullptr;
    copy->setScene(m_scene);
    copy->setMemento(memento);
    if (copy->memento)
        copy->memento->id = copy->generateNewId();
    return copy;
}

bool ItemInterface::clearCacheBeforeDraw() const
{
    return true;
}

void ItemInterface::setPenItem(const QPen& pen)
{
    if (memento)
        memento->pen = pen;
}

void ItemInterface::setBrushItem(const QBrush& brush)
{
    if (memento)
        memento->brush = brush;
}

void ItemInterface::setRotateAngle(const double& angle)
{
    if (memento)
        memento->rotateAngle = angle;
}

void ItemInterface::setFontItem(const QFont& font)
{
    if (!memento)
        return;
    memento->font = font;
    update(QRectF());
}

void ItemInterface::setTextColor(const QColor& color)
{
    // Only the colour changes; the text keeps its current alpha.
    if (memento)
        memento->textColor = withAlpha(color, memento->textColor.alpha());
}

void ItemInterface::setScaleFactor(double factor)
{
    m_scaleFactor = factor;
}

double ItemInterface::getScaleFactor() const
{
    return m_scaleFactor;
}

bool ItemInterface::canResize() const
{
    return true;
}

bool ItemInterface::canRotate() const
{
    return true;
}

bool ItemInterface::selectAfterCreate() const
{
    return false;
}

bool ItemInterface::isFilled() const
{
    // An item counts as filled when its pen is NoPen; filled items are drawn in the brush colour.
    return memento && memento->pen == kNoPen;
}

QColor ItemInterface::defaultColor() const
{
    if (!memento)
        return QColor();
    return isFilled() ? memento->brush.color() : memento->pen.color();
}

int ItemInterface::defaultOpacity() const
{
    // Turns alpha back to a percentage, rounding up: alpha 127 gives ceil(49.8) = 50.
    return static_cast<int>(std::ceil(defaultColor().alpha() / 2.55));
}

int ItemInterface::defaultSize() const
{
    if (!memento)
        return 0;
    // Filled items report size 1 because they have no stroke.
    return isFilled() ? 1 : memento->pen.width();
}

void ItemInterface::setDefaultColor(const QColor& color)
{
    if (!memento)
        return;
    // The pen is recoloured only when it is drawn, the brush only when it exists; both keep their
    // alpha.
    if (!isFilled())
        memento->pen.setColor(withAlpha(color, memento->pen.color().alpha()));
    if (memento->brush != kNoBrush)
        memento->brush.setColor(withAlpha(color, memento->brush.color().alpha()));
}

void ItemInterface::setDefaultOpacity(double percent)
{
    if (!memento)
        return;
    // Truncates: 50 % gives int(127.5) = 127, which defaultOpacity reads back as 50.
    const int alpha = static_cast<int>(percent * 2.55);
    if (!isFilled())
        memento->pen.setColor(withAlpha(memento->pen.color(), alpha));
    if (memento->brush != kNoBrush)
        memento->brush.setColor(withAlpha(memento->brush.color(), alpha));
}

void ItemInterface::setDefaultSize(int size)
{
    // A filled item has no stroke width to change.
    if (!memento || isFilled())
        return;
    memento->pen.setWidth(size);
    update(QRectF());
}

AnnotationTextProperties ItemInterface::annotProperties() const
{
    AnnotationTextProperties props;
    props.color = defaultColor();
    props.opacity = defaultOpacity();
    props.size = defaultSize();
    props.font = fontItem().toString();
    return props;
}

bool ItemInterface::canEditInPoint(const ItemInterface*) const
{
    return false;
}

QTransform ItemInterface::worldToErasedPath() const
{
    return QTransform();
}

void ItemInterface::erasePath(const QPainterPath& eraser)
{
    if (!memento || eraser.isEmpty())
        return;
    // Half the pen width widens the bounds so an eraser touching the stroke's edge still counts.
    const int margin = memento->pen.width() / 2;
    QPainterPath area;
    area.addRect(boundingRect().adjusted(-margin, -margin, margin, margin));
    const QPainterPath part = eraser.intersected(area);
    if (part.isEmpty())
        return;
    // Only the part inside the item is kept, mapped into the erased-path space (identity here),
    // added to the earlier erased area and simplified.
    memento->erasedPath = (memento->erasedPath + worldToErasedPath().map(part)).simplified();
    recalcPath();
}

void ItemInterface::setMirror(bool mirror, QSizeF area)
{
    QTransform flip;
    // An empty area leaves the flip as identity; otherwise it mirrors horizontally about the
    // area's centre.
    if (area.width() > 0 && area.height() > 0) {
        const double w = area.width();
        const double h = area.height();
        flip = QTransform::fromTranslate(-w / 2, -h / 2) * QTransform::fromScale(-1, 1) * QTransform::fromTranslate(w / 2, h / 2);
    }
    if (memento)
        memento->mirror = mirror;
    // The flip is composed into the item's transform like any other transformation.
    setTransformItem(flip);
}

void ItemInterface::setDrawType(const DrawType& type)
{
    m_drawType = type;
}

void ItemInterface::setPos(const QPointF& offset)
{
    // An item with nothing drawn is not moved.
    if (!memento || memento->drawPath.isEmpty())
        return;
    const QTransform move = QTransform::fromTranslate(offset.x(), offset.y());
    memento->drawPath = move.map(memento->drawPath);
    memento->erasedPath = move.map(memento->erasedPath);
    // The translation is appended to the transform so a later recalcPath keeps the item where it
    // was moved; pos stores the last offset passed, not a sum.
    memento->transform = memento->transform * move;
    memento->pos = offset;
}

void ItemInterface::setScene(DrawEngineScene* scene)
{
    m_scene = scene;
}

void ItemInterface::draw(QPainter* painter, const QTransform& transform) const
{
    if (!memento || !painter)
        return;
    const QColor color = isFilled() ? memento->brush.color() : memento->pen.color();
    // Fills drawPath in a solid colour, which is the pen colour for stroked items because drawPath
    // is already the stroke outline.
    painter->fillPath(transform.map(memento->drawPath), QBrush(color));
}

QPointF ItemInterface::center()
{
    return boundingRect().center();
}

const ItemMemento* ItemInterface::getMemento() const
{
    return memento;
}

void ItemInterface::setMemento(const ItemMemento* other)
{
    if (!other)
        return;
    if (!memento) {
        // An item without a memento takes a full copy whatever the merge mode.
        memento = new ItemMemento(*other);
        return;
    }
    switch (other->mergeMode) {
    case ItemMemento::MergeStyle:
        memento->mergeWithState(other);
        recalcPath();
        break;
    case ItemMemento::MergeGeometry:
        memento->mergeWithTransform(other);
        recalcPath();
        break;
    case ItemMemento::MergeWhole: {
        // The new copy is made before the old memento is deleted, so passing this item's own
        // memento still works.
        ItemMemento* old = memento;
        memento = new ItemMemento(*other);
        delete old;
        break;
    }
    // Other merge modes leave the memento as it is.
    default:
        break;
    }
}

void ItemInterface::beginDrawByMouse(const QPointF& point)
{
    m_pressPoint = point;
}

// The press point and current point span the drag rectangle; with square, the side is the
// horizontal distance. Example: press (10, 10), point (4, 20) falls to quadrant 4 with w = 6,
// giving (4, 10, 6, 6) when square and (4, 10, 6, 10) otherwise.
void ItemInterface::continueDrawByMouse(const QPointF& point, bool square)
{
    m_lastPoint = point;
    const double x0 = m_pressPoint.x();
    const double y0 = m_pressPoint.y();
    const double x = point.x();
    const double y = point.y();
    QRectF rect;
    if (x >= x0 && y >= y0) {
        m_quadrant = 1;
        rect = QRectF(x0, y0, x - x0, square ? x - x0 : y - y0);
    } else if (x < x0 && y < y0) {
        m_quadrant = 2;
        const double w = x0 - x;
        rect = square ? QRectF(x0 - w, y0 - w, w, w) : QRectF(x, y, x0 - x, y0 - y);
    } else if (x > x0 && y < y0) {
        m_quadrant = 3;
        const double w = x - x0;
        rect = square ? QRectF(x0, y0 - w, w, w) : QRectF(x0, y, x - x0, y0 - y);
    } else {
        m_quadrant = 4;
        const double w = x0 - x;
        rect = square ? QRectF(x, y0, w, w) : QRectF(x, y0, x0 - x, y - y0);
    }
    m_dragRect = rect.normalized();
    // The subclass fills drawPath from the drag; it is then copied to shapePath, the untransformed
    // outline recalcPath works from.
    fillPathByMouseMove(point, square);
    if (memento)
        memento->shapePath = memento->drawPath;
    recalcPath();
}

void ItemInterface::continueDrawByMouse(const QVector<QPointF>& points, bool square)
{
    QTransform toWorld;
    // Each point goes through viewToAnnotationTransform, then frameToViewTransform; without a
    // scene points are used unchanged.
    if (m_scene)
        toWorld = m_scene->viewToAnnotationTransform() * m_scene->frameToViewTransform();
    for (const QPointF& point : points)
        continueDrawByMouse(toWorld.map(point), square);
}

void ItemInterface::endDrawByMouse(const QPointF&) {}

void ItemInterface::recalcPath()
{
    if (!memento)
        return;
    QPainterPath outline;
    // Filled items use the shape outline itself; stroked items use a stroke of it with the pen's
    // width, join and cap.
    if (isFilled()) {
        outline = memento->transform.map(memento->shapePath);
    } else {
        QPainterPathStroker stroker;
        stroker.setWidth(memento->pen.width());
        stroker.setJoinStyle(memento->pen.joinStyle());
        stroker.setCapStyle(memento->pen.capStyle());
        outline = memento->transform.map(stroker.createStroke(memento->shapePath));
    }
    // The erased area is cut out after the transform, since it is kept in transformed coordinates.
    if (!memento->erasedPath.isEmpty())
        outline = outline - memento->erasedPath;
    memento->drawPath = outline;
}

QRectF ItemInterface::boundingRect() const
{
    return memento ? memento->drawPath.controlPointRect() : QRectF();
}

QRectF ItemInterface::boundingRectWithoutRotate() const
{
    return boundingRect();
}

int ItemInterface::gridBoxMode() const
{
    return 0;
}

bool ItemInterface::contains(const QPointF& point) const
{
    return boundingRect().contains(point);
}

bool ItemInterface::intersection(const QRectF& rect)
{
    return boundingRect().intersects(rect);
}

bool ItemInterface::intersectionApprox(const QPointF& point, double size)
{
    return intersection(QRectF(point.x() - size / 2, point.y() - size / 2, size, size));
}

QSizeF ItemInterface::minBoundingRect() const
{
    return QSizeF(-1, -1);
}

void ItemInterface::update(const QRectF&)
{
    recalcPath();
}

bool ItemInterface::isEmpty() const
{
    return !memento || memento->drawPath.isEmpty();
}

void ItemInterface::setTransformItem(const QTransform& transform)
{
    if (!memento)
        return;
    // drawPath and the erased area are mapped right away, while shapePath stays untransformed and
    // is mapped through the composed transform at the next recalcPath.
    memento->transform = memento->transform * transform;
    if (!memento->erasedPath.isEmpty())
        memento->erasedPath = transform.map(memento->erasedPath);
    memento->drawPath = transform.map(memento->drawPath);
}

QTransform ItemInterface::getTransformItem() const
{
    return memento ? memento->transform : QTransform();
}

void ItemInterface::endTransform() {}

int ItemInterface::typeItem() const
{
    return m_typeItem;
}

int ItemInterface::typeOpt() const
{
    return m_typeOpt;
}

void ItemInterface::changeObjType(int) {}

int ItemInterface::generateNewId()
{
    return ++_idItem;
}

QString ItemInterface::mimeDataType() const
{
    // The prefix is followed by the item type number, a hyphen and the type name.
    return MIME_TYPE_PREFIX + QString::number(m_typeItem) + QLatin1Char('-') + m_typeName;
}

QPen ItemInterface::penItem() const
{
    return memento ? memento->pen : QPen();
}

QBrush ItemInterface::brushItem() const
{
    return memento ? memento->brush : QBrush();
}

double ItemInterface::rotateAngle() const
{
    return memento ? memento->rotateAngle : 0.0;
}

QFont ItemInterface::fontItem() const
{
    return memento ? memento->font : QFont();
}

QColor ItemInterface::textColor() const
{
    return memento ? memento->textColor : QColor();
}

QPainterPath ItemInterface::drawPath() const
{
    return memento ? memento->drawPath : QPainterPath();
}

QPointF ItemInterface::scenePos() const
{
    return memento ? memento->pos : QPointF();
}

QByteArray ItemInterface::serialise() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(ItemStreamReader::StreamVersion);
    // Fixed field order; the empty path and point fill two slots that deserialize reads and
    // discards.
    out << memento->pos << memento->pen << memento->brush << memento->transform << memento->rotateAngle
        << memento->font << memento->textColor << memento->drawPath << memento->shapePath << QPainterPath()
        << memento->erasedPath << QPointF() << memento->endPoint << memento->mirror << memento->opacity;
    serialiseChild(out);
    return bytes;
}

bool ItemInterface::deserialize(const QByteArray& data)
{
    ItemStreamReader in(data);
    // Fields are read into a copy, so a short or bad stream leaves the memento unchanged.
    ItemMemento record(*memento);
    QPainterPath reservedPath;
    QPointF reservedPoint;
    const bool common = in.read(record.pos) && in.read(record.pen) && in.read(record.brush) &&
                        in.read(record.transform) && in.read(record.rotateAngle) && in.read(record.font) &&
                        in.read(record.textColor) && in.read(record.drawPath) && in.read(record.shapePath) &&
                        in.read(reservedPath) && in.read(record.erasedPath) && in.read(reservedPoint) &&
                        in.read(record.endPoint) && in.read(record.mirror) && in.read(record.opacity);
    // The subclass reads its own fields after the common ones; a failure there also discards
    // everything read.
    if (!common || !deserializeChild(in, record))
        return false;
    *memento = record;
    return true;
}

void ItemInterface::serialiseChild(QDataStream&) const {}

bool ItemInterface::deserializeChild(ItemStreamReader&, ItemMemento&)
{
    return true;
}
