/*
 * Checks CountdownRecordDrawer's circle geometry, its painted frames and its timer lifecycle.
 * paintFrame renders one overlay frame over a white image, and onCircle picks sample points inside
 * the ring. The painting test runs at device pixel ratios 1 and 2 and compares frames pixel by
 * pixel for the dimming, the centre cross, the pie and the digit. The start/stop tests watch the
 * redraw signal and the drawer's child QTimer objects.
 */
#include "support/testmain.h"

#include "recording/countdownrecorddrawer.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

using namespace std::chrono_literals;

namespace {
// One frame of the overlay over a white picture of `size` device pixels.
QImage paintFrame(CountdownRecordDrawer& drawer, const QSize& size, int progress, qint64 remaining)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawer.animatedCountdown2(painter, progress, remaining);
    painter.end();
    return image;
}

// Returns a point at `share` of the ring's inner radius (half the box width minus 15), at
// `degrees` counter-clockwise from three o'clock. The sine is subtracted because image y grows
// downward. Example: a 210 px box, share 0.85 and 45° give radius 90, so the point is about 54 px
// right of and 54 px above the centre.
QPoint onCircle(const QRect& box, double share, double degrees)
{
    const double inner = box.width() / 2.0 - 15;
    const double angle = degrees * M_PI / 180;
    return QPoint(int(box.center().x() + share * inner * std::cos(angle)),
                  int(box.center().y() - share * inner * std::sin(angle)));
}
}  // namespace

class TestCountdown : public QObject
{
    Q_OBJECT
private slots:
    void circleFollowsTheView();
    void paintsDimmedViewPieAndDigit_data();
    void paintsDimmedViewPieAndDigit();
    void zeroSecondsShowNothing();
    void stopEndsTheCountdownAtOnce();
};

void TestCountdown::circleFollowsTheView()
{
    // The 420 px square is centred: (1000 − 420) / 2 = 290 and (600 − 420) / 2 = 90.
    QCOMPARE(CountdownRecordDrawer::circleBox(QSizeF(1000, 600)), QRect(290, 90, 420, 420));
    CountdownRecordDrawer drawer;
    drawer.changeView(QSize(1000, 600));
    // A view with zero width leaves the stored size unchanged.
    drawer.changeView(QSize(0, 300));  // ignored
    QCOMPARE(drawer.viewSize(), QSize(1000, 600));
}

void TestCountdown::paintsDimmedViewPieAndDigit_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("device pixel ratio 1") << 1;
    QTest::newRow("device pixel ratio 2") << 2;
}

void TestCountdown::paintsDimmedViewPieAndDigit()
{
    QFETCH(int, ratio);
    const QSize size(500 * ratio, 300 * ratio);
    CountdownRecordDrawer drawer;
    drawer.changeView(size);
    const QRect box = CountdownRecordDrawer::circleBox(size);
    QCOMPARE(box.width(), 210 * ratio);

    // 2999 ms and 999 ms fall in different whole seconds, so only the digit differs between start
    // and lastSecond. Between start and quarter, only the progress differs.
    const QImage start = paintFrame(drawer, size, 0, 2999);
    const QImage quarter = paintFrame(drawer, size, 25, 2999);
    const QImage lastSecond = paintFrame(drawer, size, 0, 999);

    // The picture is darkened, and the cross marks its centre.
    QVERIFY(qAbs(qGray(start.pixel(3, 3)) - 105) <= 3);
    // The pixel at the left edge, half-way down, lies on the cross's horizontal line.
    QVERIFY(qGray(start.pixel(3, size.height() / 2)) < 40);
    QVERIFY(qGray(start.pixel(size.width() / 2, 3)) < 40);
    // A quarter of a second: the pie covers twelve to three o'clock only.
    const QPoint upperRight = onCircle(box, 0.85, 45);
    const QPoint lowerLeft = onCircle(box, 0.85, 225);
    QVERIFY(start.pixel(upperRight) != quarter.pixel(upperRight));
    // At 225° the point lies outside the sector that progress 25 fills, so the two frames match
    // there.
    QCOMPARE(start.pixel(lowerLeft), quarter.pixel(lowerLeft));
    // The digit is white, inside the ring, and changes with the second.
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            white += qGray(start.pixel(x, y)) > 240;
    }
    // At least 1% of the box must be near-white for the digit to count as drawn.
    QVERIFY(white > box.width() * box.height() / 100);
    QVERIFY(start.copy(box) != lastSecond.copy(box));
    // Everything left of the box is identical, so the changing digit stays inside the box.
    QCOMPARE(start.copy(0, 0, box.left() - 1, size.height()), lastSecond.copy(0, 0, box.left() - 1, size.height()));
}

void TestCountdown::zeroSecondsShowNothing()
{
    CountdownRecordDrawer drawer;
    QSignalSpy redraws(&drawer, &CountdownRecordDrawer::redraw);
    drawer.startRecordTimeOut(0s);
    QVERIFY(!drawer.isActive());
    // A zero duration creates no timer child at all.
    QVERIFY(drawer.findChildren<QTimer*>().isEmpty());
    QTest::qWait(60);
    QCOMPARE(redraws.count(), 0);
}

void TestCountdown::stopEndsTheCountdownAtOnce()
{
    CountdownRecordDrawer drawer;
    drawer.changeView(QSize(400, 300));
    drawer.startRecordTimeOut(3s);
    QVERIFY(drawer.isActive());
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawer.draw(painter);
    }
    QVERIFY(qGray(image.pixel(3, 3)) < 200);
    // QTRY waits in case the timer is created after draw; exactly one timer must exist.
    QTRY_VERIFY(drawer.findChildren<QTimer*>().size() == 1);

    QSignalSpy redraws(&drawer, &CountdownRecordDrawer::redraw);
    drawer.stopRecordTimeOut();
    // Stopping emits exactly one redraw, so the view can clear. The wait below shows that no timer
    // fires afterwards.
    QCOMPARE(redraws.count(), 1);
    QVERIFY(!drawer.isActive());
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawer.draw(painter);
    }
    QCOMPARE(image.pixel(3, 3), QColor(Qt::white).rgba());
    QTest::qWait(60);
    QCOMPARE(redraws.count(), 1);
}

LUMORA_TEST_MAIN(TestCountdown)
#include "tst_countdown.moc"
