/*
 * Qt Test cases for the main window, run on the offscreen platform with the application fixture
 * and its settings store. Placement rules are checked through the static placeOnScreen, while
 * restoreWindowGeometry is fed hand-built or widget-saved geometry bytes against chosen available
 * rectangles, so screens of other sizes can be imitated. Other cases drive the window through
 * GuiServer signals, a synthetic X11 client message, key events and share-bar signals, then find
 * widgets by object name and check them. State shared between cases lives in the application
 * settings, which init() and several tests reset first, and in application-wide event filters a
 * test installs.
 */
#include "support/applicationfixture.h"
#include "support/messagerecorder.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/settingskeys.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "snapshots/imageformat.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/eschandler.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/presentertoolstoolbar.h"
#include "ui/sharetoolbarwidget.h"
#include "ui/userwindowgeometry.h"
#include "ui/x11closerequestfilter.h"
#include "view/editobjecttoolbar.h"
#include "view/editpresentertoolbar.h"
#include "view/sceneviewport.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QPointer>
#include <QMessageBox>
#include <QTimer>
#include <QScreen>
#include <QDataStream>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <xcb/xcb.h>

#include <cmath>

using testsupport::appSettings;

namespace {

// Records what the key filter would do instead of doing it.
class RecordingEscHandler : public __internal::EscHandler
{
public:
    using EscHandler::EscHandler;
    // Names of the actions the overridden hooks received, in arrival order; tests join them with
    // commas, so an empty list equals an expected empty string.
    QStringList done;

protected:
    // Each override only records its name, so a test sees which action the handler chose for a key
    // without touching the undo history or the window's screen state.
    void undo() override { done << "undo"; }
    void redo() override { done << "redo"; }
    void leaveFullScreen() override { done << "leave full screen"; }
};

// findChild searches all descendants, so the side bar is found at any depth below the window.
QWidget* sideBar(MainWindow& window)
{
    return window.findChild<QWidget*>("snapshots");
}

// A widget of the window's own status row (the main toolbar has labels of the same names).
template <typename T = QLabel>
T* statusRow(MainWindow& window, const char* name)
{
    // Limiting the search to direct children of the central widget picks the window's own row
    // rather than a same-named widget deeper in the tree.
    auto* row = window.centralWidget()->findChild<QWidget*>("statusWidget", Qt::FindDirectChildrenOnly);
    // With a null name the row itself is returned, cast to T, which is how tests check the row's
    // own visibility; otherwise the first descendant of type T with that name inside the row.
    return name ? row->findChild<T*>(name) : qobject_cast<T*>(row);
}

// As saveGeometry() writes it (version 3) on a screen `screenWidth` pixels wide: frame is the
// window with the frame Qt measured around it, normal the window itself.
QByteArray savedGeometry(int screenWidth, const QRect& frame, const QRect& normal, Qt::WindowStates states)
{
    QByteArray bytes;
    // Fixing the stream version to Qt_4_0 pins the encoding of the integers and rectangles,
    // whatever Qt version runs the test.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    // Written in order: a fixed leading word, version 3 with minor 0, the framed and normal
    // rectangles, screen number 0, one byte each for maximised and full screen, the screen width,
    // then the normal rectangle again. Choosing a width unlike the running screen's lets a test
    // present the bytes as saved on another screen.
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << normal << qint32(0)
           << quint8(states.testFlag(Qt::WindowMaximized) ? 1 : 0)
           << quint8(states.testFlag(Qt::WindowFullScreen) ? 1 : 0) << qint32(screenWidth) << normal;
    return bytes;
}

// The normal geometry a 1280 x 720 screen gives a window whose place does not fit it.
const QRect FittedToHdReady(128, 40, 1024, 672);

// The widget named snapshotsDummy; the side-bar tests expect it visible while the side bar is
// hidden and hidden while the side bar shows.
QWidget* sideBarDummy(MainWindow& window)
{
    return window.findChild<QWidget*>("snapshotsDummy");
}

}  // namespace

// QtTest runs these private slots in declaration order; each slot ending in _data supplies rows to
// the slot of the same name without the suffix, and init() runs before every test function.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, setting up the application the window needs.
    void initTestCase() { testsupport::prepareApplication(); }
    void init();
    void formAndFirstShow();
    void windowOpensOnTheScreen_data();
    void windowOpensOnTheScreen();
    void savedGeometryIsUsedOnlyWhenItFits_data();
    void savedGeometryIsUsedOnlyWhenItFits();
    void geometryFromAnotherScreenSizeIsFitted_data();
    void geometryFromAnotherScreenSizeIsFitted();
    void windowComesBackWhereItWas_data();
    void windowComesBackWhereItWas();
    void windowComesBackAfterASmallerScreen_data();
    void windowComesBackAfterASmallerScreen();
    void closeRequestWhileADialogBlocksTheWindow_data();
    void closeRequestWhileADialogBlocksTheWindow();
    void closeThatGivesUpTellsTheUser();
    void floatingToolBarsStayAboveOwnWindowOnly();
    void fullScreenFloatsTheBarAndEscapeLeaves();
    void fullScreenNeverShowsAHiddenSideBar();
    void sideBarToggles();
    void undoRedoKeysReachTheUndoManager_data();
    void undoRedoKeysReachTheUndoManager();
    void keysOfOtherWindowsPassUntouched();
    void recordingTimeBlinksDuringCountdown();
    void shareBarHidesOnlyShownToolBars();
    void statusTexts();
    void whatsNewWaitsForAModalDialog_data();
    void whatsNewWaitsForAModalDialog();
    void whatsNewOnlyWithoutAStoredVersion_data();
    void whatsNewOnlyWithoutAStoredVersion();
    void wheelAndPinchOnTheViewZoomAtThePointer();
};

