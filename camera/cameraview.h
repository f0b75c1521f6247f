#pragma once

#include <QPointF>
#include <QWidget>

// The pointer input of the widget that shows the composed picture, as the inset camera follows
// it when the user drags or resizes the inset. Positions are in device pixels of the view; id
// is the pointer (0 for the mouse). The widget itself lives in the view library.
class CameraView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
    void mouseMove(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
};
