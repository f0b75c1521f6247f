/*
 * The picture annotation item: its pixels live in the memento's image and its placement in the
 * memento's transform, which maps picture pixels into annotation coordinates. Placing and resizing
 * rewrite only that transform by stretching it from the press point, appending offsets and flips,
 * or fitting it to the view. Scene rotation, and any flip that endDrawByMouse takes out of the
 * transform, are instead repainted into the pixels through repainted. Drawing, bounds and erasing
 * all go through the transform, and deserializing refuses a picture whose placement leaves the int
 * range.
 */
#include "engine/simpleannotimage.h"

#include "engine/drawenginescene.h"
#include "engine/itemstreamreader.h"

#include <QDataStream>
#include <QPainter>

#include <cmath>

SimpleAnnotImage::SimpleAnnotImage(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = ImageKind;
    m_typeOpt = PictureOptions;
    m_typeName = QStringLiteral("SIMPLE_IMAGE");
    m_drawType = PlacedByClick;
    // No pen, so the picture is drawn without an outline.
    memento->pen = QPen(Qt::NoPen);
}

void SimpleAnnotImage::setImage(const QImage& image)
{
    memento->image = image;
    // The drag rectangle is reset to the picture's own size in pixels.
    m_dragRect = QRectF(0, 0, image.width(), image.height());
}

QImage SimpleAnnotImage::image() const
{
    return memento->image;
}

double SimpleAnnotImage::width() const
{
    return memento->image.width();
}

double SimpleAnnotImage::height() const
{
    return memento->image.height();
}

int SimpleAnnotImage::sceneRotation() const
{
    // Without a scene the rotation counts as 0.
    return m_scene ? m_scene->rotation().value() : 0;
}

QImage SimpleAnnotImage::repainted(const QTransform& map, const QSize& size) const
{
    // Draws the picture through `map` onto a transparent canvas of `size`; anything the map puts
    // outside the canvas is lost.
    QImage picture(size, DrawEngineScene::ImageCreateFormat);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setTransform(map);
    painter.drawImage(0, 0, memento->image);
    return picture;
}

QTransform SimpleAnnotImage::stretchFromPress(const QPointF& s) const
{
    // Maps picture pixel q to pressPoint + (q.x * s.x, q.y * s.y).
    return QTransform::fromScale(s.x(), s.y()) * QTransform::fromTranslate(m_pressPoint.x(), m_pressPoint.y());
}

