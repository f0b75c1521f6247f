/*
 * Tests the floating tool toolbars. Their visibility combines the display action, collapsing into
 * an expander, the presenter tool and a minimised window. They can be dragged by their free
 * surface, which pushes an override cursor. Pure functions, relocatedPosition and fittedPosition,
 * compute their places. Their state is saved in settings groups named after the class and object
 * name and comes back in a new main window. Some tests use the small ToolbarHost; others build a
 * full MainWindow from the shared UI services and remove the settings groups they write, before or
 * after, so later tests start clean. Mouse input goes straight to widgets through sendEvent.
 */
#include "support/applicationfixture.h"

#include "app/corvantaapplication.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/eraseroptionsflyout.h"
#include "ui/highlighteroptionsflyout.h"
#include "ui/laseroptionsflyout.h"
#include "ui/expandwidget.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/presentertoolstoolbar.h"
#include "ui/toolbarstate.h"
#include "ui/toolbarwidgetbase.h"
#include "ui/toolstoolbar.h"
#include "view/presentercontrol.h"
#include "view/smarttoolbar.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProxyStyle>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

using testsupport::appSettings;

namespace {

// A main window with a collapsed-toolbars panel and one floating tool toolbar.
struct ToolbarHost
{
    QMainWindow window;
    QWidget* panel;
    ExpandWidget* expander;
    QAction* display;
    // Built in the constructor as an AnnotationToolsToolBar; the window is its parent.
    ToolsToolbar* toolbar = nullptr;
    // It gets its parent only when addWidget puts it into the toolbar.
    QWidget* surface = new QWidget;  // free surface: takes no mouse event itself

    // Presenter-tool tests pass a PresenterControl; the default leaves the toolbar without one.
    explicit ToolbarHost(PresenterControl* presenter = nullptr)
        : panel(new QWidget(&window))
        , expander(new ExpandWidget(panel))
        , display(new QAction(&window))
    {
        // The expander sits in the panel's layout, so it has room when the collapsed toolbar hands
        // over to it.
        window.setCentralWidget(panel);
        (new QVBoxLayout(panel))->addWidget(expander);
        display->setCheckable(true);
        window.setGeometry(100, 80, 500, 400);
        window.show();
        // With this object name the toolbar's settings group is
        // AnnotationToolsToolBar_annotationToolsToolBar, the group that
        // stateWithoutKeysKeepsWhatTheToolbarHas writes and loads.
        toolbar = new AnnotationToolsToolBar(display, expander, &window);
        toolbar->setObjectName(QStringLiteral("annotationToolsToolBar"));
        toolbar->addAction(QStringLiteral("Pen"));
        // The fixed-size empty widget gives freeSpot a place that no button covers.
        surface->setFixedSize(60, 24);
        toolbar->addWidget(surface);
        toolbar->setPresenterControl(presenter);
        // Checked last, once the toolbar is complete, which shows it.
        display->setChecked(true);
    }

    // A point on the toolbar's surface that no button covers.
    QPoint freeSpot() const { return surface->mapTo(toolbar, surface->rect().center()); }
};

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons held)
{
    // sendEvent delivers at once, so the toolbar's state can be checked right after each call.
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts how often the widgets it serves are polished.
class PolishCounter : public QProxyStyle
{
public:
    int polished = 0;
    using QProxyStyle::polish;
    // Counts, then forwards, so the button is still styled as usual.
    void polish(QWidget* widget) override
    {
        ++polished;
        QProxyStyle::polish(widget);
    }
};

}  // namespace

class TestToolsToolbar : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase() { testsupport::prepareApplication(); }
    void visibilityCombinesEveryReasonToHide_data();
    void visibilityCombinesEveryReasonToHide();
    void doubleClickCollapsesAndExpanderBringsItBack();
    void surfaceDragMovesTheToolbar();
    void dragAlwaysGivesBackTheOverrideCursor_data();
    void dragAlwaysGivesBackTheOverrideCursor();
    void newScreenPositionStaysInsideTheDesktop_data();
    void newScreenPositionStaysInsideTheDesktop();
    void toolbarsWithoutPlaceStackUnderTheWindow();
    void stateIsSavedAndRestoredAcrossRestart();
    void positionOffEveryScreenIsBroughtBack();
    void storedPlaceIsFittedToTheScreen_data();
    void storedPlaceIsFittedToTheScreen();
    void placesFromALargerScreenComeBackOnItUnchanged();
    void placesOnTheScreenComeBackUnmoved();
    void flyoutOpensBesideItsButtonWhenTheWindowSystemReportsAnOldPlace_data();
    void flyoutOpensBesideItsButtonWhenTheWindowSystemReportsAnOldPlace();
    void dockedToolbarComesBackDocked();
    void stateWithoutKeysKeepsWhatTheToolbarHas();
    void actionButtonsCarryTheirActionsName();
    void refusedCloseKeepsTheToolbarOpen();
    void pressOnTheHandleLeavesTheSurfaceDragAlone();
    void minimisedMaximisedWindowHidesTheToolbar();
    void dockedToolbarStaysUnderSpotlightAndMagnifier_data();
    void dockedToolbarStaysUnderSpotlightAndMagnifier();
    void barsGiveTheActivationBack_data();
    void barsGiveTheActivationBack();
};

