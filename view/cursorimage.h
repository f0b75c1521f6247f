#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

// Loads a cursor picture with its hot-spot file ("x,y" in logical pixels from the top-left,
// named after the picture plus ".hotspot"). A picture "name.png" may have a sharper
// "name@2x.png" beside it, taken on screens with a device pixel ratio above 1.
class CursorImage
{
public:
    // The hot spot written in `text` for a picture of `size` logical pixels. Text that is
    // empty, not two integers separated by one comma, or a point outside the picture gives
    // the picture's centre, with the reason in `problem`.
    static QPoint parseHotSpot(const QByteArray& text, const QSize& size, QString* problem = nullptr);
    // Reads and parses `hotSpotFile`; a file that is missing or unreadable gives the centre.
    // Every fallback is logged with the file name.
    static QPoint readHotSpot(const QString& hotSpotFile, const QSize& size);
    // The picture for `ratio`: the @2x file when the ratio is above 1 and it exists, with its
    // device pixel ratio set, else the plain one. Null when neither loads.
    static QPixmap picture(const QString& image, qreal ratio);
    // The cursor made of both; a picture that does not load gives the arrow, with a log line.
    static QCursor load(const QString& image, const QString& hotSpotFile, qreal ratio);
};
