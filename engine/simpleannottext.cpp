/*
 * Text annotation laid out inside a frame rectangle, `textFramePath`, using fonts bound to a
 * fixed-resolution image so that glyph sizes do not follow the screen. recalcPath is the core.
 * With no frame, it derives one from the text and calls itself again. With a frame, breakLines
 * wraps the text per character to the frame width and stacks glyph outlines until the frame's
 * height is reached. It then mirrors, scales by `initSceneTransform`, rotates and subtracts the
 * erased area to get `drawPath`. A finished drag creates the frame, font changes grow it downward,
 * and serialisation stores text, frame, rotation, centre and scale in a fixed order.
 */
#include "engine/simpleannottext.h"

#include "engine/drawenginescene.h"
#include "engine/itemstreamreader.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {
// Translate to the origin, rotate, translate back: a turn about `c`, since Qt applies the left
// factor first.
QTransform turnAbout(const QPointF& c, double degrees)
{
    QTransform t = QTransform::fromTranslate(-c.x(), -c.y());
    t *= QTransform().rotate(degrees);
    t *= QTransform::fromTranslate(c.x(), c.y());
    return t;
}

// A paint device at 96 dpi: the layout must not depend on the screen's pixel ratio.
const QImage& layoutDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

QPainterPath glyphs(const QString& text, const QFont& font, const QPointF& at = QPointF())
{
    QPainterPath path;
    // addText puts the left end of the text's baseline at `at`.
    path.addText(at, font, text);
    return path;
}
}  // namespace

SimpleAnnotText::SimpleAnnotText(DrawEngineScene* scene, int id)
    : ItemInterface(scene, id)
{
    m_typeItem = TextKind;
    m_typeOpt = TextOptions;
    m_typeName = QStringLiteral("SIMPLE_TEXT");
    // With no text the widest letter is taken as the font's average character width.
    findMaxLetterWidth(QString());
}

QFont SimpleAnnotText::layoutFont(const QFont& font)
{
    return QFont(font, &layoutDevice());
}

double SimpleAnnotText::worldScale() const
{
    // Width of a unit horizontal segment after the transform, so a scale of 2 gives 2.
    return memento->initSceneTransform.mapRect(QRectF(0, 0, 1, 0)).width();
}

double SimpleAnnotText::sceneRotationAngle() const
{
    return m_scene ? m_scene->rotationAngle() : 0.0;
}

void SimpleAnnotText::setText(const QString& text)
{
    const QString t = text.left(MaxTextLength);
    // An unchanged text, also after truncation to MaxTextLength, causes no relayout.
    if (t == memento->text)
        return;
    // When the first text is entered in KeepMirrorState mode, the item takes the scene's current
    // mirror state.
    if (memento->text.isEmpty() && !t.isEmpty() && m_mirrorWriteMode.value() == TextMirrorWriteMode::KeepMirrorState &&
        m_scene)
        memento->mirror = m_scene->isMirrored();
    memento->text = t;
    findMaxLetterWidth(memento->text);
    recalcPath();
}

QString SimpleAnnotText::text() const
{
    return memento->text;
}

void SimpleAnnotText::findMaxLetterWidth(const QString& text)
{
    const QFontMetricsF metrics(layoutFont(memento->font), &layoutDevice());
    // Average width is the floor, so an empty text or one of narrow letters still yields a usable
    // lower limit for line breaking.
    double widest = metrics.averageCharWidth();
    for (const QChar c : text)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    m_maxLetterWidth = widest;
}

double SimpleAnnotText::fontScaleFactor() const
{
    const QTransform view = m_scene ? m_scene->viewToAnnotationTransform() : QTransform();
    // A unit square is mapped through the adjoint of the initial scene transform, then the view
    // transform; the factor is the reciprocal of its mean side. For example, sides of 0.5 give 2;
    // a degenerate map gives 1.
    const QRectF r = (memento->initSceneTransform.adjoint() * view).mapRect(QRectF(0, 0, 1, 1));
    const double mean = (r.width() + r.height()) / 2;
    return mean > 0 ? 1.0 / mean : 1.0;
}