void TestToolsToolbar::visibilityCombinesEveryReasonToHide_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<int>("presenterTool");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("toolbarShown");
    QTest::addColumn<bool>("expanderShown");

    // In this table the toolbar shows only with the action checked, not collapsed, no spotlight or
    // magnifier, and the window not minimised; the laser tool keeps it shown.
    QTest::newRow("wanted") << true << false << 0 << false << true << false;
    QTest::newRow("action unchecked") << false << false << 0 << false << false << false;
    // The expander stands in for a collapsed toolbar only while the action is checked. Minimising
    // does not change that, since it is checked relative to the window.
    QTest::newRow("collapsed") << true << true << 0 << false << false << true;
    QTest::newRow("collapsed, then unchecked") << false << true << 0 << false << false << false;
    QTest::newRow("spotlight") << true << false << 1 << false << false << false;
    QTest::newRow("magnifier") << true << false << 2 << false << false << false;
    QTest::newRow("laser") << true << false << 4 << false << true << false;
    QTest::newRow("window minimised") << true << false << 0 << true << false << false;
    QTest::newRow("minimised and collapsed") << true << true << 0 << true << false << true;
}

void TestToolsToolbar::visibilityCombinesEveryReasonToHide()
{
    QFETCH(bool, checked);
    QFETCH(bool, collapsed);
    QFETCH(int, presenterTool);
    QFETCH(bool, minimised);
    QFETCH(bool, toolbarShown);
    QFETCH(bool, expanderShown);

    PresenterControl presenter(nullptr, nullptr, nullptr, nullptr);
    ToolbarHost host(&presenter);
    QVERIFY(host.toolbar->isVisible());
    // The causes are applied in this order: collapse, presenter tool, action, minimising.
    host.toolbar->setCollapsed(collapsed);
    presenter.setPresenterTool(presenterTool);
    host.display->setChecked(checked);
    if (minimised)
        host.window.setWindowState(Qt::WindowMinimized);
    QCOMPARE(host.toolbar->isVisible(), toolbarShown);
    QCOMPARE(host.expander->isVisibleTo(&host.window), expanderShown);

    // Every reason gone, the toolbar comes back.
    host.window.setWindowState(Qt::WindowNoState);
    presenter.setPresenterTool(PresenterControl::PresenterTool::None);
    // expand clears the collapse, which hides the expander again.
    host.toolbar->expand();
    host.display->setChecked(true);
    QVERIFY(host.toolbar->isVisible());
    QVERIFY(!host.expander->isVisibleTo(&host.window));
}