void TestMainWindow::init()
{
    // Runs before each test function: picks the virtual document camera and turns the side bar
    // setting back on, since fullScreenNeverShowsAHiddenSideBar and sideBarToggles write false to
    // it.
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->setValue("mainWindow/hasSideBar", true);
}

void TestMainWindow::formAndFirstShow()
{
    MainWindow window(testsupport::uiServices());
    // The offscreen screen (800 x 600) is smaller than the form's 1024 x 768.
    QVERIFY(window.isMaximized());
    QCOMPARE(window.windowTitle(), QStringLiteral("CorvantaUSA Lumora HD Viewer"));
    // The icon must yield a non-null 64-pixel pixmap, so an icon without a usable image fails
    // here.
    QVERIFY(!window.windowIcon().pixmap(64).isNull());
    // Before the first show the status row and menu bar are hidden and no annotation toolbar
    // exists yet; the block below shows it appears once the window is exposed.
    QVERIFY(!statusRow<QWidget>(window, nullptr)->isVisibleTo(&window));
    QVERIFY(!window.menuBar()->isVisibleTo(&window));
    QVERIFY(!window.annotationToolBar());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A QPointer goes null if its object is deleted, so a toolbar rebuilt on minimise and restore
    // would make the final comparison fail.
    QPointer<AnnotationToolsToolBar> annotation = window.annotationToolBar();
    QVERIFY(annotation && window.presenterToolBar());
    QCOMPARE(annotation->objectName(), QStringLiteral("annotationToolsToolBar"));
    // The view takes exactly the size of the place reserved for it in the layout.
    QCOMPARE(window.sceneViewport()->size(), window.scenePlace()->size());

    window.showMinimized();
    window.showNormal();
    QCOMPARE(window.annotationToolBar(), annotation.data());
}

void TestMainWindow::windowOpensOnTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("restored");  // the window's own saved position and size
    QTest::addColumn<bool>("savedOnThisScreen");
    QTest::addColumn<QRect>("opens");     // the window's own position and size
    QTest::addColumn<bool>("maximized");

    const QRect fullHd(0, 0, 1920, 1053);  // 1920 x 1080 under a 27 pixel panel
    const QRect hdReady(0, 0, 1280, 720);
    const QRect laptop(0, 27, 1366, 741);  // 1366 x 768 under a panel
    const QRect none;
    // The expected rectangles match a frame allowance of 8 pixels at the left, right and bottom
    // and 40 at the top. On 1280 x 720 the framed form is 768 + 48 = 816 high, more than 720, so
    // the window is maximised with a normal geometry of 1024 x 672 at x = (1280 - 1040) / 2 + 8 =
    // 128, y = 40.
    QTest::newRow("1920x1080, nothing saved: the form's size")
        << fullHd << none << false << QRect(448, 159, 1024, 768) << false;
    QTest::newRow("1280x720, nothing saved: maximised") << hdReady << none << false << QRect(128, 40, 1024, 672) << true;
    QTest::newRow("1366x768, nothing saved: maximised") << laptop << none << false << QRect(171, 67, 1024, 693) << true;
    QTest::newRow("saved geometry that fits stays")
        << hdReady << QRect(100, 50, 1000, 560) << true << QRect(100, 50, 1000, 560) << false;
    QTest::newRow("saved partly below the bottom of this screen stays")
        << hdReady << QRect(100, 300, 1000, 560) << true << QRect(100, 300, 1000, 560) << false;
    // From another screen the window is lifted until its frame ends at the bottom edge: 720 - 8 -
    // 560 = 152. On its own screen the same place is kept, as the row above shows.
    QTest::newRow("saved partly below the bottom of another screen moves up")
        << hdReady << QRect(100, 300, 1000, 560) << false << QRect(100, 152, 1000, 560) << false;
    QTest::newRow("title bar above the screen moves down")
        << hdReady << QRect(100, 20, 1000, 560) << true << QRect(100, 40, 1000, 560) << false;
    // The window is pushed right just far enough for its left frame to touch x = 0, so it lands at
    // x = 8.
    QTest::newRow("saved left of the screen moves right")
        << hdReady << QRect(-500, 10, 1000, 560) << true << QRect(8, 40, 1000, 560) << false;
    QTest::newRow("saved on a larger screen: maximised") << hdReady << QRect(0, 0, 1800, 1000) << false
                                                         << QRect(128, 40, 1024, 672) << true;
    QTest::newRow("saved on a larger screen fits a full HD one")
        << fullHd << QRect(8, 40, 1800, 1000) << false << QRect(8, 40, 1800, 1000) << false;
    // The 984 x 170 size is refused and the form's size is centred instead: x = (1920 - 1040) / 2
    // + 8 = 448.
    QTest::newRow("absurd saved size: the form's size") << fullHd << QRect(30, 40, 984, 170) << true
                                                        << QRect(448, 159, 1024, 768) << false;
    QTest::newRow("absurd saved size on a small screen: maximised")
        << hdReady << QRect(30, 40, 984, 170) << true << QRect(128, 40, 1024, 672) << true;
    // Coordinates are taken relative to the screen's origin at x = 1920; x = 2000 already fits,
    // and y is lifted to 152 as on a lone 1280 x 720 screen.
    QTest::newRow("second screen to the right") << QRect(1920, 0, 1280, 720) << QRect(2000, 600, 1000, 560) << false
                                                << QRect(2000, 152, 1000, 560) << false;
}

