/*
 * Draws a full-view countdown overlay before recording: a dimmed view with a centre cross, a pie
 * that sweeps once per second, and the whole seconds left. startRecordTimeOut starts a clock and a
 * 20 ms timer whose ticks emit redraw. The owner calls changeView with the view size and calls
 * draw from its paint. The countdown ends by itself when the time is up, or earlier through
 * stopRecordTimeOut.
 */
#include "recording/countdownrecorddrawer.h"

#include <QFont>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int TickMs = 20;
// Share of the view's shorter side the circle takes, and of the circle the digit's height.
constexpr double CircleShare = 0.7;
constexpr double DigitShare = 0.7;
}  // namespace

CountdownRecordDrawer::CountdownRecordDrawer(QObject* parent)
    : QObject(parent)
    , m_crossPen(Qt::black, 2)
    , m_rimPen(QColor(255, 255, 255, 180), 3)
    , m_piePen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::RoundCap)
    , m_pieGradient(QPointF(0, 0), 90)
{
    m_pieGradient.setColorAt(0, QColor(28, 28, 28, 100));
    m_pieGradient.setColorAt(1, QColor(224, 234, 247, 100));
}

CountdownRecordDrawer::~CountdownRecordDrawer() = default;

void CountdownRecordDrawer::changeView(const QSize& size)
{
    // An empty size is ignored, so the last valid view rect and gradient centre stay in place.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    m_viewRect = QRectF(0, 0, size.width(), size.height());
    m_pieGradient.setCenter(size.width() / 2.0, size.height() / 2.0);
}

void CountdownRecordDrawer::startRecordTimeOut(const std::chrono::seconds& seconds)
{
    // Zero seconds starts nothing. A new start restarts the clock and replaces any running tick
    // timer, so only one timer ticks at a time.
    if (seconds.count() == 0)
        return;
    if (!m_clock)
        m_clock = std::make_unique<QElapsedTimer>();
    m_clock->restart();
    m_totalMs = qint64(seconds.count()) * 1000;
    dropTickTimer();
    m_active = true;
    m_tickTimer = new QTimer(this);
    connect(m_tickTimer, &QTimer::timeout, this, &CountdownRecordDrawer::recTimerCounter);
    m_tickTimer->start(TickMs);
}

void CountdownRecordDrawer::recTimerCounter()
{
    if (m_clock && m_clock->elapsed() < m_totalMs) {
        emit redraw();
        return;
    }
    endCountdown();
}

void CountdownRecordDrawer::stopRecordTimeOut()
{
    endCountdown();
}

void CountdownRecordDrawer::dropTickTimer()
{
    if (!m_tickTimer)
        return;
    // The tick may be what ends the countdown: the timer goes once its signal has returned.
    m_tickTimer->stop();
    m_tickTimer->deleteLater();
    m_tickTimer = nullptr;
}

void CountdownRecordDrawer::endCountdown()
{
    // The clock is reset before redraw is emitted, so a draw run during that signal returns early
    // and the overlay disappears.
    dropTickTimer();
    m_clock.reset();
    emit redraw();
    m_active = false;
}

void CountdownRecordDrawer::draw(QPainter& painter)
{
    if (!m_active || !m_clock)
        return;
    painter.save();
    const qint64 remaining = m_totalMs - m_clock->elapsed();
    // Example: 2350 ms left gives 350 ms within the current second, a progress of 65, and the
    // digit 3.
    const qint64 withinSecond = remaining - (remaining / 1000) * 1000;
    const int progress = int((1000 - withinSecond) / 10);
    animatedCountdown2(painter, progress, remaining);
    painter.restore();
}

QRect CountdownRecordDrawer::circleBox(const QSizeF& view)
{
    // Example: an 800 by 600 view gives a side of 420 placed at (190, 90).
    const int side = int(std::min(view.width(), view.height()) * CircleShare);
    return QRect(int((view.width() - side) / 2), int((view.height() - side) / 2), side, side);
}

void CountdownRecordDrawer::animatedCountdown2(QPainter& painter, int progress, qint64 remaining)
{
    const double w = m_viewRect.width();
    const double h = m_viewRect.height();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect box = circleBox(m_viewRect.size());
    const QRectF circle(box);
    const int side = box.width();

    painter.fillRect(m_viewRect, QColor(0, 0, 0, 150));
    painter.setPen(m_crossPen);
    painter.drawLine(QPoint(0, int(h / 2)), QPoint(int(w), int(h / 2)));
    painter.drawLine(QPoint(int(w / 2), 0), QPoint(int(w / 2), int(h)));

    painter.save();
    painter.setBrush(QBrush(m_pieGradient));
    painter.setPen(m_piePen);
    const double halfPen = m_piePen.widthF() / 2;
    // The pie starts at twelve o'clock (90 degrees, in Qt's sixteenths of a degree), and a
    // negative span sweeps clockwise; a progress of 65 spans 234 degrees.
    painter.drawPie(circle.adjusted(halfPen, halfPen, -halfPen, -halfPen), 90 * 16, -int(progress * 360 / 100) * 16);
    painter.restore();

    const double halfRing = m_ringWidth / 2.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 120), m_ringWidth));
    painter.drawEllipse(circle.adjusted(halfRing, halfRing, -halfRing, -halfRing));
    painter.setPen(m_rimPen);
    painter.drawEllipse(circle);
    painter.drawEllipse(circle.adjusted(m_ringWidth, m_ringWidth, -m_ringWidth, -m_ringWidth));

    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Roboto"));
    // The font size is at least one pixel, because a view that was never given a size yields a
    // side of zero and so a font size of zero.
    font.setPixelSize(std::max(1, int(side * DigitShare)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(circle, Qt::AlignCenter, QString::number(remaining / 1000 + 1));
}
