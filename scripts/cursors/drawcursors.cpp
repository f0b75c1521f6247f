// Draws the view's cursor pictures at 1x and 2x, with a contact sheet for a look at them.
// Built and run by scripts/cursors/draw-cursors.sh; the pictures it writes are committed.
//
//   drawcursors <output folder> [contact sheet.png]
//
// Every picture is 24 x 24 logical pixels. Shapes are drawn dark with a light rim so that
// they read on a bright document and on a dark camera picture alike; the hot spot of each
// sits on a pixel centre of the 1x grid.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QTransform>

#include <cstdio>
#include <functional>

namespace {

constexpr int Side = 24;
const QColor Ink(32, 32, 36);
const QColor Rim(255, 255, 255);

struct Cursor {
    QString name;
    QPoint hotSpot;
    bool crLf;  // the pen's hot-spot file ends with a line break, as older files did
    std::function<void(QPainter&)> draw;
};

// Fills the path with ink over a rim of `rim` logical pixels.
void inked(QPainter& painter, const QPainterPath& path, qreal rim = 1.5, const QColor& fill = Ink)
{
    painter.setPen(QPen(Rim, 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Rim);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);
}

void drawCross(QPainter& painter)
{
    // Four arms with a gap at the centre and a centre dot: the picked pixel stays visible.
    const QPointF c(12.5, 12.5);
    QPainterPath arms;
    const qreal gap = 3, reach = 10.5, half = 0.75;
    for (int i = 0; i < 4; ++i) {
        QTransform turn;
        turn.translate(c.x(), c.y()).rotate(90 * i);
        arms.addPolygon(turn.map(QPolygonF(QRectF(gap, -half, reach - gap, 2 * half))));
        arms.closeSubpath();
    }
    inked(painter, arms);
    QPainterPath dot;
    dot.addEllipse(c, 1.1, 1.1);
    inked(painter, dot, 1.0);
}

void drawPen(QPainter& painter)
{
    // A pencil lying from the lower-left tip up to the upper right.
    QTransform along;
    along.translate(0.5, 23.5).rotate(-45);
    QPainterPath body;
    body.moveTo(0, 0);  // the tip, on the hot spot
    body.lineTo(6, -3);
    body.lineTo(26, -3);
    body.lineTo(29, 0);
    body.lineTo(26, 3);
    body.lineTo(6, 3);
    body.closeSubpath();
    inked(painter, along.map(body), 1.5);

    // Light bands: where the wood is sharpened and where the cap begins.
    painter.setPen(QPen(Rim, 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(along.map(QLineF(6, -3, 6, 3)));
    painter.drawLine(along.map(QLineF(22, -3, 22, 3)));
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(2.4, -1.2);
    lead.lineTo(2.4, 1.2);
    lead.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rim);
    painter.drawPath(along.map(lead));
}

void drawEraser(QPainter& painter)
{
    // A tilted eraser block resting on its lower front corner, which is the hot spot.
    QTransform tilt;
    tilt.translate(8.5, 23.2).rotate(-35);
    const QRectF block(0, -8, 17, 8);
    QPainterPath whole;
    whole.addRoundedRect(block, 1.5, 1.5);
    inked(painter, tilt.map(whole), 1.5);
    // The rubbing end is lighter, like a worn sleeve.
    QPainterPath end;
    end.addRoundedRect(QRectF(0, -8, 6, 8), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(205, 205, 210));
    painter.drawPath(tilt.map(end));
    painter.setPen(QPen(Ink, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tilt.map(whole));
    // Crumbs under the edge make the rubbing direction clear.
    QPainterPath crumbs;
    crumbs.addEllipse(QPointF(13.5, 21.5), 0.9, 0.9);
    crumbs.addEllipse(QPointF(16.5, 22.3), 0.8, 0.8);
    inked(painter, crumbs, 0.6);
}

void drawSelect(QPainter& painter)
{
    // The arrow with its tip on (0, 0) and a dashed selection frame at its foot.
    QPainterPath frame;
    frame.addRect(QRectF(12.5, 14.5, 9, 7));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Rim, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(frame);
    QPen dashes(Ink, 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setDashPattern({2, 1.5});
    painter.setPen(dashes);
    painter.drawPath(frame);

    QPainterPath arrow;
    arrow.moveTo(0.5, 0.5);
    arrow.lineTo(0.5, 16);
    arrow.lineTo(4.3, 12.4);
    arrow.lineTo(7, 18.6);
    arrow.lineTo(9.4, 17.6);
    arrow.lineTo(6.8, 11.5);
    arrow.lineTo(12, 11.5);
    arrow.closeSubpath();
    // The tip must reach the corner pixel, so the rim is kept inside the picture.
    painter.save();
    painter.setClipRect(QRectF(0, 0, Side, Side));
    inked(painter, arrow, 1.2);
    painter.restore();
}

QImage render(const Cursor& cursor, int scale)
{
    QImage image(Side * scale, Side * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    cursor.draw(painter);
    return image;
}

bool writeHotSpot(const QString& path, const Cursor& cursor)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QByteArray text = QByteArray::number(cursor.hotSpot.x()) + ',' + QByteArray::number(cursor.hotSpot.y());
    if (cursor.crLf)
        text += "\r\n";
    return file.write(text) == text.size();
}

// One row per cursor: the 1x and 2x pictures enlarged four times on a light and on a dark
// ground, with the hot spot marked in red.
QImage contactSheet(const QList<Cursor>& cursors)
{
    const int zoom = 4, cell = Side * 2 * zoom + 16;
    QImage sheet(cell * 4, cell * cursors.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    for (int row = 0; row < cursors.size(); ++row) {
        for (int column = 0; column < 4; ++column) {
            const int scale = column % 2 == 0 ? 1 : 2;
            const QColor ground = column < 2 ? QColor(245, 243, 235) : QColor(40, 60, 50);
            const QRect box(column * cell + 8, row * cell + 8, Side * 2 * zoom, Side * 2 * zoom);
            painter.fillRect(box, ground);
            const QImage picture = render(cursors[row], scale);
            const int shown = Side * scale * zoom;
            const QRect target(box.topLeft() + QPoint((box.width() - shown) / 2, (box.height() - shown) / 2),
                QSize(shown, shown));
            painter.drawImage(target, picture);
            const qreal pixel = zoom * scale;
            const QPointF hot = target.topLeft()
                + QPointF((cursors[row].hotSpot.x() * scale + 0.5 * scale) * zoom,
                    (cursors[row].hotSpot.y() * scale + 0.5 * scale) * zoom);
            painter.setPen(QPen(Qt::red, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(hot, pixel, pixel);
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [contact sheet.png]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QList<Cursor> cursors = {
        {QStringLiteral("cross"), {12, 12}, false, drawCross},
        {QStringLiteral("pen"), {0, 23}, true, drawPen},
        {QStringLiteral("eraser"), {8, 23}, false, drawEraser},
        {QStringLiteral("select"), {0, 0}, false, drawSelect},
    };
    for (const Cursor& cursor : cursors) {
        const QString base = folder + QLatin1Char('/') + cursor.name;
        if (!render(cursor, 1).save(base + QStringLiteral(".png")) || !render(cursor, 2).save(base + QStringLiteral("@2x.png"))
            || !writeHotSpot(base + QStringLiteral(".png.hotspot"), cursor)) {
            std::fprintf(stderr, "cannot write the pictures of %s\n", qPrintable(cursor.name));
            return 1;
        }
    }
    if (argc > 2 && !contactSheet(cursors).save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