void TestMainWindow::windowOpensOnTheScreen()
{
    QFETCH(QRect, available);
    QFETCH(QRect, restored);
    QFETCH(bool, savedOnThisScreen);
    QFETCH(QRect, opens);
    QFETCH(bool, maximized);

    // Arguments in order: the saved rectangle, the form's size, the available area, the frame
    // margins and whether the saved bytes name this screen; the result carries a position, a size
    // and a maximised flag.
    const MainWindow::Placement placement = MainWindow::placeOnScreen(
        restored, QSize(1024, 768), available, MainWindow::FrameAllowance, savedOnThisScreen);
    QCOMPARE(QRect(placement.position, placement.size), opens);
    QCOMPARE(placement.maximized, maximized);
    if (!maximized) {
        // The title bar lies on the screen, so the window can be taken and moved.
        const QRect framed = opens.marginsAdded(MainWindow::FrameAllowance);
        // The strip checked is the framed rectangle's top FrameAllowance.top() rows; for the row
        // moved down from y = 20 it starts at 40 - 40 = 0, the screen's top edge.
        QVERIFY(available.contains(QRect(framed.topLeft(), QSize(framed.width(), MainWindow::FrameAllowance.top()))));
    }
}

void TestMainWindow::savedGeometryIsUsedOnlyWhenItFits_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximized");

    // Saved by a window of the given geometry, as the close protocol does.
    auto savedFrom = [](const QRect& geometry) {
        QWidget widget;
        widget.setGeometry(geometry);
        return widget.saveGeometry();
    };
    // Eighty bytes made by a fixed formula; the test expects restoreWindowGeometry to refuse them
    // with the warning ignored in the test body.
    QByteArray garbage(80, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 73 + 41) % 256);
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect hdReady(0, 0, 1280, 720);
    QTest::newRow("fits") << savedFrom(QRect(100, 60, 1000, 560)) << hdReady << QSize(1000, 560) << false;
    QTest::newRow("garbage bytes") << garbage << fullHd << QSize(1024, 768) << false;
    QTest::newRow("absurd 984x170") << savedFrom(QRect(20, 20, 984, 170)) << fullHd << QSize(1024, 768) << false;
    // 1800 x 1000 cannot fit 1280 x 720, so the window maximises with the fitted normal size of
    // 1024 x 672.
    QTest::newRow("too large for 1280x720") << savedFrom(QRect(0, 0, 1800, 1000)) << hdReady << QSize(1024, 672)
                                            << true;
    QTest::newRow("nothing saved, 1280x720") << QByteArray() << hdReady << QSize(1024, 672) << true;
    QTest::newRow("nothing saved, 1920x1080") << QByteArray() << fullHd << QSize(1024, 768) << false;
}

void TestMainWindow::savedGeometryIsUsedOnlyWhenItFits()
{
    QFETCH(QByteArray, saved);
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(bool, maximized);

    MainWindow window(testsupport::uiServices());
    // Registered before the call that emits the warning, so QtTest swallows that one message for
    // this row while other warnings still show.
    if (QTest::currentDataTag() == QByteArray("garbage bytes"))
        QTest::ignoreMessage(QtWarningMsg, "The saved window geometry cannot be read; the window opens at its default size");
    window.restoreWindowGeometry(saved, available);
    QCOMPARE(window.isMaximized(), maximized);
    // A maximised window's size follows the screen, so for maximised rows the normal geometry's
    // size is compared instead.
    QCOMPARE(maximized ? window.normalGeometry().size() : window.size(), size);
}

void TestMainWindow::geometryFromAnotherScreenSizeIsFitted_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("normal");  // the window's own position and size outside the maximised state
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");

    // As saveGeometry() writes it (version 3) on a screen `screenWidth` pixels wide, which
    // restoreGeometry() refuses on a screen of a rather different width.
    const auto savedOn = savedGeometry;
    const QRect hdReady(0, 0, 1280, 720);
    // The maximised state carries over; the 1024 x 768 normal place does not fit 720 in height, so
    // it becomes 1024 x 672, and positions of maximised rows are not compared.
    QTest::newRow("maximised on 1920x1080, opened on 1280x720")
        << savedOn(1920, QRect(0, 0, 1920, 1080), QRect(440, 119, 1024, 768), Qt::WindowMaximized) << hdReady
        << QRect(120, 0, 1024, 672) << true << false;
    QTest::newRow("1000x560 on 1920x1080, opened on 1280x720")
        << savedOn(1920, QRect(100, 60, 1000, 560), QRect(100, 60, 1000, 560), Qt::WindowNoState) << hdReady
        << QRect(100, 60, 1000, 560) << false << false;
    // A 1800 x 1000 window saved in the normal state is too large here and opens maximised rather
    // than at its saved size.
    QTest::newRow("1800x1000 on 1920x1080, opened on 1280x720")
        << savedOn(1920, QRect(0, 0, 1816, 1048), QRect(8, 40, 1800, 1000), Qt::WindowNoState) << hdReady
        << QRect(120, 0, 1024, 672) << true << false;
    // Full screen fits every screen; leaving it, the window is where it fits.
    QTest::newRow("full screen from 1000x560 on 1920x1080, opened on 1280x720")
        << savedOn(1920, QRect(0, 0, 1920, 1080), QRect(100, 60, 1000, 560), Qt::WindowFullScreen) << hdReady
        << QRect(100, 60, 1000, 560) << false << true;
    // Leaving full screen, a 1024 x 768 normal place would not fit 720 in height, so the window
    // falls back to maximised at 1024 x 672.
    QTest::newRow("full screen from 1024x768 on 1920x1080, opened on 1280x720")
        << savedOn(1920, QRect(0, 0, 1920, 1080), QRect(448, 163, 1024, 768), Qt::WindowFullScreen) << hdReady
        << QRect(120, 0, 1024, 672) << true << true;
}

