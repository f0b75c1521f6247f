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
    // The hot spot written in `text` for a picture of `size` logical pixels. Text that does not
    // split into two parts at one comma, or a point outside the picture, gives (0, 0); a part
    // that is not a whole number gives 0 for that coordinate.
    static QPoint parseHotSpot(const QByteArray& text, const QSize& size);
    // Reads and parses `hotSpotFile`; a file that is missing, unreadable or far too large for a
    // hot-spot file gives (0, 0). None of these is an error worth a message.
    static QPoint readHotSpot(const QString& hotSpotFile, const QSize& size);
    // The picture for `ratio`: the @2x file when the ratio is above 1 and it exists, with its
    // device pixel ratio set, else the plain one. Null when neither loads.
    static QPixmap picture(const QString& image, qreal ratio);
    // The cursor made of both; a picture that does not load gives the arrow, with a log line.
    static QCursor load(const QString& image, const QString& hotSpotFile, qreal ratio);
};
