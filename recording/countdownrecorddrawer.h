#pragma once

#include <QBrush>
#include <QElapsedTimer>
#include <QObject>
#include <QPen>
#include <QRectF>
#include <QSize>

#include <chrono>
#include <memory>

class QPainter;
class QTimer;

// The countdown before a recording, painted over the live view: the picture darkened, a cross
// through its centre, and in a ring the remaining seconds as a digit while a pie sweeps once
// around each second. Coordinates are device pixels of the view. Main thread only.
class CountdownRecordDrawer : public QObject
{
    Q_OBJECT
public:
    explicit CountdownRecordDrawer(QObject* parent = nullptr);
    ~CountdownRecordDrawer() override;

    // A size that is not positive both ways is ignored.
    void changeView(const QSize& size);
    QSize viewSize() const { return m_viewRect.size().toSize(); }
    bool isActive() const { return m_active; }
    // Paints the overlay while a countdown runs.
    void draw(QPainter& painter);
    // One frame of the overlay: `progress` 0 to 100 through the current second, `remaining`
    // milliseconds left.
    void animatedCountdown2(QPainter& painter, int progress, qint64 remaining);
    // The circle's box in a view of `view` device pixels.
    static QRect circleBox(const QSizeF& view);

public slots:
    // 0 does nothing; a second start restarts with the new length.
    void startRecordTimeOut(const std::chrono::seconds& seconds);
    void stopRecordTimeOut();
    void recTimerCounter();

signals:
    void redraw();

private:
    void endCountdown();
    void dropTickTimer();

    bool m_active = false;
    QRectF m_viewRect;
    qint64 m_totalMs = 0;
    QTimer* m_tickTimer = nullptr;  // Qt child while a countdown runs
    std::unique_ptr<QElapsedTimer> m_clock;
    QPen m_crossPen;
    QPen m_rimPen;
    QPen m_piePen;
    QConicalGradient m_pieGradient;
    int m_ringWidth = 15;
};