void TestToolsToolbar::doubleClickCollapsesAndExpanderBringsItBack()
{
    ToolbarHost host;
    // The expander shows the toolbar's window title; emptying the title below empties it too.
    QCOMPARE(host.expander->shownTitle(), QStringLiteral("A"));
    // A double click on the free surface collapses the toolbar into the expander.
    QTest::mouseDClick(host.toolbar, Qt::LeftButton, Qt::NoModifier, host.freeSpot());
    QVERIFY(host.toolbar->isCollapsed());
    QVERIFY(!host.toolbar->isVisible());
    QVERIFY(host.expander->isVisible());
    // The expand button shows its arrow, not an empty square.
    QVERIFY(!host.expander->expandButton()->icon().pixmap(13).isNull());

    // Clicking the expand button brings the toolbar back and hides the expander.
    QTest::mouseClick(host.expander->expandButton(), Qt::LeftButton);
    QVERIFY(host.toolbar->isVisible());
    QVERIFY(!host.expander->isVisible());

    host.toolbar->collapse();
    // A right-button press on the expander itself also expands the toolbar.
    QTest::mousePress(host.expander, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(host.toolbar->isVisible());

    host.toolbar->setWindowTitle(QString());
    QCOMPARE(host.expander->shownTitle(), QString());
}

void TestToolsToolbar::surfaceDragMovesTheToolbar()
{
    ToolbarHost host;
    QTRY_VERIFY(host.toolbar->isVisible());
    const QPoint start = host.toolbar->pos();
    const QPoint press = host.freeSpot();
    // A move counts as a drag only when it goes past this distance.
    const int threshold = QApplication::startDragDistance();

    sendMouse(host.toolbar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // A move of exactly the threshold does not start the drag: nothing moves and no cursor is
    // pushed.
    sendMouse(host.toolbar, QEvent::MouseMove, press + QPoint(threshold, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(host.toolbar->pos(), start);
    QVERIFY(!QApplication::overrideCursor());

    // One more pixel starts it, and the toolbar then moves by the whole offset from the press, not
    // only by the excess.
    sendMouse(host.toolbar, QEvent::MouseMove, press + QPoint(threshold, 1), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(host.toolbar->pos(), start + QPoint(threshold, 1));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);

    // The release ends the drag, pops the cursor and stores the new place as the floating
    // position.
    sendMouse(host.toolbar, QEvent::MouseButtonRelease, press + QPoint(threshold, 1), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!host.toolbar->isSurfaceDragging());
    QCOMPARE(host.toolbar->toolBarState()->floatingPosition(), start + QPoint(threshold, 1));
}

void TestToolsToolbar::dragAlwaysGivesBackTheOverrideCursor_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("left release") << "left release";
    QTest::newRow("right release") << "right release";
    QTest::newRow("release over another widget") << "release elsewhere";
    QTest::newRow("toolbar hidden") << "hide";
    QTest::newRow("mouse grab lost") << "ungrab";
    QTest::newRow("move after a lost release") << "move without button";
}

void TestToolsToolbar::dragAlwaysGivesBackTheOverrideCursor()
{
    QFETCH(QString, ending);
    ToolbarHost host;
    QTRY_VERIFY(host.toolbar->isVisible());
    // Somebody else's override cursor lies below ours: it must stay after the drag.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QPoint press = host.freeSpot();
    sendMouse(host.toolbar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // 20 + 20 = 40 pixels of movement, past the drag distance.
    sendMouse(host.toolbar, QEvent::MouseMove, press + QPoint(20, 20), Qt::NoButton, Qt::LeftButton);
    QVERIFY(host.toolbar->isSurfaceDragging());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);

    // Each row ends the drag in another way.
    if (ending == "left release") {
        sendMouse(host.toolbar, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    } else if (ending == "right release") {
        // A right-button release while the left button is still held also ends it.
        sendMouse(host.toolbar, QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::LeftButton);
    } else if (ending == "release elsewhere") {
        // The release reaches the panel, not the toolbar.
        sendMouse(host.panel, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    } else if (ending == "hide") {
        // Unchecking the display action hides the toolbar in the middle of the drag.
        host.display->setChecked(false);
    } else if (ending == "ungrab") {
        QEvent ungrab(QEvent::UngrabMouse);
        QApplication::sendEvent(host.toolbar, &ungrab);
    } else {
        // A move with no button held, as when the release was lost.
        sendMouse(host.toolbar, QEvent::MouseMove, press + QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    }
    QVERIFY(!host.toolbar->isSurfaceDragging());
    // Whatever the ending, only the toolbar's own cursor is popped, and the wait cursor is on top
    // again.
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Popping it empties the stack, so the drag pushed exactly one cursor.
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());

    // A later release pops nothing more.
    sendMouse(host.toolbar, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!QApplication::overrideCursor());
}

void TestToolsToolbar::newScreenPositionStaysInsideTheDesktop_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QRect>("from");
    QTest::addColumn<QRect>("to");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("expected");

    // Two 1920x1080 screens side by side, the left one at negative x.
    const QRect left(-1920, 0, 1920, 1080);
    const QRect right(0, 0, 1920, 1080);
    const QRect both(-1920, 0, 3840, 1080);
    // The point keeps its offset within the screen: -960 - (-1920) = 960 from the left edge, so 0
    // + 960 on the right screen.
    QTest::newRow("same relative place") << QPoint(-960, 540) << left << right << both << QPoint(960, 540);
    // An offset of 1820 on the right screen would end at 2020, so the rect is pulled back to 1920
    // - 200 = 1720.
    QTest::newRow("right edge of a desktop starting left of zero")
        << QPoint(-100, 100) << left << right << both << QPoint(1920 - 200, 100);
    // 10 pixels into the right screen becomes -1920 + 10 on the left one.
    QTest::newRow("back to the screen left of zero") << QPoint(10, 10) << right << left << both << QPoint(-1910, 10);
    const QRect top(0, -1080, 1920, 1080);
    const QRect stacked(0, -1080, 1920, 2160);
    // An offset of 1070 from the top screen's top gives y 1070 on the lower screen, where the rect
    // would end at 1130; it is pulled up to 1080 - 60 = 1020.
    QTest::newRow("bottom edge of a desktop starting above zero")
        << QPoint(100, -10) << top << right << stacked << QPoint(100, 1080 - 60);
    const QRect offset(500, 300, 1280, 1024);
    // Screens of different size scale the offset: 400 / 800 * 1280 = 640 and 200 / 600 * 1024 =
    // 341, each added to the origin (500, 300).
    QTest::newRow("desktop with an origin right of zero")
        << QPoint(400, 200) << QRect(0, 0, 800, 600) << offset << QRect(500, 300, 1280, 1024) << QPoint(1140, 641);
    // The clamp is to the desktop, not to the target screen: x -50 stays because the desktop
    // reaches -1920, and y is raised to 0.
    QTest::newRow("left and above the desktop") << QPoint(-50, -50) << right << right << both << QPoint(-50, 0);
}

void TestToolsToolbar::newScreenPositionStaysInsideTheDesktop()
{
    QFETCH(QPoint, position);
    QFETCH(QRect, from);
    QFETCH(QRect, to);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, expected);
    const QSize size(200, 60);
    const QPoint result = ToolsToolbar::relocatedPosition(position, size, from, to, desktop);
    QCOMPARE(result, expected);
    // In every row the whole toolbar lies inside the desktop.
    QVERIFY(desktop.contains(QRect(result, size)));
}

void TestToolsToolbar::toolbarsWithoutPlaceStackUnderTheWindow()
{
    ToolbarHost host;
    // A second toolbar with its own action and expander, named after its settings group.
    auto* second = new PresenterToolsToolBar(new QAction(&host.window), new ExpandWidget(host.panel), &host.window);
    second->setObjectName(QStringLiteral("presenterToolsToolBar"));
    second->displayAction()->setCheckable(true);
    second->displayAction()->setChecked(true);
    QTRY_VERIFY(second->isVisible());

    const QPoint corner = host.window.mapToGlobal(QPoint(0, 0));
    // With no stored place, the first toolbar goes 20 pixels in from the window's top-left corner.
    QCOMPARE(host.toolbar->pos(), corner + QPoint(20, 20));
    // The next one goes below it, with a 10-pixel gap.
    QCOMPARE(second->pos(), corner + QPoint(20, 20 + host.toolbar->height() + 10));
    // Once placed, the second toolbar's position counts as known.
    QVERIFY(second->toolBarState()->isPositionKnown());
}

void TestToolsToolbar::stateIsSavedAndRestoredAcrossRestart()
{
    const QString annotationGroup = QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar");
    const QString presenterGroup = QStringLiteral("PresenterToolsToolBar_presenterToolsToolBar");
    // Cleared first, so places left by other tests do not count.
    appSettings()->remove(annotationGroup);
    appSettings()->remove(presenterGroup);
    const QPoint placed(150, 130);
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.annotateToolBarSetVisible(true);
        window.presenterToolBarSetVisible(false);
        QTRY_VERIFY(window.annotationToolBar()->isVisible());
        window.annotationToolBar()->move(placed);
        // The stored floating position follows the move only once its events are handled, hence
        // QTRY.
        QTRY_COMPARE(window.annotationToolBar()->toolBarState()->floatingPosition(), placed);
        // Closing the window writes the toolbars' state, which is read back below.
        QVERIFY(window.close());
    }
    // Keys are the group name, a slash, and floatingPosition or visible.
    QCOMPARE(appSettings()->value(annotationGroup + "/floatingPosition").toPoint(), placed);
    QCOMPARE(appSettings()->value(annotationGroup + "/visible").toBool(), true);
    QCOMPARE(appSettings()->value(presenterGroup + "/visible").toBool(), false);
    QVERIFY2(!appSettings()->contains(presenterGroup + "/floatingPosition"), "a toolbar never shown has no place");

    MainWindow restarted(testsupport::uiServices());
    restarted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restarted));
    QTRY_VERIFY(restarted.annotationToolBar()->isVisible());
    // The restored toolbar is exactly at the stored place, with the flags of a floating window.
    QCOMPARE(restarted.annotationToolBar()->pos(), placed);
    QCOMPARE(restarted.annotationToolBar()->windowFlags(), WidgetHelper::floatingWindowFlags());
    QVERIFY(!restarted.presenterToolBar()->isVisible());
    restarted.annotateToolBarSetVisible(false);
}