double SimpleAnnotText::metricWidth() const
{
    return QFontMetricsF(layoutFont(memento->font), &layoutDevice()).averageCharWidth();
}

void SimpleAnnotText::flashBoundingRect()
{
    // With the frame cleared, the next recalcPath derives a new frame from the text.
    memento->textFramePath = QPainterPath();
}

void SimpleAnnotText::setDrawOnMirrorMode(const TextMirrorWriteMode& mode)
{
    m_mirrorWriteMode = mode;
}

QTransform SimpleAnnotText::initSceneTransform() const
{
    return memento->initSceneTransform;
}

void SimpleAnnotText::setInitSceneTransform(const QTransform& transform)
{
    memento->initSceneTransform = transform;
    recalcPath();
}

// Each line is whitespace-simplified and kept whole if its advances total less than `limit`.
// Otherwise it is cut greedily before the first letter that overflows. Example: four letters of
// width 4 with limit 10 give "ab" and "cd". A piece never has fewer than one letter; with a limit
// of zero or less, an empty line is dropped.
QStringList SimpleAnnotText::breakLines(const QString& text, double limit, const std::function<double(QChar)>& advance)
{
    QStringList out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<double> widths;
    for (const QString& raw : lines) {
        const QString line = raw.simplified();
        const int length = line.size();
        widths.resize(std::size_t(length));
        double total = 0.0;
        for (int i = 0; i < length; ++i) {
            widths[std::size_t(i)] = advance(line.at(i));
            total += widths[std::size_t(i)];
        }
        if (total < limit) {
            out << line;
            continue;
        }
        int start = 0;
        double run = length > 0 ? widths[0] : 0.0;
        for (int i = 1; i < length; ++i) {
            run += widths[std::size_t(i)];
            if (run > limit) {
                out << line.mid(start, i - start);
                start = i;
                run = widths[std::size_t(i)];
            }
        }
        if (start < length)
            out << line.mid(start);
    }
    return out;
}

void SimpleAnnotText::recalcPath()
{
    if (memento->text.isEmpty())
        return;
    const QFont font = layoutFont(memento->font);
    const QFontMetricsF metrics(font, &layoutDevice());
    const QTransform& scale = memento->initSceneTransform;

    // First pass: the longest line, counted in characters, is repeated once per line, and the
    // frame is the bound of that block after scaling. The recursive call then takes the second
    // branch, because the frame is set non-empty before it.
    if (memento->textFramePath.isEmpty()) {
        findMaxLetterWidth(memento->text);
        const QStringList lines = memento->text.split(QLatin1Char('\n'));
        QString longest;
        for (const QString& line : lines)
            if (line.size() > longest.size())
                longest = line;
        QPainterPath block;
        const QPainterPath line = glyphs(longest, font);
        const double step = metrics.lineSpacing() + metrics.ascent();
        for (int j = 0; j < lines.size(); ++j)
            block.addPath(line.translated(metrics.leftBearing(QLatin1Char('J')), j * step));
        QPainterPath frame;
        frame.addRect(scale.map(block).controlPointRect());
        // A rectangle with no size adds nothing to a path, so an empty block falls back to the
        // size of one "W".
        if (frame.isEmpty())
            frame.addRect(QRectF(QPointF(), minBoundingRect()));
        // A text written at a scale of zero has no size to lay out into.
        if (frame.isEmpty())
            return;
        memento->textFramePath = frame;
        recalcPath();
        return;
    }

    const QRectF r = memento->textFramePath.controlPointRect();
    const QStringList out = laidOutLines(metrics, r.width());

    QPainterPath shape;
    QRectF shapeRect;
    // A probe of sample glyphs gives the height one more line would need.
    const QRectF probeRect = glyphs(QStringLiteral("str"), font).controlPointRect();
    // The first baseline lies one ascent below the frame's top.
    QPointF pos(r.left(), r.top() + metrics.ascent());
    for (const QString& line : out) {
        const QPainterPath path = glyphs(line, font, pos);
        shape.addPath(path);
        if (!path.isEmpty())
            shapeRect = shapeRect.isNull() ? path.controlPointRect() : shapeRect.united(path.controlPointRect());
        pos.ry() += metrics.lineSpacing();
        // After keeping a line, the next line's probe is tested in world units. The layout stops
        // once that line would reach the frame's bottom, so the first line is always kept.
        const QRectF probe = shapeRect.isNull() ? probeRect.translated(pos) : shapeRect.united(probeRect.translated(pos));
        if (scale.mapRect(probe).height() >= r.height())
            break;
    }

    // The glyphs are flipped horizontally about the frame's centre, then shifted so their top-left
    // stays where the unmirrored text had it.
    if (memento->mirror && !shape.isEmpty()) {
        const QPointF before = shape.controlPointRect().topLeft();
        const QPointF c = r.center();
        QTransform flip = QTransform::fromTranslate(-c.x(), -c.y());
        flip *= QTransform::fromScale(-1, 1);
        flip *= QTransform::fromTranslate(c.x(), c.y());
        shape = flip.map(shape);
        shape.translate(before - shape.controlPointRect().topLeft());
    }
    memento->shapePath = shape;

    // Scaling is about the glyphs' top-left, not the origin. For example, a top-left of (10,20)
    // scaled by 2 lands at (20,40) and is moved back by (-10,-20).
    QPainterPath drawn = scale.map(shape);
    if (!shape.isEmpty())
        drawn.translate(shape.controlPointRect().topLeft() - drawn.controlPointRect().topLeft());
    drawn = turnAbout(memento->textCenter, memento->rotateAngle).map(drawn);
    // The erased area is held in world coordinates and cut from the final path.
    if (!memento->erasedPath.isEmpty())
        drawn -= memento->erasedPath;
    memento->drawPath = drawn;
}

