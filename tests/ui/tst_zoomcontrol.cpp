/*
 * Checks how ZoomControlWidget maps zoom factors to integer positions on its internal slider,
 * which is set up for 0.5 to 16 with 24 steps per doubling. init creates a fresh widget for each
 * test and cleanup deletes it. Tests reach the slider by its object name and count valueChanged
 * reports with a spy. Data-driven cases cover stepping by wheel notches, snapping of setValue to
 * the nearest step, falling back to 1 for unusable factors, and the slider tooltip.
 */
#include "ui/zoomcontrolwidget.h"

#include "support/testmain.h"

#include <QSignalSpy>
#include <QSlider>

#include <cmath>
#include <limits>

namespace {

// The main toolbar's scale: 0.5 at -24, 1 at 0, 16 at 96; one step is 2^(1/24).
double zoomAt(int position)
{
    // Worked example: position 3 gives 2^(3/24) = 2^0.125 ≈ 1.0905, which is the factor the 1.1
    // case snaps to.
    return std::exp(std::log(2.0) / 24 * position);
}

}  // namespace

class TestZoomControl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setupGivesLogarithmicRange();
    void sliderSteps_data();
    void sliderSteps();
    void setValueSnaps_data();
    void setValueSnaps();
    void unusableValuesMeanNoZoom_data();
    void unusableValuesMeanNoZoom();
    void toolTipShowsOneDecimal();

private:
    // findChild returns nullptr if no child is named zoomSlider, so every test depends on the
    // widget keeping that object name.
    QSlider* slider() const { return m_zoom->findChild<QSlider*>(QStringLiteral("zoomSlider")); }

    // Owned by the test and recreated around every test function, so no state carries over between
    // cases.
    ZoomControlWidget* m_zoom = nullptr;
};

void TestZoomControl::init()
{
    m_zoom = new ZoomControlWidget;
    // The slider range comes from log2(0.5)*24 = -24 and log2(16)*24 = 96.
    m_zoom->setupZoom(0.5, 16, 24);
}

void TestZoomControl::cleanup()
{
    delete m_zoom;
    m_zoom = nullptr;
}

void TestZoomControl::setupGivesLogarithmicRange()
{
    QCOMPARE(slider()->minimum(), -24);
    QCOMPARE(slider()->maximum(), 96);
    QCOMPARE(slider()->value(), 0);
    QCOMPARE(m_zoom->value(), 1.0);
    // A page step of 2 is why one wheel notch moves two positions in sliderSteps.
    QCOMPARE(slider()->pageStep(), 2);
}

void TestZoomControl::sliderSteps_data()
{
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<double>("steps");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("reports");

    QTest::newRow("wheel notch in: two steps") << 0 << 1.0 << 2 << 1;
    QTest::newRow("wheel notch out: two steps") << 0 << -1.0 << -2 << 1;
    QTest::newRow("three notches") << 10 << 3.0 << 16 << 1;
    // A fifth of a notch is 0.4 positions. It is expected to move one whole position rather than
    // round down to nothing.
    QTest::newRow("trackpad fifth of a notch still moves") << 0 << 0.2 << 1 << 1;
    QTest::newRow("negative fifth of a notch") << 0 << -0.2 << -1 << 1;
    QTest::newRow("zero does nothing") << 5 << 0.0 << 5 << 0;
    // 1e-17 is below the 1e-16 threshold used on the anchor check, so neither the slider nor the
    // anchor changes.
    QTest::newRow("within epsilon does nothing") << 5 << 1e-17 << 5 << 0;
    QTest::newRow("not a number does nothing") << 5 << std::numeric_limits<double>::quiet_NaN() << 5 << 0;
    QTest::newRow("at the top, zoom in does nothing") << 96 << 1.0 << 96 << 0;
    QTest::newRow("at the bottom, zoom out does nothing") << -24 << -1.0 << -24 << 0;
    QTest::newRow("one step short of the top stops there") << 95 << 1.0 << 96 << 1;
    QTest::newRow("huge delta stops at the end") << 0 << 1e300 << 96 << 1;
}