void TestMainWindow::geometryFromAnotherScreenSizeIsFitted()
{
    QFETCH(QByteArray, saved);
    QFETCH(QRect, available);
    QFETCH(QRect, normal);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);

    // Static because the handler below is a lambda without captures, which must convert to a plain
    // QtMessageHandler function pointer; cleared since its contents survive between rows.
    static QStringList warnings;
    warnings.clear();
    // Installed only around construction and restore and put back before the checks, so QtTest's
    // own output goes to the previous handler.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // The offscreen platform's own notes on what it cannot do are left out.
        if (type >= QtWarningMsg && !text.startsWith(QLatin1String("This plugin does not support")))
            warnings << text;
    });
    MainWindow window(testsupport::uiServices());
    window.restoreWindowGeometry(saved, available);
    qInstallMessageHandler(previous);
    // Any warning from constructing or restoring fails the row and prints every collected text.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(window.isFullScreen(), fullScreen);
    const QRect opened = window.normalGeometry();
    QCOMPARE(opened.size(), normal.size());
    if (!maximized)
        QCOMPARE(opened.topLeft(), normal.topLeft());
    // Even when maximised, the normal geometry has to lie wholly inside the available area.
    QVERIFY(available.contains(QRect(opened.topLeft(), opened.size())));
    if (fullScreen) {
        // QTRY_VERIFY keeps processing events until the window has left full screen or its timeout
        // passes.
        window.setFullScreenMode(false);
        QTRY_VERIFY(!window.isFullScreen());
    }
    // Checked after leaving full screen, so the full-screen rows show which state the window falls
    // back to.
    QCOMPARE(window.isMaximized(), maximized);
}

void TestMainWindow::windowComesBackWhereItWas_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("normal");

    // On a 1920 x 1080 screen under a window manager whose frame window has a border of its
    // own: Qt measures the frame one pixel short of it on the left and at the top.
    QTest::newRow("wholly on the screen") << QRect(299, 80, 1026, 789) << QRect(300, 100, 1024, 768);
    QTest::newRow("partly below the screen's bottom") << QRect(849, 360, 1026, 789) << QRect(850, 380, 1024, 768);
}

void TestMainWindow::windowComesBackWhereItWas()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, normal);

    // Saved on a screen as wide as this one, so that Qt takes the geometry as its own.
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    MainWindow window(testsupport::uiServices());
    // The width written is the running screen's own, so the bytes count as saved here; the frame
    // is wider by 1 at the left and top by 20, and the window must take the normal rectangle, not
    // the frame.
    window.restoreWindowGeometry(savedGeometry(screenWidth, frame, normal, Qt::WindowNoState), QRect(0, 0, 1920, 1080));
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.geometry(), normal);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Checked again after showing, so the show must not shift the window by the frame offsets, 1
    // to the left and 20 at the top in these rows.
    QCOMPARE(window.geometry(), normal);
}

void TestMainWindow::windowComesBackAfterASmallerScreen_data()
{
    QTest::addColumn<QByteArray>("left");  // as the window was closed on a 1920 x 1080 screen
    QTest::addColumn<int>("smallSessions");
    // Where the user puts the window, un-maximised, in the last session on the small screen;
    // null: they leave it as it opened.
    QTest::addColumn<QRect>("putThere");
    QTest::addColumn<QByteArray>("since");       // stored by an older version after those sessions
    QTest::addColumn<QRect>("normal");           // back on 1920 x 1080, outside maximised or full screen
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");

    // The window's place when it was closed on the large screen. Every byte array below names a
    // width of 1920, which differs from the 800-pixel offscreen screen, so the restores treat them
    // as saved elsewhere.
    const QRect place(448, 163, 1024, 768);
    const QRect framed = place.marginsAdded(MainWindow::FrameAllowance);
    const QByteArray normal = savedGeometry(1920, framed, place, Qt::WindowNoState);
    const QByteArray maximized = savedGeometry(1920, QRect(0, 0, 1920, 1053), place, Qt::WindowMaximized);
    const QByteArray fullScreen = savedGeometry(1920, QRect(0, 0, 1920, 1080), place, Qt::WindowFullScreen);
    const QRect low(800, 400, 1000, 560);  // wholly on 1920 x 1080, partly below 1280 x 720
    const QByteArray lowPlace = savedGeometry(1920, low.marginsAdded(MainWindow::FrameAllowance), low, Qt::WindowNoState);
    const QRect olderPlace(300, 100, 1024, 768);
    const QByteArray older = savedGeometry(1920, olderPlace.marginsAdded(MainWindow::FrameAllowance), olderPlace,
        Qt::WindowNoState);
    const QRect nothing;

    QTest::newRow("not maximised") << normal << 1 << nothing << QByteArray() << place << false << false;
    QTest::newRow("not maximised, three sessions on the small screen")
        << normal << 3 << nothing << QByteArray() << place << false << false;
    QTest::newRow("maximised by the user") << maximized << 1 << nothing << QByteArray() << place << true << false;
    QTest::newRow("full screen") << fullScreen << 1 << nothing << QByteArray() << place << false << true;
    QTest::newRow("moved onto the small screen") << lowPlace << 1 << nothing << QByteArray() << low << false << false;
    // With nothing stored, the first session on 1280 x 720 maximises; back on the large screen the
    // form's 1024 x 768 is expected, its position checked only when something was stored by then.
    QTest::newRow("the first start, maximised as the form does not fit")
        << QByteArray() << 1 << nothing << QByteArray() << QRect(QPoint(), QSize(1024, 768)) << false << false;
    // What the user changes on the small screen is their new choice, kept on the large one.
    QTest::newRow("un-maximised on the small screen")
        << normal << 1 << FittedToHdReady << QByteArray() << FittedToHdReady << false << false;
    const QRect moved(100, 50, 1024, 672);
    QTest::newRow("un-maximised and moved on the small screen")
        << normal << 1 << moved << QByteArray() << moved << false << false;
    QTest::newRow("an older version's geometry stored since wins")
        << normal << 1 << nothing << older << olderPlace << false << false;
}