QStringList SimpleAnnotText::laidOutLines(const QFontMetricsF& metrics, double frameWidth) const
{
    // The limit is never below the widest letter; advances are scaled to world units to compare
    // with the frame width.
    const double limit = std::max(m_maxLetterWidth, frameWidth);
    const double toWorld = worldScale();
    return breakLines(memento->text, limit, [&](QChar c) { return metrics.horizontalAdvance(c) * toWorld; });
}

// Uses the same loop as recalcPath without its stop, so the result is the height needed to keep
// every line.
double SimpleAnnotText::laidOutHeight() const
{
    if (memento->text.isEmpty())
        return 0.0;
    const QFont font = layoutFont(memento->font);
    const QFontMetricsF metrics(font, &layoutDevice());
    const QRectF r = memento->textFramePath.controlPointRect();
    // As the layout measures a line before it keeps it: its glyphs and a probe of the line's height.
    const QRectF probe = glyphs(QStringLiteral("str"), font).controlPointRect();
    QRectF all;
    QPointF pos(r.left(), r.top() + metrics.ascent());
    for (const QString& line : laidOutLines(metrics, r.width())) {
        const QPainterPath path = glyphs(line, font, pos);
        if (!path.isEmpty())
            all = all.united(path.controlPointRect());
        all = all.united(probe.translated(pos));
        pos.ry() += metrics.lineSpacing();
    }
    return memento->initSceneTransform.mapRect(all).height();
}

void SimpleAnnotText::draw(QPainter* painter, const QTransform& transform) const
{
    // While `m_editMode` is set, the item draws nothing.
    if (!painter || m_editMode)
        return;
    const QPainterPath path = transform.map(memento->drawPath);
    painter->save();
    // An empty text shows its frame as a one-pixel cosmetic blue outline whose width ignores the
    // transform.
    if (memento->text.isEmpty()) {
        QPen outline(Qt::blue);
        outline.setCosmetic(true);
        outline.setWidth(1);
        painter->strokePath(path, outline);
    } else {
        painter->setOpacity(memento->opacity);
        painter->fillPath(path, QBrush(memento->textColor));
    }
    painter->restore();
}

void SimpleAnnotText::fillPathByMouseMove(const QPointF&, bool)
{
    QPainterPath box;
    box.addRect(m_dragRect);
    memento->drawPath = box;
}

