#pragma once

#include <QPointF>
#include <QRect>
#include <QWidget>

// Stand-in for the view widget that shows the engine's composed picture: paints black and
// forwards nothing yet.
class ViewOut : public QWidget
{
    Q_OBJECT

public:
    explicit ViewOut(QWidget* parent = nullptr);

    // A preview view's size is used without the device pixel ratio.
    bool isPreview() const;
    void setPreview(bool preview);

    // Repaints a rectangle given in logical widget pixels.
    void repaintPartial(const QRect& rect);

signals:
    // Positions in device pixels of the view.
    void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);
    void mouseMove(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int id = 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _preview = false;
};
