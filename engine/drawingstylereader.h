#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

class AppSettings;
class QSettings;

// The drawing style as the settings hold it at the moment it is asked for: pen, colour and fill
// of a tool's settings group, the eraser, and the font, colour and opacity of new text. Nothing
// is cached, so a changed option counts from the next question on. Without a settings store
// every answer is the default one.
class DrawingStyleReader
{
public:
    static constexpr double OpacityFactor = 2.55;  // alpha per percent of opacity

    explicit DrawingStyleReader(AppSettings* settings);

    // Round join and cap, the group's size x 5 as width (size 0 counts as 1), the group's colour.
    QPen pen(const QString& group) const;
    // The group's colour with its opacity as alpha; invalid without a colour.
    QColor color(const QString& group) const;
    QBrush solidBrush(const QString& group) const;
    QPen eraserPen() const;
    QFont font() const;
    // No opacity applied.
    QColor textColor() const;
    // A percentage.
    qreal textOpacity() const;

private:
    QSettings* store() const;

    AppSettings* m_settings = nullptr;
};