void SimpleAnnotText::endDrawByMouse(const QPointF&)
{
    // Cleared first: a drag with no width or height leaves no frame, so the layout derives one
    // from the text.
    memento->textFramePath = QPainterPath();
    if (m_dragRect.width() <= 0 || m_dragRect.height() <= 0)
        return;
    // The frame is at least as large as one scaled "W" glyph.
    const QSizeF least = minBoundingRect();
    m_dragRect.setWidth(std::max(m_dragRect.width(), least.width()));
    m_dragRect.setHeight(std::max(m_dragRect.height(), least.height()));
    QPainterPath frame;
    frame.addRect(m_dragRect);
    memento->textFramePath = frame;
    memento->textCenter = boundingRect().center();
    // A rotated scene turns the new frame about its centre and records the matching item angle.
    memento->textRotation = sceneRotationAngle();
    if (!qFuzzyIsNull(memento->textRotation)) {
        const QPointF c = boundingRect().center();
        memento->textFramePath = turnAbout(c, memento->textRotation).map(memento->textFramePath);
        setRotateAngle(memento->textRotation - 360);
    }
    // The scale at creation is fixed as the text's scale; later layouts all use it.
    memento->initSceneTransform = m_scene ? m_scene->logicalPixelToAnnotationScale() : QTransform();
    memento->drawPath = memento->textFramePath;
    recalcPath();
}

QRectF SimpleAnnotText::boundingRect() const
{
    const QRectF r = memento->textFramePath.controlPointRect();
    // The axis-aligned bound of the frame after the combined turn about its centre. For example, a
    // 100 by 50 frame turned 90 degrees gives 50 by 100.
    return turnAbout(r.center(), memento->rotateAngle + sceneRotationAngle() + memento->textRotation).mapRect(r);
}

QRectF SimpleAnnotText::boundingRectWithoutRotate() const
{
    return memento->textFramePath.controlPointRect();
}

QPointF SimpleAnnotText::center()
{
    return memento->textCenter;
}

int SimpleAnnotText::gridBoxMode() const
{
    return 1;
}

bool SimpleAnnotText::intersection(const QRectF& rect)
{
    // Hits are tested against the bounds of the drawn path.
    return memento->drawPath.controlPointRect().intersects(rect);
}

QSizeF SimpleAnnotText::minBoundingRect() const
{
    return memento->initSceneTransform.map(glyphs(QStringLiteral("W"), layoutFont(memento->font)))
        .controlPointRect()
        .size();
}

bool SimpleAnnotText::isEmpty() const
{
    // A text with any characters is never empty; an empty one counts as empty when its frame is
    // smaller than one "W" in either direction.
    if (!memento->text.isEmpty())
        return false;
    const QSizeF least = minBoundingRect();
    const QRectF box = boundingRect();
    return least.width() > box.width() || least.height() > box.height();
}

void SimpleAnnotText::setTransformItem(const QTransform& transform)
{
    // Only the highest type counts. A pure move changes the erased area, frame and centre; a
    // rotation changes the erased area and centre; a scale changes only the frame. The flip from
    // setMirror is a scale, so only the frame follows it. Any other type changes nothing but still
    // triggers a relayout.
    const QTransform::TransformationType type = transform.type();
    const bool moves = type == QTransform::TxTranslate;
    if (moves || type == QTransform::TxRotate)
        memento->erasedPath = transform.map(memento->erasedPath);
    if (moves || type == QTransform::TxScale)
        memento->textFramePath = transform.map(memento->textFramePath);
    if (moves || type == QTransform::TxRotate)
        memento->textCenter = boundingRect().center();
    recalcPath();
}

void SimpleAnnotText::setPos(const QPointF& offset)
{
    setTransformItem(QTransform::fromTranslate(offset.x(), offset.y()));
}

void SimpleAnnotText::endTransform()
{
    // The frame's centre is turned about `textCenter`, and the frame moves to that point; if they
    // already coincide, nothing moves.
    const QPointF c0 = memento->textFramePath.boundingRect().center();
    const QPointF p = turnAbout(memento->textCenter, memento->rotateAngle).map(c0);
    if (p != c0)
        setTransformItem(QTransform::fromTranslate(p.x() - c0.x(), p.y() - c0.y()));
}