void TestMainWindow::windowComesBackAfterASmallerScreen()
{
    QFETCH(QByteArray, left);
    QFETCH(int, smallSessions);
    QFETCH(QRect, putThere);
    QFETCH(QByteArray, since);
    QFETCH(QRect, normal);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);

    // What the window saves itself names the offscreen test screen, 800 pixels wide, which Qt
    // takes for a screen of another size, as it takes 1280 x 720 beside 1920 x 1080.
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect hdReady(0, 0, 1280, 720);
    QSettings* settings = appSettings();
    // Both extra geometry keys are removed so that no earlier row's sessions leak into this one;
    // only the plain geometry key is seeded, with the bytes left on the large screen.
    settings->remove(settingsKey(SGroup::MainWindow, SKey::UserGeometry));
    settings->remove(settingsKey(SGroup::MainWindow, SKey::ForcedGeometry));
    settings->setValue(QStringLiteral("mainWindow/geometry"), left);
    // Each session restores from whatever UserWindowGeometry::stored reads, shows and closes;
    // closing writes the window's geometry back, so each later session and the final restore read
    // what the previous session left.
    for (int session = 1; session <= smallSessions; ++session) {
        MainWindow window(testsupport::uiServices());
        window.restoreWindowGeometry(UserWindowGeometry::stored(settings), hdReady);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Only in the last small-screen session, and only for rows naming a place, does the user
        // act on the window.
        if (session == smallSessions && !putThere.isNull()) {
            // The window opened maximised with the fitted normal geometry, 1024 x 672 at (128,
            // 40).
            QVERIFY(window.isMaximized());
            QCOMPARE(window.normalGeometry(), FittedToHdReady);
            window.setWindowState(Qt::WindowNoState);
            // Where a window manager puts it: the offscreen platform does not give it back its
            // normal geometry.
            window.setGeometry(putThere);
        }
        // close() returns true only when the window accepted closing, so a refused close fails the
        // row here.
        QVERIFY(window.close());
    }
    // Overwrites the plain key after the sessions, as an older version would; the row expecting
    // olderPlace requires this value to be the one restored.
    if (!since.isEmpty())
        settings->setValue(QStringLiteral("mainWindow/geometry"), since);

    MainWindow window(testsupport::uiServices());
    const QByteArray stored = UserWindowGeometry::stored(settings);
    // The final restore is into 1920 x 1080, where the rows expect the place from before the small
    // screen, or the user's newer choice made there.
    window.restoreWindowGeometry(stored, fullHd);
    QCOMPARE(window.normalGeometry().size(), normal.size());
    if (!stored.isEmpty())  // else the window manager places it
        QCOMPARE(window.normalGeometry().topLeft(), normal.topLeft());
    QCOMPARE(window.isMaximized(), maximized);
    QCOMPARE(window.isFullScreen(), fullScreen);
}

void TestMainWindow::closeRequestWhileADialogBlocksTheWindow_data()
{
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<bool>("forTheWindow");
    QTest::addColumn<bool>("closes");

    QTest::newRow("options open") << true << true << true;
    QTest::newRow("nothing open: Qt's own close") << false << true << false;
    QTest::newRow("for another window") << true << false << false;
}

void TestMainWindow::closeRequestWhileADialogBlocksTheWindow()
{
    QFETCH(bool, dialogOpen);
    QFETCH(bool, forTheWindow);
    QFETCH(bool, closes);

    // Removed first so the rows where the window stays can check that nothing was written.
    appSettings()->remove(QStringLiteral("mainWindow/geometry"));
    // Values the filter is told to treat as the protocols and delete-window atoms; the request
    // below carries the same two, so matching rests only on these numbers.
    const uint32_t protocols = 301;
    const uint32_t deleteWindow = 302;
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog options(&window);
    if (dialogOpen) {
        options.open();
        QTRY_VERIFY(options.isVisible());
    }
    X11CloseRequestFilter filter(&window, protocols, deleteWindow);
    // Zero-initialised, then filled as a client message in 32-bit format with the delete-window
    // value in the first data word.
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    // Adding 1000 to the window's id names a different window, which the filter must leave alone.
    request.window = forTheWindow ? uint32_t(window.winId()) : uint32_t(window.winId()) + 1000;
    request.type = protocols;
    request.data.data32[0] = deleteWindow;
    testsupport::MessageRecorder messages;
    // Per the rows, the filter returns true only when it takes the request over itself, with a
    // dialog open and the request naming this window; false leaves the close to Qt.
    QCOMPARE(filter.nativeEventFilter("xcb_generic_event_t", &request, nullptr), closes);
    // The request names no problem: at most a debug line, which stays off the terminal.
    for (const auto& line : messages.lines())
        QVERIFY2(line.type == QtDebugMsg, qPrintable(line.text));
    if (closes) {
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(window.isShutDown());
        // Closing writes the window's geometry to the settings key, equal byte for byte to what
        // saveGeometry returns now.
        QCOMPARE(appSettings()->value(QStringLiteral("mainWindow/geometry")).toByteArray(), window.saveGeometry());
    } else {
        // Lets any queued close run before checking that the window is still up.
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isShutDown());
        QVERIFY(!appSettings()->contains(QStringLiteral("mainWindow/geometry")));
    }
    // Ends the options dialog whether or not it was opened, before it and the window are
    // destroyed.
    options.reject();
}