void TestToolsToolbar::positionOffEveryScreenIsBroughtBack()
{
    const QString group = QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar");
    // A place far off any screen.
    appSettings()->setValue(group + "/floatingPosition", QPoint(-5000, 4000));
    appSettings()->setValue(group + "/visible", true);

    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ToolsToolbar* toolbar = window.annotationToolBar();
    QTRY_VERIFY(toolbar->isVisible());
    const QRect available = window.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(toolbar->frameGeometry()), "the toolbar lies on the window's screen");
    // Bringing the toolbar back only moves it; the stored place is left as it was.
    QCOMPARE(toolbar->toolBarState()->floatingPosition(), QPoint(-5000, 4000));
    window.annotateToolBarSetVisible(false);
    appSettings()->remove(group);
}

void TestToolsToolbar::storedPlaceIsFittedToTheScreen_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QList<QRect>>("keepClear");
    QTest::addColumn<QPoint>("shown");

    // A 300x55 toolbar on a 1280x720 screen whose main toolbar spans (340, 660) to (940, 719).
    const QList<QRect> mainToolBar{QRect(340, 660, 600, 60)};
    QTest::newRow("on the screen, clear of the main toolbar") << QPoint(100, 100) << mainToolBar << QPoint(100, 100);
    // Clamped to 1280 - 300 = 980 and 720 - 55 = 665; that rect starts right of the main toolbar's
    // last column, 939, so it stays there.
    QTest::newRow("stored on 1920x1080, beyond the corner") << QPoint(1700, 950) << mainToolBar << QPoint(980, 665);
    // Only x is clamped, to 980.
    QTest::newRow("partly beyond the right edge") << QPoint(1100, 300) << mainToolBar << QPoint(980, 300);
    // Clamped to y 665, the rect overlaps the main toolbar in columns 500 to 799, so it moves
    // above it: 660 - 55 = 605.
    QTest::newRow("partly beyond the bottom, over the main toolbar") << QPoint(500, 690) << mainToolBar
                                                                     << QPoint(500, 605);
    // Both coordinates are raised to the screen's edges.
    QTest::newRow("left of and above the screen") << QPoint(-200, -40) << mainToolBar << QPoint(0, 0);
    // With the main toolbar at the top, a toolbar over it moves below it, to y 60.
    QTest::newRow("over the main toolbar of a window at the top")
        << QPoint(400, 30) << QList<QRect>{QRect(340, 0, 600, 60)} << QPoint(400, 60);
    // A null rect keeps nothing clear, so only the clamp to 665 applies.
    QTest::newRow("no main toolbar") << QPoint(500, 690) << QList<QRect>{QRect()} << QPoint(500, 665);
    // A full-width main toolbar, and the other toolbar already moved above it at the corner.
    QTest::newRow("beyond the corner, where the other toolbar already is")
        << QPoint(1100, 600) << QList<QRect>{QRect(0, 652, 1280, 68), QRect(1180, 597, 100, 55)} << QPoint(980, 542);
}

void TestToolsToolbar::storedPlaceIsFittedToTheScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QPoint, shown);

    const QSize size(300, 55);
    const QRect screen(0, 0, 1280, 720);
    // The result depends only on the stored point, the toolbar size, the screen and the rects to
    // keep clear. In the last row, (1100, 600) is clamped to (980, 600). That rect reaches row 654
    // and meets the bar starting at 652, so it moves to 652 - 55 = 597. There it covers the other
    // toolbar, so it rises again to 597 - 55 = 542.
    const QPoint result = ToolBarState::fittedPosition(stored, size, screen, keepClear);
    QCOMPARE(result, shown);
    QVERIFY2(screen.contains(QRect(result, size)), "every button is in reach");
    for (const QRect& rect : keepClear)
        QVERIFY2(!QRect(result, size).intersects(rect), "the main toolbar's buttons are not covered");
}