void TestZoomControl::sliderSteps()
{
    QFETCH(int, startPosition);
    QFETCH(double, steps);
    QFETCH(int, position);
    QFETCH(int, reports);

    // The start is set with anchor (1,1) so the anchor check can tell whether zoom replaced it.
    m_zoom->setValue(zoomAt(startPosition), QPointF(1, 1));
    QCOMPARE(slider()->value(), startPosition);
    QSignalSpy changed(m_zoom, &ZoomControlWidget::valueChanged);

    m_zoom->zoom(steps, QPointF(7, 9));
    QCOMPARE(slider()->value(), position);
    QCOMPARE(changed.count(), reports);
    QCOMPARE(m_zoom->value(), zoomAt(position));
    // The anchor is taken whenever the request is not a null one.
    QCOMPARE(m_zoom->anchorPoint(), std::fabs(steps) > 1e-16 ? QPointF(7, 9) : QPointF(1, 1));
}

void TestZoomControl::setValueSnaps_data()
{
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("reports");

    // log2(1.1)*24 ≈ 3.3, which rounds to position 3. The test expects two valueChanged reports
    // here.
    QTest::newRow("1.1 snaps to the third step, reported twice") << 0 << 1.1 << zoomAt(3) << 3 << 2;
    // log2(1.01)*24 ≈ 0.34 rounds to the current position 0, so the asked value is kept unsnapped
    // and reported once.
    QTest::newRow("a value on the current step stays as asked") << 0 << 1.01 << 1.01 << 0 << 1;
    QTest::newRow("equal value does nothing") << 0 << 1.0 << 1.0 << 0 << 0;
    QTest::newRow("above 16 from below snaps to the top") << 50 << 20.0 << zoomAt(96) << 96 << 2;
    // Already at position 96, 20 clamps to the same position, so the value stays 20 instead of
    // snapping.
    QTest::newRow("above 16 at the top stays above 16") << 96 << 20.0 << 20.0 << 96 << 1;
    QTest::newRow("below the minimum snaps to 0.5") << 0 << 0.1 << zoomAt(-24) << -24 << 2;
    QTest::newRow("exact step") << 0 << 2.0 << 2.0 << 24 << 1;
}

void TestZoomControl::setValueSnaps()
{
    QFETCH(int, startPosition);
    QFETCH(double, requested);
    QFETCH(double, value);
    QFETCH(int, position);
    QFETCH(int, reports);

    m_zoom->setValue(zoomAt(startPosition));
    QSignalSpy changed(m_zoom, &ZoomControlWidget::valueChanged);

    m_zoom->setValue(requested, QPointF(3, 4));
    // Snapped values come from exp and log, so they are compared fuzzily. On failure the actual
    // value is printed to 17 digits.
    QVERIFY2(qFuzzyCompare(m_zoom->value(), value), qPrintable(QString::number(m_zoom->value(), 'g', 17)));
    QCOMPARE(slider()->value(), position);
    QCOMPARE(changed.count(), reports);
    if (reports > 0)
        QCOMPARE(m_zoom->anchorPoint(), QPointF(3, 4));
}

void TestZoomControl::unusableValuesMeanNoZoom_data()
{
    QTest::addColumn<double>("requested");

    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
}

void TestZoomControl::unusableValuesMeanNoZoom()
{
    QFETCH(double, requested);

    m_zoom->setValue(2.0);
    QSignalSpy changed(m_zoom, &ZoomControlWidget::valueChanged);
    m_zoom->setValue(requested);
    // Zero, negative, NaN and infinite factors all reset the zoom to 1 at slider position 0.
    QCOMPARE(m_zoom->value(), 1.0);
    QCOMPARE(slider()->value(), 0);
    QCOMPARE(changed.count(), 1);

    changed.clear();
    m_zoom->setValue(requested);  // already at 1: nothing to do
    QCOMPARE(changed.count(), 0);
}

void TestZoomControl::toolTipShowsOneDecimal()
{
    m_zoom->setValue(0.5);
    QCOMPARE(slider()->value(), -24);
    QCOMPARE(slider()->toolTip(), QStringLiteral("Zoom: <b>0.5</b>"));
    // 100 notches would be 200 positions, which clamps at 96, so the tooltip shows 16.0 with its
    // trailing decimal.
    m_zoom->zoom(100, QPointF());
    QCOMPARE(slider()->toolTip(), QStringLiteral("Zoom: <b>16.0</b>"));
}

LUMORA_TEST_MAIN(TestZoomControl)
#include "tst_zoomcontrol.moc"