// Null for an empty picture.
QRectF SimpleAnnotImage::boundingRect() const
{
    if (memento->image.isNull())
        return QRectF();
    const QRect r = memento->transform.mapRect(QRectF(memento->image.rect())).toRect();
    // QRect's right and bottom are inclusive, so right - left + 1 is its whole-pixel width and
    // height.
    return QRectF(r.x(), r.y(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
}

void SimpleAnnotImage::draw(QPainter* painter, const QTransform& transform) const
{
    if (!painter || memento->image.isNull())
        return;
    painter->save();
    painter->setOpacity(memento->opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The item's own transform is applied first, then the caller's.
    painter->setTransform(memento->transform * transform);
    painter->drawImage(0, 0, memento->image);
    painter->restore();
}

void SimpleAnnotImage::beginDrawByMouse(const QPointF& point)
{
    if (memento->image.isNull())
        return;
    // The transform starts as a plain move to the press point; placed-by-click pictures and
    // unrotated scenes keep the pixels as they are.
    m_pressPoint = point;
    memento->transform = QTransform::fromTranslate(point.x(), point.y());
    const int rotation = sceneRotation();
    if (rotation == 0 || m_drawType == PlacedByClick)
        return;
    const double w = width();
    const double h = height();
    QTransform map;
    // For a quarter turn the canvas is h x w and the net map swaps the axes: picture pixel (x, y)
    // lands on (y, x).
    QSize size{int(h), int(w)};
    if (rotation == 1) {
        map.translate(0, w);
        map.rotate(-90);
        map *= QTransform::fromScale(1, -1);
        map *= QTransform::fromTranslate(0, w);
    } else if (rotation == 2) {
        size = QSize(int(w), int(h));
        map.translate(w, h);
        map.rotate(180);
        map *= QTransform::fromScale(-1, -1);
        map *= QTransform::fromTranslate(w, h);
    } else {
        map.translate(h, 0);
        map.rotate(90);
        map *= QTransform::fromScale(-1, 1);
        map *= QTransform::fromTranslate(h, 0);
    }
    setImage(repainted(map, size));
}

void SimpleAnnotImage::continueDrawByMouse(const QPointF& point, bool)
{
    if (memento->image.isNull())
        return;
    m_lastPoint = point;
    QPointF d = point - m_pressPoint;
    // A nonzero drag below MinimumSide is pushed out to MinimumSide in its own direction; a zero
    // component stays zero.
    if (std::abs(d.x()) < MinimumSide && !qFuzzyIsNull(d.x()))
        d.setX(std::copysign(MinimumSide, d.x()));
    if (std::abs(d.y()) < MinimumSide && !qFuzzyIsNull(d.y()))
        d.setY(std::copysign(MinimumSide, d.y()));
    // The scale is drag over picture size, negative for drags to the left or upward: a 100 x 50
    // picture pressed at (10, 10) and dragged to (60, 35) gets scale (0.5, 0.5).
    memento->transform = stretchFromPress(QPointF(d.x() / width(), d.y() / height()));
}

// Multi-point moves leave the picture's placement unchanged.
void SimpleAnnotImage::continueDrawByMouse(const QVector<QPointF>&, bool) {}

void SimpleAnnotImage::endDrawByMouse(const QPointF&)
{
    if (memento->image.isNull())
        return;
    // The flip signs are read before the transform is replaced with positive scales.
    const bool flipX = memento->transform.m11() < 0;
    const bool flipY = memento->transform.m22() < 0;
    const QRectF r = boundingRect();
    // The press point moves to the bounding rectangle's top-left, so the new stretch covers the
    // same area.
    m_pressPoint = r.topLeft();
    const double w = width();
    const double h = height();
    memento->transform = stretchFromPress(QPointF(r.width() / w, r.height() / h));
    if (!flipX && !flipY)
        return;
    QTransform flip = QTransform::fromScale(flipX ? -1 : 1, flipY ? -1 : 1);
    // Mirrors the pixels instead: with the flip, pixel x maps to w - x and y to h - y, keeping the
    // picture on its canvas.
    flip.translate(flipX ? -w : 0, flipY ? -h : 0);
    setImage(repainted(flip, memento->image.size()));
}

void SimpleAnnotImage::setViewSize(const QSize& viewSize, QPointF offset)
{
    m_viewSize = viewSize;
    const int rotation = sceneRotation();
    const double w = width();
    const double h = height();
    // Quarter and half turns first shift the transform back by the picture's size along the turned
    // axes.
    if (rotation == 1)
        setTransformItem(QTransform::fromTranslate(0, -w));
    else if (rotation == 2)
        setTransformItem(QTransform::fromTranslate(-w, -h));
    else if (rotation == 3)
        setTransformItem(QTransform::fromTranslate(-h, 0));

    // A placed-by-click picture is fitted to the view: scaled down when it overflows the space
    // left after `offset`, otherwise shown at the size the view transform gives its pixels, both
    // keeping the aspect ratio.
    if (m_drawType == PlacedByClick && !memento->image.isNull() && !viewSize.isEmpty() && m_scene) {
        const QTransform view = m_scene->viewToAnnotationTransform();
        QSizeF shown;
        if (w + offset.x() > viewSize.width() || h + offset.y() > viewSize.height()) {
            QSizeF target = QSizeF(w, h).scaled(QSizeF(viewSize.width() - offset.x(), viewSize.height() - offset.y()),
                                                Qt::KeepAspectRatio);
            if (rotation == 1 || rotation == 3)
                target.transpose();
            shown = view.mapRect(QRectF(QPointF(), target)).size();
        } else {
            // The view's transform turns with the view: for a quarter turn its size comes back
            // transposed, as the target above goes in transposed.
            QSizeF natural = view.mapRect(QRectF(0, 0, w, h)).size();
            if (rotation == 1 || rotation == 3)
                natural.transpose();
            shown = QSizeF(w, h).scaled(natural, Qt::KeepAspectRatio);
        }
        const double sx = shown.width() / w;
        const double sy = shown.height() / h;
        QTransform fit = QTransform::fromScale(sx, sy);
        // The scale is taken about the press point, which stays fixed: with sx = 0.5 the point
        // (100, 40) goes to (50, 20) and is moved back by (50, 20).
        fit *= QTransform::fromTranslate(-m_pressPoint.x() * (sx - 1), -m_pressPoint.y() * (sy - 1));
        setTransformItem(fit);
    }

    if (rotation == 0)
        return;
    // The pixels are turned onto a canvas of the turned size: for Rotate90, pixel (x, y) lands on
    // (y, w - x).
    QTransform turn;
    if (rotation == 1) {
        turn.translate(0, w);
        turn.rotate(-90);
        setImage(repainted(turn, QSize(int(h), int(w))));
    } else if (rotation == 2) {
        turn.translate(w, h);
        turn.rotate(180);
        setImage(repainted(turn, QSize(int(w), int(h))));
    } else {
        turn.translate(h, 0);
        turn.rotate(90);
        setImage(repainted(turn, QSize(int(h), int(w))));
    }
}

bool SimpleAnnotImage::isEmpty() const
{
    return memento->image.isNull();
}

int SimpleAnnotImage::defaultOpacity() const
{
    // Rounded up to a whole percent: an opacity of 0.333 gives 34.
    return static_cast<int>(std::ceil(memento->opacity * 100));
}

void SimpleAnnotImage::setDefaultOpacity(double percent)
{
    memento->opacity = percent / 100;
}

// Appends a horizontal flip about the centre of `area`: with a width of 1000, x = 100 goes to 900.
void SimpleAnnotImage::setMirror(bool mirror, QSizeF area)
{
    m_viewSize = area;
    memento->mirror = mirror;
    const double w = area.width();
    const double h = area.height();
    QTransform flip = QTransform::fromTranslate(-w / 2, -h / 2);
    flip *= QTransform::fromScale(-1, 1);
    flip *= QTransform::fromTranslate(w / 2, h / 2);
    setTransformItem(flip);
}

void SimpleAnnotImage::setTransformItem(const QTransform& transform)
{
    // An appended transform acts after the existing one, in annotation coordinates.
    memento->transform = memento->transform * transform;
}

void SimpleAnnotImage::erasePath(const QPainterPath& eraser)
{
    ItemInterface::erasePath(eraser);
    if (eraser.isEmpty() || memento->image.isNull())
        return;
    // The whole outline, curves included, mapped into picture pixels.
    bool invertible = false;
    const QTransform toPixels = memento->transform.inverted(&invertible);
    // A transform that cannot be inverted has no pixel position for the eraser, so the pixels are
    // left untouched.
    if (!invertible)
        return;
    if (memento->image.format() != DrawEngineScene::ImageCreateFormat)
        memento->image = memento->image.convertToFormat(DrawEngineScene::ImageCreateFormat);
    QPainter painter(&memento->image);
    painter.setRenderHints(DrawEngineScene::RenderHintsForPainter);
    // Clear mode makes every pixel under the eraser transparent instead of painting it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(toPixels.map(eraser), QBrush(Qt::black));
}

void SimpleAnnotImage::setPos(const QPointF& offset)
{
    setTransformItem(QTransform::fromTranslate(offset.x(), offset.y()));
}

QSizeF SimpleAnnotImage::minBoundingRect() const
{
    return QSizeF(MinimumSide, MinimumSide);
}

bool SimpleAnnotImage::selectAfterCreate() const
{
    // A picture is selected as soon as it has been created.
    return true;
}

void SimpleAnnotImage::setFontItem(const QFont&) {}

void SimpleAnnotImage::setDefaultSize(int) {}

void SimpleAnnotImage::update(const QRectF&) {}

void SimpleAnnotImage::recalcPath() {}

ItemInterface* SimpleAnnotImage::cloneItem() const
{
    // The copy gets the picture, the placement and the view size, with the pen reset to none.
    auto* copy = new SimpleAnnotImage(m_scene);
    copy->setImage(memento->image);
    copy->memento->pen = QPen(Qt::NoPen);
    copy->memento->transform = memento->transform;
    copy->m_viewSize = m_viewSize;
    return copy;
}

void SimpleAnnotImage::fillPathByMouseMove(const QPointF&, bool) {}

void SimpleAnnotImage::serialiseChild(QDataStream& out) const
{
    // The picture is the data this kind writes; deserializeChild reads it back at the same place
    // in the stream.
    out << memento->image;
}

bool SimpleAnnotImage::deserializeChild(ItemStreamReader& in, ItemMemento& record)
{
    // A failed read rejects the item; a null picture is accepted without a bounds check.
    if (!in.read(record.image))
        return false;
    if (record.image.isNull())
        return true;
    // The bounding rectangle is taken in whole pixels: a transform that carries the picture
    // beyond what an int holds, or to no number at all, is refused.
    constexpr double Limit = 1e9;
    const QRectF shown = record.transform.mapRect(QRectF(record.image.rect()));
    for (double v : {shown.left(), shown.top(), shown.right(), shown.bottom()}) {
        if (!(std::abs(v) <= Limit))
            return false;
    }
    return true;
}