void TestToolsToolbar::placesFromALargerScreenComeBackOnItUnchanged()
{
    // Places stored on a screen larger than the offscreen one: wholly beyond it, and partly.
    const QString annotationGroup = QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar");
    const QString presenterGroup = QStringLiteral("PresenterToolsToolBar_presenterToolsToolBar");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint beyond(1700, 950);
    // 40 and 20 pixels inside the bottom-right corner, so most of the toolbar would hang off the
    // screen.
    const QPoint partly(screen.right() - 40, screen.bottom() - 20);
    appSettings()->setValue(annotationGroup + "/floatingPosition", beyond);
    appSettings()->setValue(annotationGroup + "/visible", true);
    appSettings()->setValue(presenterGroup + "/floatingPosition", partly);
    appSettings()->setValue(presenterGroup + "/visible", true);
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* mainToolBar = window.mainToolBar();
        const QRect mainBar(mainToolBar->mapToGlobal(QPoint(0, 0)), mainToolBar->size());
        for (ToolsToolbar* toolbar : {static_cast<ToolsToolbar*>(window.annotationToolBar()),
                 static_cast<ToolsToolbar*>(window.presenterToolBar())}) {
            QTRY_VERIFY(toolbar->isVisible());
            const QRect shown(toolbar->pos(), toolbar->size());
            QVERIFY2(screen.contains(shown), qPrintable(toolbar->objectName() + " is wholly on the screen"));
            QVERIFY2(!shown.intersects(mainBar), qPrintable(toolbar->objectName() + " leaves the main toolbar free"));
        }
        QVERIFY2(!window.annotationToolBar()->geometry().intersects(window.presenterToolBar()->geometry()),
            "the toolbars moved onto the screen do not hide one another");
        QVERIFY(window.close());
    }
    // The stored places stay as they were, for a later start on the larger screen.
    QCOMPARE(appSettings()->value(annotationGroup + "/floatingPosition").toPoint(), beyond);
    QCOMPARE(appSettings()->value(presenterGroup + "/floatingPosition").toPoint(), partly);
    appSettings()->remove(annotationGroup);
    appSettings()->remove(presenterGroup);
}

void TestToolsToolbar::placesOnTheScreenComeBackUnmoved()
{
    // Both stored places lie wholly on the screen, over the main toolbar of the maximised
    // window, one of them touching the screen's bottom-right corner: the user left them there.
    const QString annotationGroup = QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar");
    const QString presenterGroup = QStringLiteral("PresenterToolsToolBar_presenterToolsToolBar");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QSize annotationSize;
    QSize presenterSize;
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        annotationSize = window.annotationToolBar()->size();
        presenterSize = window.presenterToolBar()->size();
    }
    // bottomRight is the last pixel, so adding (1, 1) and subtracting the size puts the toolbar's
    // last pixel on the screen's last one.
    const QPoint corner = screen.bottomRight() + QPoint(1, 1) - QPoint(annotationSize.width(), annotationSize.height());
    // 12 pixels above the corner toolbar's top, at the left edge; the check below confirms that it
    // overlaps the main toolbar.
    const QPoint overMainToolBar(screen.left() + 10, corner.y() - 12);
    appSettings()->setValue(annotationGroup + "/floatingPosition", corner);
    appSettings()->setValue(annotationGroup + "/visible", true);
    appSettings()->setValue(presenterGroup + "/floatingPosition", overMainToolBar);
    appSettings()->setValue(presenterGroup + "/visible", true);
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.annotationToolBar()->isVisible());
        QTRY_VERIFY(window.presenterToolBar()->isVisible());
        // The sizes match those of the first window, so the places compare like for like.
        QCOMPARE(window.annotationToolBar()->size(), annotationSize);
        QCOMPARE(window.presenterToolBar()->size(), presenterSize);
        QWidget* mainToolBar = window.mainToolBar();
        QVERIFY2(QRect(mainToolBar->mapToGlobal(QPoint(0, 0)), mainToolBar->size())
                     .intersects(QRect(overMainToolBar, presenterSize)),
            "the fixture covers the main toolbar");
        // Places wholly on the screen are kept, even over the main toolbar.
        QCOMPARE(window.annotationToolBar()->pos(), corner);
        QCOMPARE(window.presenterToolBar()->pos(), overMainToolBar);
        QVERIFY(window.close());
    }
    QCOMPARE(appSettings()->value(annotationGroup + "/floatingPosition").toPoint(), corner);
    QCOMPARE(appSettings()->value(presenterGroup + "/floatingPosition").toPoint(), overMainToolBar);
    appSettings()->remove(annotationGroup);
    appSettings()->remove(presenterGroup);
}

void TestToolsToolbar::flyoutOpensBesideItsButtonWhenTheWindowSystemReportsAnOldPlace_data()
{
    QTest::addColumn<QString>("flyout");
    QTest::newRow("laser") << "laser";
    QTest::newRow("highlighter") << "highlighter";
    QTest::newRow("eraser") << "eraser";
}

