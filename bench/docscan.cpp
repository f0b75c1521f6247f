// The document scanner on one picture, as the program runs it when a document snapshot begins.
//
//   docscan PICTURE     prints {"corners": [[x, y], ...], "ms": T} or {"corners": null, "ms": T}
//                       on one line; corners in picture pixels, T the scan alone. Exit 0 either
//                       way, non-zero only when the picture cannot be read.
//   docscan             times the scan of a generated 1080p and 2160p page (seven runs each,
//                       median), one JSON line per size.
//
// The picture is converted to 32-bit BGRA first, the form the camera delivers.

#include "snapshots/documentscanner.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Timed {
    std::vector<QPoint> corners;
    double ms = 0;
};

Timed timedScan(const QImage& picture)
{
    QElapsedTimer timer;
    timer.start();
    Timed result;
    result.corners = DocumentScanner().scan(picture);
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    return result;
}

QByteArray cornersJson(const std::vector<QPoint>& corners)
{
    if (corners.empty())
        return "null";
    QByteArray out = "[";
    for (size_t i = 0; i < corners.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += "[" + QByteArray::number(corners[i].x()) + ", " + QByteArray::number(corners[i].y()) + "]";
    }
    return out + "]";
}

// A slightly turned sheet on a darker desk, drawn at the given size.
QImage generatedPage(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(96, 72, 52));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 244, 238));
    QTransform turn;
    turn.translate(size.width() / 2.0, size.height() / 2.0);
    turn.rotate(9);
    const qreal h = size.height() * 0.75;
    painter.drawPolygon(turn.map(QPolygonF(QRectF(-h / 2.8, -h / 2, h / 1.4, h))));
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.size() > 1) {
        QImageReader reader(args.at(1));
        const QImage read = reader.read();
        if (read.isNull()) {
            std::fprintf(stderr, "docscan: cannot read %s: %s\n", qPrintable(args.at(1)),
                qPrintable(reader.errorString()));
            return 1;
        }
        const Timed result = timedScan(read.convertToFormat(QImage::Format_RGB32));
        std::printf("{\"corners\": %s, \"ms\": %.2f}\n", cornersJson(result.corners).constData(), result.ms);
        return 0;
    }

    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        const QImage picture = generatedPage(size);
        std::vector<double> times;
        Timed last;
        for (int run = 0; run < 7; ++run) {
            last = timedScan(picture);
            times.push_back(last.ms);
        }
        std::sort(times.begin(), times.end());
        std::printf("{\"size\": \"%dx%d\", \"corners\": %s, \"ms\": %.2f}\n", size.width(), size.height(),
            cornersJson(last.corners).constData(), times[times.size() / 2]);
    }
    return 0;
}