void TestMainWindow::closeThatGivesUpTellsTheUser()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A caller (below) that asks again each time its dialog is ended; the close comes while it
    // asks, and what it leaves is looked at while the caller still asks.
    bool asking = true;
    int asked = 0;
    QPointer<QDialog> current;
    QString toldText;
    bool openWhenTold = false;
    // Starts true so that, if the message box is never seen, the check that the window was not
    // closing fails.
    bool closingWhenTold = true;
    // A zero-delay timer fires once an event loop runs, that is inside the first dialog's exec, so
    // the close arrives while the caller is asking.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer look;
    QElapsedTimer waited;
    waited.start();
    // Every 20 ms the watcher looks for the message box named closeGivenUpMessage; once seen, it
    // records the text and the window's state, then closes the box.
    connect(&look, &QTimer::timeout, &window, [&] {
        auto* told = window.findChild<QMessageBox*>(QStringLiteral("closeGivenUpMessage"));
        if (told && told->isVisible()) {
            toldText = told->text();
            openWhenTold = window.isVisible() && !window.isShutDown();
            closingWhenTold = window.isClosing();
            told->close();
        } else if (waited.elapsed() < 60000) {
            return;
        }
        asking = false;
        look.stop();
        // Rejecting the dialog that is current ends its exec, so the while loop sees asking false
        // and stops opening new ones.
        if (current)
            current->reject();
    });
    look.start(20);
    // Each dialog ended by the close attempt is followed by a new one, imitating a caller that
    // asks again; asked counts how many were opened.
    while (asking) {
        QDialog dialog(&window);
        current = &dialog;
        ++asked;
        dialog.exec();
    }

    QVERIFY2(!toldText.isEmpty(), "the close gave up without a word");
    // More than two dialogs means the close met the asking caller again and again before giving
    // up.
    QVERIFY(asked > 2);
    QVERIFY2(toldText.contains(QStringLiteral("stays open")) && toldText.contains(QStringLiteral("dialog")),
        qPrintable(toldText));
    QVERIFY(openWhenTold);
    QVERIFY(!closingWhenTold);
    QTRY_VERIFY(!window.findChild<QMessageBox*>(QStringLiteral("closeGivenUpMessage")));
    // Once the dialog is gone, a close goes through.
    window.close();
    QTRY_VERIFY(window.isShutDown());
}

void TestMainWindow::floatingToolBarsStayAboveOwnWindowOnly()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The application-wide GuiServer; emitting its signals is how the view is told to show the
    // object toolbar and the spotlight's presenter toolbar.
    GuiServer* gui = CorvantaApplication::instance()->_guiServer;
    emit gui->showObjectToolBar(QRectF(40, 40, 100, 80), AnnotationTextProperties(), 0, 0);
    emit gui->getSpotLightProperties(true, QRectF(60, 60, 120, 120));

    SceneViewport* view = window.sceneViewport();
    const QList<QWidget*> bars{view->objectToolBar(0), view->presenterToolBar()};
    for (QWidget* bar : bars) {
        QVERIFY(bar);
        // Each bar uses the shared floating window flags, without bypassing the window manager,
        // and hangs under a widget whose top-level window is this main window.
        QCOMPARE(bar->windowFlags(), WidgetHelper::floatingWindowFlags());
        QVERIFY(!bar->windowFlags().testFlag(Qt::BypassWindowManagerHint));
        QCOMPARE(bar->parentWidget()->window(), &window);
    }
    // The window gives the object toolbar its style panel.
    QVERIFY(view->objectToolBar(0)->optionsPanel());
    // Both bars are hidden again through the same application-wide server the later tests use.
    emit gui->hideObjectToolBar(0);
    emit gui->hideSpotLightProperties();
}

void TestMainWindow::fullScreenFloatsTheBarAndEscapeLeaves()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MainToolBarWidget* bar = window.mainToolBar();
    // Recorded before entering full screen, so each exit can be checked against the window's
    // ordinary margins.
    const QMargins margins = window.centralWidget()->layout()->contentsMargins();

    QSignalSpy committed(&window, &MainWindow::fullScreenModeChanged);
    window.setFullScreenMode(true);
    QTRY_VERIFY(window.isFullScreen());
    // Exactly one change signal for one entry.
    QCOMPARE(committed.count(), 1);
    QVERIFY(!sideBar(window)->isVisible());
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), QMargins());
    QVERIFY2(bar->isWindow(), "the bottom bar floats over the full-screen picture");
    // The live view fills the full-screen window.
    QTRY_COMPARE(window.sceneViewport()->size(), window.size());
    const QRect screen = window.screen()->availableGeometry();
    // The floating bar rests on the bottom edge of the screen's available area.
    QCOMPARE(bar->geometry().bottom(), screen.bottom());
    // Centred when it fits; the offscreen test screen is narrower than the bar can get.
    if (bar->width() <= screen.width() - 10)
        QVERIFY2(std::abs(bar->geometry().center().x() - screen.center().x()) <= 1,
        qPrintable(QStringLiteral("bar %1,%2 %3x%4 on a screen %5 wide").arg(bar->x()).arg(bar->y()).arg(bar->width()).arg(bar->height()).arg(screen.width())));

    // Escape through the application's key filter.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTRY_VERIFY(!window.isFullScreen());
    QVERIFY(!bar->isWindow());
    QVERIFY(sideBar(window)->isVisible());
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), margins);

    // Twice in, once out: the margins were recorded at the first entry only.
    window.setFullScreenMode(true);
    window.setFullScreenMode(true);
    // Had the second entry recorded the zero full-screen margins, leaving would bring back zeros
    // and the comparison below would fail.
    window.setFullScreenMode(false);
    QTRY_VERIFY(!window.isFullScreen());
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), margins);
}

