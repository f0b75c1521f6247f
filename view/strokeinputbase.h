#pragma once

#include <QObject>
#include <QPointF>
#include <QVector>

class QWidget;

// Where a pen or ink device could hand whole strokes to the view, bypassing mouse events.
// Linux has no such device here: this base never emits, claims no point and ignores being
// switched on, so all drawing arrives as mouse events.
class StrokeInputBase : public QObject
{
    Q_OBJECT

public:
    // widget is the view the source would serve; the base does not use it.
    explicit StrokeInputBase(QWidget* widget);

    // A new source for widget, without a parent: the caller owns it.
    static StrokeInputBase* getStrokeInputInstance(QWidget* widget);

    // Whether the source itself takes a press at point (device pixels of the view).
    virtual bool handlesPoint(const QPointF& point);
    virtual void setActive(const bool& on);

signals:
    void beginStroke(const long& penId, const QPointF& pt);
    void continueStroke(const long& penId, const QVector<QPointF>& points);
    void endStroke(const long& penId, const QPointF& lastPoint);
};