void TestToolsToolbar::flyoutOpensBesideItsButtonWhenTheWindowSystemReportsAnOldPlace()
{
    QFETCH(QString, flyout);
    // Removed so that the toolbar has no stored place and gets its first one from the program.
    appSettings()->remove(QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar"));
    appSettings()->remove(QStringLiteral("PresenterToolsToolBar_presenterToolsToolBar"));
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // First use: the toolbar, switched on, gets its first place from the program.
    const bool presenter = flyout == QLatin1String("laser");
    presenter ? window.presenterToolBarSetVisible(true) : window.annotateToolBarSetVisible(true);
    ToolsToolbar* toolbar = presenter ? static_cast<ToolsToolbar*>(window.presenterToolBar())
                                      : static_cast<ToolsToolbar*>(window.annotationToolBar());
    QTRY_VERIFY(toolbar->isVisible());
    const QPoint place = toolbar->pos();
    // Not the origin, so the stale report below can be told apart from the real place.
    QVERIFY(place != QPoint(0, 0));

    // As an X server that reports the window's first configuration after the program's move.
    QSignalSpy reported(toolbar->windowHandle(), &QWindow::xChanged);
    // Moves the native window to (0, 0), as a stale report would.
    toolbar->windowHandle()->setGeometry(QRect(QPoint(0, 0), toolbar->size()));
    // True once any xChanged signal has carried x 0, that is, once the stale place has arrived.
    const auto oldPlaceReported = [&reported] {
        return std::any_of(reported.cbegin(), reported.cend(), [](const QList<QVariant>& x) { return x.first().toInt() == 0; });
    };
    QTRY_VERIFY(oldPlaceReported());
    // The toolbar goes back to its own place afterwards.
    QTRY_COMPARE(toolbar->pos(), place);

    QAction* anchor = nullptr;
    ToolBarFlyout* panel = nullptr;
    if (presenter) {
        auto* bar = window.presenterToolBar();
        anchor = bar->action("actionPresenter_Laser");
        panel = bar->laserFlyout();
        anchor->trigger();
    } else if (flyout == QLatin1String("highlighter")) {
        anchor = window.annotationToolBar()->actions().highlighter;
        panel = window.annotationToolBar()->highlighterOptionsFlyout();
        anchor->trigger();
    } else {
        anchor = window.annotationToolBar()->actions().useEraser;
        panel = window.annotationToolBar()->eraserOptionsFlyout();
        // The eraser flyout opens by checking its options action rather than by triggering the
        // eraser.
        window.annotationToolBar()->actions().showEraserOptions->setChecked(true);
    }
    QTRY_VERIFY(panel->isVisible());
    QWidget* button = toolbar->widgetForAction(anchor);
    QVERIFY(button);
    // The toolbar's place plus the button's offset within it gives the button's global rect.
    const QRect buttonRect(place + button->pos(), button->size());
    const QRect panelRect = panel->frameGeometry();
    // The flyout spans the button's centre horizontally.
    QVERIFY2(panelRect.left() <= buttonRect.center().x() && buttonRect.center().x() <= panelRect.right(),
        qPrintable(QStringLiteral("the flyout (%1, %2) stands beside the button at (%3, %4)")
                       .arg(panelRect.x()).arg(panelRect.y()).arg(buttonRect.x()).arg(buttonRect.y())));
    // QRect bottoms are inclusive, hence the + 1: the flyout's top is AnchorGap below the button,
    // or its bottom is AnchorGap above it.
    QVERIFY(panelRect.top() == buttonRect.bottom() + 1 + ToolBarFlyout::AnchorGap
        || panelRect.bottom() + 1 + ToolBarFlyout::AnchorGap == buttonRect.top());
    presenter ? window.presenterToolBarSetVisible(false) : window.annotateToolBarSetVisible(false);
}

void TestToolsToolbar::dockedToolbarComesBackDocked()
{
    const QString group = QStringLiteral("PresenterToolsToolBar_presenterToolsToolBar");
    appSettings()->remove(group);
    const QPoint floating(150, 130);
    {
        MainWindow window(testsupport::uiServices());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.presenterToolBarSetVisible(true);
        ToolsToolbar* toolbar = window.presenterToolBar();
        QTRY_VERIFY(toolbar->isVisible());
        toolbar->move(floating);
        // The floating position is recorded before the toolbar is docked.
        QTRY_COMPARE(toolbar->toolBarState()->floatingPosition(), floating);
        // As Qt docks a toolbar the user dropped on the window's toolbar area.
        toolbar->setWindowFlags(Qt::Widget);
        // Docked in the top area.
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
        QVERIFY(!toolbar->isFloating());
        QVERIFY(window.close());
    }
    // Docking keeps the last floating position in the settings.
    QCOMPARE(appSettings()->value(group + "/floatingPosition").toPoint(), floating);

    MainWindow restarted(testsupport::uiServices());
    restarted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restarted));
    ToolsToolbar* toolbar = restarted.presenterToolBar();
    QTRY_VERIFY(toolbar->isVisible());
    // The saved docked state wins over the stored floating position.
    QVERIFY2(!toolbar->isFloating(), "the toolbar comes back in the window's toolbar area");
    QCOMPARE(restarted.toolBarArea(toolbar), Qt::TopToolBarArea);
    // The central widget starts below the docked toolbar.
    QVERIFY(restarted.centralWidget()->geometry().top() >= toolbar->geometry().bottom());
    QVERIFY(restarted.close());
    // Closing again while docked still keeps the floating position.
    QCOMPARE(appSettings()->value(group + "/floatingPosition").toPoint(), floating);
    appSettings()->remove(group);
}