void TestMainWindow::fullScreenNeverShowsAHiddenSideBar()
{
    // Written before the window is constructed, since the window reads the setting when it is
    // built.
    appSettings()->setValue("mainWindow/hasSideBar", false);
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(!sideBar(window)->isVisible());
    window.setFullScreenMode(true);
    QTRY_VERIFY(window.isFullScreen());
    window.setFullScreenMode(false);
    QTRY_VERIFY(!window.isFullScreen());
    QVERIFY(!sideBar(window)->isVisible());
    // Leaving full screen leaves the side bar hidden and its dummy shown in its place.
    QVERIFY(sideBarDummy(window)->isVisible());
}

void TestMainWindow::sideBarToggles()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(sideBar(window)->isVisible());
    // Switching through the main toolbar also stores the choice, as the settings check below
    // shows.
    window.mainToolBar()->setSideBarVisible(false);
    QVERIFY(!sideBar(window)->isVisible());
    QVERIFY(sideBarDummy(window)->isVisible());
    QCOMPARE(appSettings()->value("mainWindow/hasSideBar").toBool(), false);
    window.mainToolBar()->setSideBarVisible(true);
    QVERIFY(sideBar(window)->isVisible());
    QVERIFY(!sideBarDummy(window)->isVisible());
}

void TestMainWindow::undoRedoKeysReachTheUndoManager_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("done");

    // Kept as int because the data column stores modifiers as int; they become
    // Qt::KeyboardModifiers when the event is built.
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("undo at the window") << "window" << int(Qt::Key_Z) << ctrl << "undo";
    QTest::newRow("redo at the window") << "window" << int(Qt::Key_Z) << ctrlShift << "redo";
    QTest::newRow("undo at the view") << "view" << int(Qt::Key_Z) << ctrl << "undo";
    QTest::newRow("redo at the main toolbar") << "main toolbar" << int(Qt::Key_Z) << ctrlShift << "redo";
    QTest::newRow("undo at a tool toolbar") << "tool toolbar" << int(Qt::Key_Z) << ctrl << "undo";
    // The window is not in full screen here, yet Escape is still recorded as leaving it, so the
    // handler's choice does not depend on that state.
    QTest::newRow("escape at the view") << "view" << int(Qt::Key_Escape) << 0 << "leave full screen";
    // A Control key other than Z reaches none of the hooks, leaving the recorded list empty.
    QTest::newRow("other keys pass") << "window" << int(Qt::Key_A) << ctrl << "";
}

void TestMainWindow::undoRedoKeysReachTheUndoManager()
{
    QFETCH(QString, receiver);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, done);

    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Installed last, so it sees the keys before the window's own filter.
    auto* filter = new RecordingEscHandler(&window);
    // The filter is parented to the window, so it goes away with it, and Qt removes destroyed
    // objects from the application's filters.
    qApp->installEventFilter(filter);

    const QMap<QString, QWidget*> receivers{{"window", &window}, {"view", window.sceneViewport()},
        {"main toolbar", window.mainToolBar()}, {"tool toolbar", window.annotationToolBar()}};
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // sendEvent delivers at once through the application's filters, so done is filled before the
    // comparison.
    QCoreApplication::sendEvent(receivers.value(receiver), &press);
    QCOMPARE(filter->done.join(','), done);
}

void TestMainWindow::keysOfOtherWindowsPassUntouched()
{
    MainWindow window(testsupport::uiServices());
    // The main window is never shown in this test; only its filter is in place.
    auto* filter = new RecordingEscHandler(&window);
    qApp->installEventFilter(filter);

    // A top-level dialog of its own, not a child of the main window.
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.show();
    QTest::keyClicks(field, "typed");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(filter->done.isEmpty());
    // Ctrl+Z reached the line edit, which undid the typing itself, so the filter let it through.
    QVERIFY2(field->text() != "typed", "the field undid the typing itself");
}

void TestMainWindow::recordingTimeBlinksDuringCountdown()
{
    MainWindow window(testsupport::uiServices());
    auto* label = statusRow(window, "recordTimeLabel");
    // The same object name exists in the status row and in the main toolbar; the status label is
    // set directly, the toolbar label blinks.
    auto* barLabel = window.mainToolBar()->findChild<QLabel*>("recordTimeLabel");
    GuiServer* gui = CorvantaApplication::instance()->_guiServer;

    emit gui->recordStatusChange(record::RecordStatus(record::RecordStatus::Countdown));
    QCOMPARE(label->text(), QStringLiteral("--:--:--"));
    QVERIFY(!label->isHidden());
    // QTRY_COMPARE polls while processing events, first until the blinking label is empty, then
    // until the text comes back.
    QTRY_COMPARE(barLabel->text(), QString());
    QTRY_COMPARE(barLabel->text(), QStringLiteral("--:--:--"));

    // A time during the countdown ends the blinking at once.
    emit gui->recordingTimeChange(QTime(0, 0, 5));
    QCOMPARE(barLabel->text(), QStringLiteral("00:00:05"));
    // Two full blink intervals pass with the text unchanged, so the blinking has stopped.
    QTest::qWait(2 * MainWindow::RecordBlinkIntervalMs);
    QCOMPARE(barLabel->text(), QStringLiteral("00:00:05"));

    emit gui->recordStatusChange(record::RecordStatus(record::RecordStatus::Stopped));
    // Stopping the recording hides the status row's time label.
    QVERIFY(label->isHidden());
}

void TestMainWindow::shareBarHidesOnlyShownToolBars()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.annotateToolBarSetVisible(true);
    // Before the share bar activates, the annotation toolbar is shown and the presenter toolbar
    // hidden by the user.
    window.presenterToolBarSetVisible(false);
    auto* share = window.findChild<ShareToolBarWidget*>("shareToolBarWidget");

    // Activation hides every toolbar that was shown.
    emit share->toolBarActiveChanged(true);
    QVERIFY(window.annotationToolBar()->isHidden());
    QVERIFY(window.presenterToolBar()->isHidden());
    emit share->toolBarActiveChanged(false);
    // Sent twice, so a repeated deactivation must not show the toolbar the user had hidden before.
    emit share->toolBarActiveChanged(false);
    QVERIFY(!window.annotationToolBar()->isHidden());
    QVERIFY2(window.presenterToolBar()->isHidden(), "a toolbar the user hid stays hidden");
    // Hides the annotation toolbar again before the window is destroyed.
    window.annotateToolBarSetVisible(false);
}