void SimpleAnnotText::setMirror(bool, QSizeF area)
{
    // The mirror flag toggles whatever the first argument is.
    memento->mirror = !memento->mirror;
    if (area.width() > 0 && area.height() > 0) {
        const double w = area.width();
        const double h = area.height();
        QTransform flip = QTransform::fromTranslate(-w / 2, -h / 2);
        flip *= QTransform::fromScale(-1, 1);
        flip *= QTransform::fromTranslate(w / 2, h / 2);
        setTransformItem(flip);
    }
    const double old = memento->rotateAngle;
    // Mirroring reverses the sense of turning. Turning the erased area by -2 times the old angle
    // takes it from the old angle to the new one, for example from 30 to -30 by -60.
    memento->rotateAngle = -old;
    if (!qFuzzyIsNull(old)) {
        // A rotated text turns its erased area with the glyphs.
        const QPointF c = boundingRect().center();
        memento->erasedPath = turnAbout(c, -2 * old).map(memento->erasedPath);
        memento->textCenter = c;
    }
    recalcPath();
}

void SimpleAnnotText::setFontItem(const QFont& font)
{
    memento->font = font;
    findMaxLetterWidth(memento->text);
    recalcPath();
    if (memento->textFramePath.isEmpty())
        return;
    // A larger font must not push lines out of the frame: it grows downward to hold them all,
    // by one unit more, as the layout drops a line that reaches the frame's bottom edge.
    const QRectF frame = memento->textFramePath.controlPointRect();
    // Example: a laid-out height of 40.2 needs 42.
    const double wanted = std::max(minBoundingRect().height(), std::ceil(laidOutHeight()) + 1.0);
    if (frame.height() >= wanted)
        return;
    QPainterPath grown;
    grown.addRect(QRectF(frame.topLeft(), QSizeF(frame.width(), wanted)));
    memento->textFramePath = grown;
    recalcPath();
    // A turned text keeps its glyphs turning about the centre of the grown frame.
    endTransform();
}

QColor SimpleAnnotText::defaultColor() const
{
    return memento->textColor;
}

int SimpleAnnotText::defaultOpacity() const
{
    // Fraction to percent, truncated: 0.555 gives 55. The setter does not clamp.
    return static_cast<int>(memento->opacity * 100);
}

void SimpleAnnotText::setDefaultColor(const QColor& color)
{
    setTextColor(color);
}

void SimpleAnnotText::setDefaultOpacity(double percent)
{
    memento->opacity = percent / 100;
}

// Text size comes from the font, so the size is ignored.
void SimpleAnnotText::setDefaultSize(int) {}

AnnotationTextProperties SimpleAnnotText::annotProperties() const
{
    AnnotationTextProperties props = ItemInterface::annotProperties();
    props.color = memento->textColor;
    return props;
}

bool SimpleAnnotText::canEditInPoint(const ItemInterface* other) const
{
    // Editing here is allowed with no other item or over another text.
    return !other || other->typeItem() == TextKind;
}

ItemInterface* SimpleAnnotText::cloneItem() const
{
    auto* copy = new SimpleAnnotText;
    // Only the text is copied here.
    copy->setText(memento->text);
    return copy;
}

void SimpleAnnotText::serialiseChild(QDataStream& out) const
{
    // The order must match deserializeChild field for field.
    out << memento->text << memento->textFramePath << memento->textRotation << memento->textCenter
        << memento->initSceneTransform;
}

bool SimpleAnnotText::deserializeChild(ItemStreamReader& in, ItemMemento& record)
{
    // Any failed read returns false, possibly with part of `record` filled. The text is capped as
    // setText caps it.
    if (!(in.read(record.text) && in.read(record.textFramePath) && in.read(record.textRotation) &&
          in.read(record.textCenter) && in.read(record.initSceneTransform)))
        return false;
    record.text.truncate(MaxTextLength);
    return true;
}
