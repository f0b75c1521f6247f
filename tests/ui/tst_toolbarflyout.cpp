/*
 * Checks the toolbar flyout in two ways: through the static placement functions with fixed
 * rectangles, and as a live flyout anchored to a checkable action on a floating toolbar.
 * computePlacement takes the anchor button's global rect, the toolbar's left x, the flyout size
 * and the work area, and returns a position value and a top-left point. The live tests recompute
 * it from the same inputs and compare the result with where the flyout actually is. The flyout
 * shows only while its action is checked and its toolbar is shown.
 */
#include "support/testmain.h"

#include "view/smarttoolbar.h"
#include "view/toolbarflyout.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

namespace {

using Position = ToolBarFlyout::Position;

// A floating toolbar with three buttons over a main window, and a flyout on its last button.
struct FlyoutHost
{
    QMainWindow window;
    QToolBar* toolbar;
    QAction* first;
    QAction* last;
    ToolBarFlyout* flyout;

    FlyoutHost()
        : toolbar(new QToolBar(&window))
    {
        window.setGeometry(50, 50, 600, 400);
        window.show();
        // Tool and frameless flags make the toolbar its own top-level window, floating over the
        // main window.
        toolbar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        first = toolbar->addAction(QStringLiteral("First"));
        toolbar->addAction(QStringLiteral("Middle"));
        last = toolbar->addAction(QStringLiteral("Last"));
        last->setCheckable(true);
        toolbar->move(100, 100);
        toolbar->show();
        // The flyout is a child of the toolbar, so it is deleted with it, and it opens while
        // `last` is checked.
        flyout = new ToolBarFlyout(last, toolbar);
        flyout->resize(120, 90);
    }
};

}  // namespace

class TestToolBarFlyout : public QObject
{
    Q_OBJECT

private slots:
    void placementBesideTheAnchor_data();
    void placementBesideTheAnchor();
    void workAreaIsTheAnchorsScreen();
    void opensWithItsActionWhileTheToolbarIsShown();
    void followsTheToolbarAndItsOwnSize();
    void paintsAWhitePanelWithAnArrowAtTheAnchor();
};

void TestToolBarFlyout::placementBesideTheAnchor_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<int>("toolbarX");
    QTest::addColumn<QSize>("flyout");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("topLeft");

    // With the 200-pixel flyout the limit is 200 / 2 - 32 = 68. An anchor whose left edge is at
    // most 68 pixels right of the toolbar's left edge aligns with the toolbar; one farther right
    // centres on the anchor, here 400 + 20 - 100 = 320, 4 pixels below it at 144.
    const QSize size(200, 150);
    // Work area (0, 0, 1920, 1040); W/2 - 32 = 68 decides the alignment.
    QTest::newRow("far from the left end, room below")
        << QRect(400, 100, 40, 40) << 300 << size << 0 << QPoint(400 + 20 - 100, 100 + 40 + 4);
    // 368 - 300 = 68 is within the limit, so the flyout aligns with the toolbar: x = 300 - 16 =
    // 284.
    QTest::newRow("near the left end, room below")
        << QRect(368, 100, 40, 40) << 300 << size << 2 << QPoint(300 - 16, 144);
    // 369 - 300 = 69 is past the limit, so it centres again: 369 + 20 - 100 = 289.
    QTest::newRow("one pixel past the left end's reach")
        << QRect(369, 100, 40, 40) << 300 << size << 0 << QPoint(369 + 20 - 100, 144);
    // Below, it would end at 944 + 150 = 1094, past 1040, so it goes above: 900 - 150 - 4 = 746,
    // still centred at 320.
    QTest::newRow("far from the left end, near the bottom")
        << QRect(400, 900, 40, 40) << 300 << size << 3 << QPoint(320, 900 - 150 - 4);
    // 310 - 300 = 10 aligns it with the toolbar at 284, and with no room below it goes above, at y
    // 746.
    QTest::newRow("near the left end, near the bottom")
        << QRect(310, 900, 40, 40) << 300 << size << 5 << QPoint(284, 746);
    // 846 + 40 + 4 + 150 = 1040: the flyout's last row is the work area's last row.
    QTest::newRow("exactly fits below") << QRect(400, 846, 40, 40) << 300 << size << 0 << QPoint(320, 890);
    // 847 + 44 + 150 = 1041 is one row too many, so it goes above: 847 - 150 - 4 = 693.
    QTest::newRow("one pixel short below") << QRect(400, 847, 40, 40) << 300 << size << 3 << QPoint(320, 693);
}