void TestMainWindow::statusTexts()
{
    // With no resolution stored, the status text reads None.
    appSettings()->remove("mainCamera/resolution");
    appSettings()->setValue("snapshots/imageFormat", ImageFormat::Png.id());
    MainWindow window(testsupport::uiServices());
    QCOMPARE(statusRow(window, "cameraResolutionLabel")->text(), QStringLiteral("Video: <b>None</b>"));
    QCOMPARE(statusRow(window, "snapshotsFormatLabel")->text(), QStringLiteral("Snapshots: <b>Png</b>"));
    // 2.26 is shown with one decimal as 2.3.
    emit window.mainToolBar()->showCurrentZoom(2.26);
    QCOMPARE(statusRow(window, "zoomLabel")->text(), QStringLiteral("Zoom: <b>2.3</b>"));
    // The texts are filled even though the status row itself stays hidden.
    QVERIFY(!statusRow<QWidget>(window, nullptr)->isVisibleTo(&window));
}

LUMORA_APPLICATION_TEST_MAIN(TestMainWindow)
void TestMainWindow::whatsNewWaitsForAModalDialog_data()
{
    QTest::addColumn<bool>("modalOpen");
    QTest::newRow("nothing open") << false;
    QTest::newRow("the options open") << true;
}

void TestMainWindow::whatsNewWaitsForAModalDialog()
{
    QFETCH(bool, modalOpen);
    // Stored version 0, which the rows of this test treat as never having shown it.
    appSettings()->setValue(SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion, 0);
    QDialog options;
    // Opened before the window is constructed, so it is already up when the window's deferred
    // start runs.
    options.setModal(true);
    if (modalOpen) {
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
    }
    int shown = 0;
    UiServices services = testsupport::uiServices();
    // Replaces the real dialog with a counter, so the test sees each attempt to show it.
    services.showWhatsNew = [&shown] { ++shown; };
    MainWindow window(services);
    window.show();

    if (modalOpen) {
        // Five times the deferred start delay passes with nothing shown while the modal dialog is
        // open.
        QTest::qWait(5 * MainWindow::DeferredStartDelayMs);
        QCOMPARE(shown, 0);
        options.accept();
    }
    QTRY_COMPARE(shown, 1);
    // After showing, the stored version becomes 1, so a later start does not show it again.
    QCOMPARE(appSettings()->value(SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion).toInt(), 1);
    // Another five delays pass without a second showing.
    QTest::qWait(5 * MainWindow::DeferredStartDelayMs);
    QCOMPARE(shown, 1);
}

void TestMainWindow::whatsNewOnlyWithoutAStoredVersion_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    // Nothing stored and a value that is not a number both show it; the stored versions 1 and 7 do
    // not.
    QTest::newRow("first start") << QVariant() << true;
    QTest::newRow("version 1") << QVariant(1) << false;
    QTest::newRow("a later version") << QVariant(7) << false;
    QTest::newRow("not a number") << QVariant("x") << true;
}

void TestMainWindow::whatsNewOnlyWithoutAStoredVersion()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    const QString key = SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion;
    if (stored.isValid())
        appSettings()->setValue(key, stored);
    else
        appSettings()->remove(key);
    int opened = 0;
    UiServices services = testsupport::uiServices();
    services.showWhatsNew = [&opened] { ++opened; };
    MainWindow window(services);
    window.show();
    QTest::qWait(5 * MainWindow::DeferredStartDelayMs);
    QCOMPARE(opened, int(shown));
    // When shown, the key is set to 1; otherwise the stored value is left as it was.
    QCOMPARE(appSettings()->value(key), shown ? QVariant(1) : stored);
}

void TestMainWindow::wheelAndPinchOnTheViewZoomAtThePointer()
{
    MainWindow window(testsupport::uiServices());
    MainToolBarWidget* bar = window.mainToolBar();
    // Starts from zoom 1 with a null point, so the gesture and the wheel below start from a known
    // value.
    bar->setZoomValue(1.0, QPointF());
    // Each emission records its arguments; index 1 is the point the zoom centres on.
    QSignalSpy engineZoom(CorvantaApplication::instance()->_engineClient, &EngineInterface::setZoom);

    // Two fingers spread to twice the size over (50, 60).
    emit window.sceneViewport()->gestureZoom(QPointF(50, 60), 2.0);
    // The spread of 2.0 on zoom 1 sets the bar's zoom to 2.0 and sends one engine zoom at the
    // fingers' point.
    QVERIFY(qFuzzyCompare(bar->zoomValue(), 2.0));
    QCOMPARE(engineZoom.count(), 1);
    QCOMPARE(engineZoom.at(0).at(1).toPointF(), QPointF(50, 60));

    // One notch of the wheel over (30, 40): one page step, two slider steps of 24 per doubling.
    const QWheelEvent notch(QPointF(30, 40), QPointF(130, 140), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    emit window.sceneViewport()->wheeled(notch);
    // Zoom 2.0 lies 24 steps above 1; two more steps give 2^(26/24), about 2.119.
    QVERIFY(qFuzzyCompare(bar->zoomValue(), std::pow(2.0, 26.0 / 24)));
    QCOMPARE(engineZoom.count(), 2);
    QCOMPARE(engineZoom.at(1).at(1).toPointF(), QPointF(30, 40));
}

#include "tst_mainwindow.moc"