void TestToolsToolbar::stateWithoutKeysKeepsWhatTheToolbarHas()
{
    appSettings()->remove(QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar"));
    // Only a floatingPosition key, holding INT_MIN for both coordinates; there is no visible key.
    appSettings()->setValue(QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar/floatingPosition"),
        QPoint(INT_MIN, INT_MIN));
    ToolbarHost host;
    QVERIFY(host.display->isChecked());
    // Loading that group leaves the display action as it was.
    host.toolbar->toolBarState()->load(testsupport::uiServices().settings);
    QVERIFY2(host.display->isChecked(), "a missing \"visible\" keeps the toolbar's own flag");
    QVERIFY2(!host.toolbar->toolBarState()->isPositionKnown(), "the stored 'none' point is no place");
    QVERIFY(host.toolbar->isVisible());
    appSettings()->remove(QStringLiteral("AnnotationToolsToolBar_annotationToolsToolBar"));
}

void TestToolsToolbar::actionButtonsCarryTheirActionsName()
{
    QMainWindow window;
    SmartToolBar toolbar(&window);
    auto* named = new QAction(QStringLiteral("Pen"), &toolbar);
    named->setObjectName(QStringLiteral("actionPen"));
    named->setCheckable(true);
    auto* unnamed = new QAction(QStringLiteral("Eraser"), &toolbar);
    unnamed->setCheckable(true);
    toolbar.addAction(named);
    toolbar.addAction(unnamed);
    QWidget* penButton = toolbar.widgetForAction(named);
    QWidget* eraserButton = toolbar.widgetForAction(unnamed);
    // A named action's button carries a dynamic property, hasAction_ followed by the action's
    // object name, set to true.
    QCOMPARE(penButton->property("hasAction_actionPen"), QVariant(true));
    // An unnamed action's button gets no dynamic property at all.
    QVERIFY(eraserButton->dynamicPropertyNames().isEmpty());

    // Each toggle or change polishes the button again, so the sheet's rule for its new state
    // applies at once.
    PolishCounter penStyle;
    PolishCounter eraserStyle;
    penButton->setStyle(&penStyle);
    eraserButton->setStyle(&eraserStyle);
    // Setting a style polishes the button, so the counts restart from zero after it.
    penStyle.polished = eraserStyle.polished = 0;
    named->setChecked(true);
    // Toggling the action polishes its button again.
    QVERIFY(penStyle.polished > 0);
    const int afterToggle = penStyle.polished;
    named->setEnabled(false);
    QVERIFY(penStyle.polished > afterToggle);
    unnamed->toggle();
    QVERIFY2(eraserStyle.polished > 0, "a button without an action name is polished too");

    // QPointer, since removing the action may delete the button.
    QPointer<QWidget> button(penButton);
    toolbar.removeAction(named);
    // If the button survives, the property is gone.
    QVERIFY(!button || !button->property("hasAction_actionPen").isValid());
    // A removed action no longer reaches its former button.
    const int afterRemoval = penStyle.polished;
    named->setChecked(false);
    named->setEnabled(true);
    // Changes to the removed action polish nothing.
    QCOMPARE(penStyle.polished, afterRemoval);
    // The counters are locals destroyed before the toolbar, so the buttons drop them first.
    if (button)
        button->setStyle(nullptr);
    eraserButton->setStyle(nullptr);
}

void TestToolsToolbar::refusedCloseKeepsTheToolbarOpen()
{
    ToolbarHost host;
    QTRY_VERIFY(host.toolbar->isVisible());
    // With disableClose set, close() returns false and the toolbar stays open.
    host.toolbar->setProperty("disableClose", true);
    QVERIFY(!host.toolbar->close());
    QVERIFY(host.toolbar->isVisible());
    host.toolbar->setProperty("disableClose", false);
    QVERIFY(host.toolbar->close());
}

void TestToolsToolbar::pressOnTheHandleLeavesTheSurfaceDragAlone()
{
    ToolbarHost host;
    QTRY_VERIFY(host.toolbar->isVisible());
    QStyleOptionToolBar option;
    // Options as for a movable, floating, horizontal toolbar, so the style reports where its
    // handle is.
    option.initFrom(host.toolbar);
    option.features = QStyleOptionToolBar::Movable;
    option.toolBarArea = Qt::NoToolBarArea;
    option.state |= QStyle::State_Horizontal;
    const QRect handle = host.toolbar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, host.toolbar);
    QVERIFY(!handle.isEmpty());
    const QPoint press = handle.center();
    // Well past the drag distance.
    const int far = QApplication::startDragDistance() + 10;

    sendMouse(host.toolbar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(host.toolbar, QEvent::MouseMove, press + QPoint(far, 0), Qt::NoButton, Qt::LeftButton);
    // A drag that starts on the handle is not a surface drag and pushes no cursor.
    QVERIFY(!host.toolbar->isSurfaceDragging());
    QVERIFY(!QApplication::overrideCursor());
    sendMouse(host.toolbar, QEvent::MouseButtonRelease, press + QPoint(far, 0), Qt::LeftButton, Qt::NoButton);

    // The same press on the free surface does drag.
    sendMouse(host.toolbar, QEvent::MouseButtonPress, host.freeSpot(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(host.toolbar, QEvent::MouseMove, host.freeSpot() + QPoint(far, 0), Qt::NoButton, Qt::LeftButton);
    QVERIFY(host.toolbar->isSurfaceDragging());
    sendMouse(host.toolbar, QEvent::MouseButtonRelease, host.freeSpot(), Qt::LeftButton, Qt::NoButton);
}

void TestToolsToolbar::minimisedMaximisedWindowHidesTheToolbar()
{
    ToolbarHost host;
    host.window.showMaximized();
    QVERIFY(host.toolbar->isVisible());
    host.window.showMinimized();
    // While minimised, the window keeps its maximised flag.
    QVERIFY(host.window.windowState() & Qt::WindowMaximized);
    // The minimised window hides the toolbar; maximised again, the window shows it.
    QVERIFY(!host.toolbar->isVisible());
    host.window.showMaximized();
    QVERIFY(host.toolbar->isVisible());
}

void TestToolsToolbar::dockedToolbarStaysUnderSpotlightAndMagnifier_data()
{
    QTest::addColumn<int>("presenterTool");
    QTest::newRow("spotlight") << int(PresenterControl::PresenterTool::SpotLight);
    QTest::newRow("magnifier") << int(PresenterControl::PresenterTool::Magnify);
}

void TestToolsToolbar::dockedToolbarStaysUnderSpotlightAndMagnifier()
{
    QFETCH(int, presenterTool);
    PresenterControl presenter(nullptr, nullptr, nullptr, nullptr);
    ToolbarHost host(&presenter);
    // Docked: a plain child of the main window in its top toolbar area.
    host.toolbar->setWindowFlags(Qt::Widget);
    host.window.addToolBar(Qt::TopToolBarArea, host.toolbar);
    host.toolbar->show();
    QVERIFY(!host.toolbar->isFloating());
    QVERIFY(host.toolbar->isVisible());

    presenter.setPresenterTool(presenterTool);
    QVERIFY(host.toolbar->isVisible());
    // Spotlight and magnifier do not mark the docked toolbar as hidden.
    QVERIFY(!host.toolbar->isHiddenForPresenterTool());
    presenter.setPresenterTool(PresenterControl::PresenterTool::None);
    QVERIFY(host.toolbar->isVisible());
}

void TestToolsToolbar::barsGiveTheActivationBack_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<bool>("restored");

    for (const char* bar : {"toolbar", "widget bar"}) {
        const QString name = QLatin1String(bar);
        // For both a floating toolbar and a floating widget bar, showing or clicking it hands
        // activation back to the main window, but not over a modal dialog, and a show does not
        // while the main window is disabled.
        QTest::addRow("%s shown", bar) << name << "show" << "" << true;
        QTest::addRow("%s clicked", bar) << name << "click" << "" << true;
        QTest::addRow("%s shown over a modal dialog", bar) << name << "show" << "modal" << false;
        QTest::addRow("%s clicked over a modal dialog", bar) << name << "click" << "modal" << false;
        QTest::addRow("%s shown, main window disabled", bar) << name << "show" << "disabled" << false;
    }
    // A click on a docked toolbar does not bring the main window back.
    QTest::newRow("docked toolbar clicked") << "docked toolbar" << "click" << "" << false;
}

void TestToolsToolbar::barsGiveTheActivationBack()
{
    QFETCH(QString, bar);
    QFETCH(QString, trigger);
    QFETCH(QString, obstacle);
    QFETCH(bool, restored);

    ToolbarHost host;
    // The hand-back that the toolbar's first show started happens first.
    QTest::qWait(20);
    QWidget* widget = host.toolbar;
    ToolBarWidgetBase widgetBar;
    if (bar == QLatin1String("widget bar")) {
        // A widget bar made into a floating window and tied to the main window, to which it hands
        // activation.
        WidgetHelper::setupFloatingWindow(&widgetBar);
        widgetBar.setMainWindow(&host.window);
        widgetBar.setGeometry(200, 300, 200, 40);
        widget = &widgetBar;
    } else if (bar == QLatin1String("docked toolbar")) {
        host.toolbar->setWindowFlags(Qt::Widget);
        host.window.addToolBar(Qt::TopToolBarArea, host.toolbar);
        host.toolbar->show();
    }
    // Hidden first, so that the show below is a real show.
    if (trigger == QLatin1String("show"))
        widget->hide();

    // Another window, or the modal dialog, takes activation away from the main window.
    QWidget other;
    QDialog modal;
    modal.setModal(true);
    if (obstacle == QLatin1String("modal")) {
        modal.show();
        modal.activateWindow();
        QTRY_VERIFY(modal.isActiveWindow());
    } else {
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
    }
    // Disabled after the other window has become active.
    if (obstacle == QLatin1String("disabled"))
        host.window.setEnabled(false);

    if (trigger == QLatin1String("show")) {
        widget->show();
    } else {
        // Near the left edge, halfway down.
        const QPoint spot(2, widget->height() / 2);
        sendMouse(widget, QEvent::MouseButtonPress, spot, Qt::LeftButton, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseButtonRelease, spot, Qt::LeftButton, Qt::NoButton);
    }
    if (restored) {
        QTRY_VERIFY(host.window.isActiveWindow());
    } else {
        // A fixed wait, since nothing is supposed to happen.
        QTest::qWait(50);
        QVERIFY(!host.window.isActiveWindow());
    }
    // Re-enabled in case the row disabled it.
    host.window.setEnabled(true);
}

LUMORA_APPLICATION_TEST_MAIN(TestToolsToolbar)
#include "tst_toolstoolbar.moc"