void TestToolBarFlyout::placementBesideTheAnchor()
{
    QFETCH(QRect, anchor);
    QFETCH(int, toolbarX);
    QFETCH(QSize, flyout);
    QFETCH(int, position);
    QFETCH(QPoint, topLeft);
    const QRect workArea(0, 0, 1920, 1040);
    const ToolBarFlyout::Placement placement = ToolBarFlyout::computePlacement(anchor, toolbarX, flyout, workArea);
    QCOMPARE(int(placement.position), position);
    QCOMPARE(placement.topLeft, topLeft);
    const QRect placed(placement.topLeft, flyout);
    // QRect::bottom is inclusive, so a flyout ending on row 1039 of the 1040-row area passes.
    QVERIFY2(placed.bottom() <= workArea.bottom(), "the flyout never runs off the bottom of the screen");
    QVERIFY2(!placed.intersects(anchor), "the flyout never covers its button");
}

void TestToolBarFlyout::workAreaIsTheAnchorsScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // A point outside every screen falls back to the primary screen's available area.
    QCOMPARE(ToolBarFlyout::workAreaFor(available.center()), available);
    QCOMPARE(ToolBarFlyout::workAreaFor(screen->virtualGeometry().bottomRight() + QPoint(500, 500)), available);
}

void TestToolBarFlyout::opensWithItsActionWhileTheToolbarIsShown()
{
    FlyoutHost host;
    QVERIFY(!host.flyout->isVisible());

    // Checking the action while the toolbar is hidden does not open the flyout; showing the
    // toolbar does.
    host.toolbar->hide();
    host.last->setChecked(true);
    QVERIFY2(!host.flyout->isVisible(), "no flyout over a hidden toolbar");
    host.toolbar->show();
    QVERIFY(host.flyout->isVisible());
    // It opens as its own translucent window that does not take activation.
    QVERIFY(host.flyout->isWindow());
    QVERIFY(host.flyout->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(host.flyout->testAttribute(Qt::WA_ShowWithoutActivating));

    // While its action is checked, it hides and shows with the toolbar.
    host.toolbar->hide();
    QVERIFY(!host.flyout->isVisible());
    host.toolbar->show();
    QVERIFY(host.flyout->isVisible());

    host.last->setChecked(false);
    QVERIFY(!host.flyout->isVisible());
}

void TestToolBarFlyout::followsTheToolbarAndItsOwnSize()
{
    FlyoutHost host;
    host.last->setChecked(true);
    QVERIFY(host.flyout->isVisible());
    QWidget* button = host.toolbar->widgetForAction(host.last);
    // Uses the same inputs as the flyout itself: the button's global rect, the toolbar's x, the
    // current flyout size and the work area at the button.
    auto expectedTopLeft = [&] {
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        return ToolBarFlyout::computePlacement(anchor, host.toolbar->x(), host.flyout->size(),
            ToolBarFlyout::workAreaFor(anchor.topLeft())).topLeft;
    };
    QCOMPARE(host.flyout->pos(), expectedTopLeft());

    host.toolbar->move(180, 140);
    // QTRY, since the flyout may follow the move only after queued events are handled.
    QTRY_COMPARE(host.flyout->pos(), expectedTopLeft());

    host.flyout->resize(300, 200);
    // A new size is a new input to the placement, so the flyout places itself again.
    QTRY_COMPARE(host.flyout->pos(), expectedTopLeft());

    // Closed, it stays where it was while the toolbar moves.
    host.last->setChecked(false);
    const QPoint closedAt = host.flyout->pos();
    host.toolbar->move(220, 160);
    // Lets pending events run, so a late move of the closed flyout would show up here.
    QTest::qWait(0);
    QCOMPARE(host.flyout->pos(), closedAt);
    // Opened again, it is placed before it shows.
    host.last->setChecked(true);
    // A plain QCOMPARE without retrying: the flyout is placed before it becomes visible.
    QCOMPARE(host.flyout->pos(), expectedTopLeft());
}

void TestToolBarFlyout::paintsAWhitePanelWithAnArrowAtTheAnchor()
{
    FlyoutHost host;
    host.toolbar->move(100, 100);
    host.last->setChecked(true);
    QVERIFY(host.flyout->isVisible());
    // Filled with transparency first, so pixels the flyout leaves unpainted read alpha 0.
    QImage image(host.flyout->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    host.flyout->render(&image);

    const ToolBarFlyout::Placement placement = host.flyout->placement();
    QCOMPARE(int(placement.position), int(ToolBarFlyout::BelowCentred));
    // The body is white at the centre; the corner pixel (2, 2) lies outside it.
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::white));
    QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    // The arrow stands on the top edge at the centre, between the body and the anchor.
    QCOMPARE(image.pixelColor(image.width() / 2, ToolBarFlyout::Margin - 3), QColor(Qt::white));
    // 30 pixels to the side at the same height is transparent, so the arrow is narrow there.
    QCOMPARE(image.pixelColor(image.width() / 2 + 30, ToolBarFlyout::Margin - 3).alpha(), 0);
}

LUMORA_TEST_MAIN(TestToolBarFlyout)
#include "tst_toolbarflyout.moc"
