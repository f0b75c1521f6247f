/*
 * Drives the main window's scene viewport inside a running application. Tools and presenter tools
 * arrive as engine signals, input comes as synthetic mouse, wheel and key events, and toolbar
 * requests come from the GUI client; the tests check what the viewport emits to the scene and
 * engine and which widgets it shows. One main window is built in initTestCase and shared by every
 * test, so init resets the tool, the presenter tool, focus and the active window before each.
 * InputLog turns the viewport's and engine's signals into one readable line per gesture. That line
 * is compared with expectations written in logical pixels and scaled by the device pixel ratio.
 * deviceRatioTwo reruns the test program at scale factor 2.
 */
#include "camera/transformmanager.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/drawenginescene.h"
#include "engine/simpleannotpen.h"
#include "support/applicationfixture.h"
#include "support/enginefixtures.h"
#include "support/messageboxanswer.h"
#include "support/scalefactorrun.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "view/editobjecttoolbar.h"
#include "view/editpresentertoolbar.h"
#include "view/presentercontrol.h"
#include "view/sceneviewport.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

namespace {

CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

// The same client object carries the tool commands tests emit to the viewport and the requests the
// viewport makes of the engine, which InputLog listens to.
EngineClient* engine()
{
    return app()->_engineClient;
}

// What the viewport sent to the scene and the engine during one gesture.
struct InputLog
{
    // Connections use a context object owned by the log, so destroying the log disconnects them
    // and each log only records the gesture made during its lifetime.
    explicit InputLog(SceneViewport* view)
    {
        QObject::connect(view, &ViewOut::mousePress, &context,
                         [this](const QPointF& p, Qt::MouseButtons, Qt::KeyboardModifiers, int) {
                             entries << QStringLiteral("press %1,%2").arg(p.x()).arg(p.y());
                         });
        QObject::connect(view, &ViewOut::mouseRelease, &context,
                         [this](const QPointF& p, Qt::MouseButtons b, Qt::KeyboardModifiers, int) {
                             entries << QStringLiteral("release %1,%2 %3").arg(p.x()).arg(p.y()).arg(int(b));
                         });
        QObject::connect(view, &ViewOut::mouseMoveMulti2, &context,
                         [this](const std::unordered_map<int, std::vector<QPointF>>& points, Qt::MouseButtons b,
                                Qt::KeyboardModifiers) {
                             if (b == Qt::NoButton)
                                 return;  // hovering, not part of a gesture
                             // Logs only the newest point under key 0 of the batch, so one entry
                             // stands for one move.
                             const QPointF p = points.at(0).back();
                             entries << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y());
                         });
        QObject::connect(engine(), &EngineInterface::beginPanViewport, &context, [this](const QPointF& p) {
            entries << QStringLiteral("pan begin %1,%2").arg(p.x()).arg(p.y());
        });
        QObject::connect(engine(), &EngineInterface::panViewportBy, &context, [this](const QPointF& d) {
            entries << QStringLiteral("pan by %1,%2").arg(d.x()).arg(d.y());
        });
        QObject::connect(engine(), &EngineInterface::endPanViewport, &context,
                         [this] { entries << QStringLiteral("pan end"); });
        // A snapshot request is what starts dragging content out of the view, so it is logged as
        // "drag out".
        QObject::connect(engine(), &EngineInterface::getSnapshot, &context,
                         [this](const QUuid&) { entries << QStringLiteral("drag out"); });
        QObject::connect(engine(), &EngineInterface::mouseDoubleClick, &context,
                         [this](const QPointF& p, Qt::MouseButtons, Qt::KeyboardModifiers) {
                             entries << QStringLiteral("double click %1,%2").arg(p.x()).arg(p.y());
                         });
        QObject::connect(engine(), &EngineInterface::resetTransform, &context,
                         [this] { entries << QStringLiteral("reset"); });
    }
    // Entries are joined with "; ", which is the form the expected strings in the data tables use.
    QString text() const { return entries.join(QStringLiteral("; ")); }

    QObject context;
    QStringList entries;
};

}  // namespace

// All tests share one window, view and application, so each test has to leave presenter tools,
// zoom and toolbars as it found them.
class SceneViewportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void toolChoicesSetToolCursorAndStrokeSource_data();
    void toolChoicesSetToolCursorAndStrokeSource();
    void presenterToolKeepsStrokeSourceOff();
    void pointerGestures_data();
    void pointerGestures();
    void pressWhileAnotherWindowIsActiveIsIgnored();
    void doubleClick_data();
    void doubleClick();
    void wheelReachesZoomOnlyWithoutButtons();
    void objectToolBarIsReusedAndPlacedInLogicalPixels();
    void deleteKeysAskBeforeDeleting_data();
    void deleteKeysAskBeforeDeleting();
    void copyAndPasteKeys();
    void presenterToolBarHidesAtOnceAndIsDeletedLater();
    void presenterToolBarClosedFromItsOwnEventFilter();
    void timeStampPropertiesFromSettings_data();
    void timeStampPropertiesFromSettings();
    void snapshotDrawModeSendsEveryPressToScene();
    void penDragDrawsStrokeOnScene();
    void deviceRatioTwo();

private:
    // QTest events are sent to the window handle, so positions given in view coordinates are
    // mapped into the window first.
    QPoint inWindow(const QPoint& p) const { return m_view->mapTo(m_window, p); }
    void press(const QPoint& p, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(m_window->windowHandle(), b, m, inWindow(p));
    }
    void move(const QPoint& p) { QTest::mouseMove(m_window->windowHandle(), inWindow(p)); }
    void release(const QPoint& p, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseRelease(m_window->windowHandle(), b, m, inWindow(p));
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // The key goes to the window and reaches whichever widget has focus, so tests set focus on
        // the view first.
        QTest::keyClick(m_window->windowHandle(), Qt::Key(k), m);
    }
    // The device pixel ratio is rounded to an integer, which is what expectations are multiplied
    // by.
    int ratio() const { return qRound(qApp->devicePixelRatio()); }

    MainWindow* m_window = nullptr;
    SceneViewport* m_view = nullptr;
};

void SceneViewportTest::initTestCase()
{
    // With a camera chosen the window starts it instead of opening the options over the view.
    testsupport::prepareApplication();
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    app()->createMainWindow();
    m_window = app()->_mainWindow.get();
    m_view = m_window->sceneViewport();
    // Activation is awaited because a press while another window is active is ignored, as a later
    // test shows.
    m_window->resize(640, 480);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // These checks pin the view's name, its focus policy, drop acceptance and mouse tracking,
    // which hovering and the key tests rely on.
    QCOMPARE(m_view->objectName(), QStringLiteral("sceneViewport"));
    QCOMPARE(m_view->focusPolicy(), Qt::ClickFocus);
    QVERIFY(m_view->acceptDrops());
    QVERIFY(m_view->hasMouseTracking());
}

void SceneViewportTest::init()
{
    // noneSelected puts the viewport back to no tool; a tool id of 0 is used throughout.
    emit engine()->noneSelected(0);
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool::None);
    m_view->setFocus();
    QApplication::setActiveWindow(m_window);
}

void SceneViewportTest::toolChoicesSetToolCursorAndStrokeSource_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("cursor");  // -1: no cursor request
    QTest::addColumn<bool>("strokeInput");

    // Tool is the viewport's tool number as an int; cursor is the CursorTypes value requested
    // through the GUI client.
    QTest::newRow("none") << "noneSelected" << 0 << int(CursorTypes::Pan) << false;
    QTest::newRow("pen") << "penSelected" << 1 << int(CursorTypes::Pen) << true;
    QTest::newRow("highlighter") << "highlighterSelected" << 1 << int(CursorTypes::Pen) << true;
    QTest::newRow("shape") << "ellipseFilledSelected" << 2 << int(CursorTypes::Pen) << false;
    QTest::newRow("selection") << "selectionTools" << 3 << int(CursorTypes::Select) << false;
    QTest::newRow("text") << "textSelected" << 2 << int(CursorTypes::Text) << false;
    QTest::newRow("image") << "imageSelected" << 2 << int(CursorTypes::Image) << false;
    QTest::newRow("object eraser") << "eraseobjectSelectedTEST" << 2 << int(CursorTypes::Eraser) << false;
    QTest::newRow("path eraser's own") << "erasepathSelectedTEST" << 2 << int(CursorTypes::Eraser) << false;
    // The pen is chosen beforehand, so the plain eraser keeps the pen's stroke input on and
    // requests no cursor.
    QTest::newRow("eraser leaves cursor and source") << "eraseSelectedTEST" << 2 << -1 << true;
}

void SceneViewportTest::toolChoicesSetToolCursorAndStrokeSource()
{
    QFETCH(QString, command);
    QFETCH(int, tool);
    QFETCH(int, cursor);
    QFETCH(bool, strokeInput);

    // Starting every row from the pen gives one known previous tool; the spy is made after it, so
    // the pen's own cursor request is not counted.
    emit engine()->penSelected(0);
    QSignalSpy cursors(app()->_guiClient, &GuiInterface::setCustomCursor);
    // imageSelected takes a path as well as the id, so it cannot go through the one-argument call
    // below.
    if (command == QLatin1String("imageSelected"))
        emit engine()->imageSelected(QString(), 0);
    else
        QVERIFY(QMetaObject::invokeMethod(engine(), command.toLatin1().constData(), Q_ARG(int, 0)));

    QCOMPARE(int(m_view->tool()), tool);
    QCOMPARE(m_view->isStrokeInputEnabled(), strokeInput);
    if (cursor < 0) {
        QCOMPARE(cursors.count(), 0);
    } else {
        QCOMPARE(cursors.count(), 1);
        QCOMPARE(int(cursors.at(0).at(0).value<CursorTypes>()), cursor);
        // The cursor request carries the same id 0 that the tool command used.
        QCOMPARE(cursors.at(0).at(1).toInt(), 0);
    }
}

void SceneViewportTest::presenterToolKeepsStrokeSourceOff()
{
    PresenterControl* presenter = app()->_presenterControl;
    presenter->enableLaser(true);
    emit engine()->penSelected(0);
    // With the laser on, choosing the pen leaves stroke input off.
    QVERIFY(!m_view->isStrokeInputEnabled());

    presenter->enableLaser(false);
    // Turning the laser off re-enables stroke input for the pen that is still selected, and the
    // magnifier disables it again.
    QVERIFY(m_view->isStrokeInputEnabled());
    presenter->enableMagnify(true);
    QVERIFY(!m_view->isStrokeInputEnabled());
    // Switched off again so later tests start with no presenter tool.
    presenter->enableMagnify(false);
}

void SceneViewportTest::pointerGestures_data()
{
    // Positions are logical; what the scene and engine get is in device pixels (shown for ratio 1
    // and scaled by the test).
    QTest::addColumn<QString>("toolCommand");
    QTest::addColumn<int>("presenterTool");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QString>("expected");

    const int left = Qt::LeftButton;
    const int none = Qt::NoModifier;
    // From (10,10) to (30,25) the pan moves by (20,15); the scene sees no press, move or release.
    QTest::newRow("no tool: left drag pans") << "noneSelected" << 0 << left << none << QPoint(30, 25)
                                             << "pan begin 10,10; pan by 20,15; pan end";
    // Presenter tool 4 is the laser; with it on, the drag reaches the scene instead of panning.
    QTest::newRow("no tool, laser on: scene gets it")
        << "noneSelected" << 4 << left << none << QPoint(30, 25) << "press 10,10; move 30,25; release 30,25 1";
    QTest::newRow("pen: scene gets it") << "penSelected" << 0 << left << none << QPoint(30, 25)
                                        << "press 10,10; move 30,25; release 30,25 1";
    QTest::newRow("right button goes to scene") << "noneSelected" << 0 << int(Qt::RightButton) << none
                                                << QPoint(30, 25) << "press 10,10; move 30,25; release 30,25 2";
    // With no move the middle click logs only its release, button value 4.
    QTest::newRow("middle click: release only") << "penSelected" << 0 << int(Qt::MiddleButton) << none
                                                << QPoint(10, 10) << "release 10,10 4";
    // The offset (1,2) adds up to 3, below the start distance of 10, so no drag-out begins and the
    // press itself is not logged.
    QTest::newRow("alt drag below start distance")
        << "penSelected" << 0 << left << int(Qt::AltModifier) << QPoint(11, 12)
        << "move 11,12; release 11,12 1";
    // The offset (6,4) adds up to 10, the start distance, so a drag-out starts in place of moves.
    QTest::newRow("alt drag reaching start distance starts drag-out")
        << "penSelected" << 0 << left << int(Qt::AltModifier) << QPoint(16, 14) << "drag out; release 16,14 1";
}

void SceneViewportTest::pointerGestures()
{
    QFETCH(QString, toolCommand);
    QFETCH(int, presenterTool);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QPoint, to);
    QFETCH(QString, expected);

    // The alt-drag rows depend on the start distance being exactly 10.
    QCOMPARE(QApplication::startDragDistance(), 10);
    QVERIFY(QMetaObject::invokeMethod(engine(), toolCommand.toLatin1().constData(), Q_ARG(int, 0)));
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool(presenterTool));
    InputLog log(m_view);
    const auto b = Qt::MouseButton(button);
    const auto m = Qt::KeyboardModifiers(modifiers);
    // A right press also opens the main window's context menu, which runs modally: close it.
    QTimer closeMenu;
    // The timer fires every 20 ms while the gesture runs and stops when it is destroyed at the end
    // of the function.
    connect(&closeMenu, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closeMenu.start(20);
    press(QPoint(10, 10), b, m);
    // A gesture that ends where it started sends no move.
    if (to != QPoint(10, 10))
        move(to);
    release(to, b, m);
    // The presenter tool is cleared before comparing, so it is not left on for later tests.
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool::None);

    // Device pixels: every number of the expectation times the ratio.
    QString scaled = expected;
    // Every "x,y" pair is multiplied by the ratio while other text, such as the button number
    // after a release, stays as it is; at ratio 2 "pan by 20,15" becomes "pan by 40,30".
    if (ratio() != 1) {
        QRegularExpression number(QStringLiteral("(\\d+),(\\d+)"));
        QString out;
        int last = 0;
        for (auto it = number.globalMatch(expected); it.hasNext();) {
            const auto match = it.next();
            out += expected.mid(last, match.capturedStart() - last);
            out += QStringLiteral("%1,%2").arg(match.captured(1).toInt() * ratio()).arg(match.captured(2).toInt() * ratio());
            last = match.capturedEnd();
        }
        // The text after the last pair, such as " 1" or "; pan end", is appended unchanged.
        scaled = out + expected.mid(last);
    }
    QCOMPARE(log.text(), scaled);
    // Every gesture, panning or not, must end with panning off.
    QVERIFY(!m_view->isPanning());
}

void SceneViewportTest::pressWhileAnotherWindowIsActiveIsIgnored()
{
    emit engine()->penSelected(0);
    QDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    InputLog log(m_view);
    // The press is sent straight to the view, skipping the window's routing, so the view's own
    // check against the active window is what gets tested.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &event);
    // The event is accepted, yet nothing reaches the scene or the engine.
    QVERIFY(event.isAccepted());
    QCOMPARE(log.text(), QString());
}

void SceneViewportTest::doubleClick_data()
{
    QTest::addColumn<QString>("toolCommand");
    QTest::addColumn<int>("presenterTool");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("pipMode");
    QTest::addColumn<QString>("expected");

    const int left = Qt::LeftButton;
    // Without a tool, a left double click asks the engine to reset the transform.
    QTest::newRow("no tool resets the view") << "noneSelected" << 0 << left << false << "reset";
    QTest::newRow("laser on still resets") << "noneSelected" << 4 << left << false << "reset";
    // Presenter tool 1 is the spotlight; with it on, the double click goes to the engine as a
    // double click.
    QTest::newRow("spotlight on goes to engine") << "noneSelected" << 1 << left << false << "double click 20,20";
    QTest::newRow("text tool goes to engine") << "textSelected" << 0 << left << false << "double click 20,20";
    QTest::newRow("right does nothing") << "noneSelected" << 0 << int(Qt::RightButton) << false << "";
    // In inset mode, begun with beginPipTransform, even the right button reaches the engine.
    QTest::newRow("right in inset mode goes to engine")
        << "noneSelected" << 0 << int(Qt::RightButton) << true << "double click 20,20";
}

void SceneViewportTest::doubleClick()
{
    QFETCH(QString, toolCommand);
    QFETCH(int, presenterTool);
    QFETCH(int, button);
    QFETCH(bool, pipMode);
    QFETCH(QString, expected);

    QVERIFY(QMetaObject::invokeMethod(engine(), toolCommand.toLatin1().constData(), Q_ARG(int, 0)));
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool(presenterTool));
    if (pipMode)
        m_view->beginPipTransform(QStringLiteral("cam"));
    // Zoom is set to 2 first so that a reset shows up as the toolbar's zoom returning to 1.
    m_window->setCurrentZoom(2.0);
    InputLog log(m_view);
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(20, 20), Qt::MouseButton(button),
                      Qt::MouseButton(button), Qt::NoModifier);
    QApplication::sendEvent(m_view, &event);
    // The inset mode is ended before the checks, so a failing comparison does not leave it on.
    if (pipMode)
        m_view->endPipTransform(QStringLiteral("cam"));
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool::None);

    // Positions are scaled by the ratio; the empty expectation of the right-button row has nothing
    // to replace.
    expected.replace(QStringLiteral("20,20"), QStringLiteral("%1,%1").arg(20 * ratio()));
    QCOMPARE(log.text(), expected);
    // A reset also puts the window's zoom back to 1.
    QCOMPARE(m_window->mainToolBar()->zoomValue(), expected == QLatin1String("reset") ? 1.0 : 2.0);
    // Zoom goes back to 1 for the following tests.
    m_window->setCurrentZoom(1.0);
}

void SceneViewportTest::wheelReachesZoomOnlyWithoutButtons()
{
    int wheels = 0;
    QObject context;
    // The context object ends the connection when this test returns.
    connect(m_view, &SceneViewport::wheeled, &context, [&wheels](const QWheelEvent&) { ++wheels; });
    // An angle delta of 120 is one wheel notch.
    QWheelEvent free(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &free);
    QCOMPARE(wheels, 1);
    QWheelEvent held(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::LeftButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &held);
    // A wheel turned while a button is held is not passed on, so the count stays at 1.
    QCOMPARE(wheels, 1);
}

void SceneViewportTest::objectToolBarIsReusedAndPlacedInLogicalPixels()
{
    AnnotationTextProperties style;
    style.size = 3;
    const QRectF bounds(200, 100, 400, 300);  // device pixels
    // The call passes the style, a type option of 2 and an id of 0; the toolbar is then fetched by
    // that id.
    emit app()->_guiClient->showObjectToolBar(bounds, style, 2, 0);
    EditObjectToolBar* toolBar = m_view->objectToolBar(0);
    QVERIFY(toolBar);
    QVERIFY(toolBar->isVisible());
    QCOMPARE(toolBar->parent(), m_view);
    const int r = ratio();
    // At ratio 2 the device rect (200,100,400,300) becomes a logical (100,50) sized 200x150,
    // mapped to global coordinates.
    const QPoint topLeft = m_view->mapToGlobal(QPoint(200 / r, 100 / r));
    QCOMPARE(toolBar->objectRect(), QRect(topLeft, QSize(400 / r, 300 / r)));
    QCOMPARE(toolBar->viewRect(), QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()));
    QCOMPARE(toolBar->typeOpt(), 2);

    // A second request for the same id reuses the toolbar and only updates its type option.
    emit app()->_guiClient->showObjectToolBar(bounds.translated(10, 0), style, 0, 0);
    QCOMPARE(m_view->objectToolBar(0), toolBar);
    QCOMPARE(toolBar->typeOpt(), 0);

    // Hiding another id leaves this toolbar in place.
    emit app()->_guiClient->hideObjectToolBar(1);
    QCOMPARE(m_view->objectToolBar(0), toolBar);
    QPointer<EditObjectToolBar> watch(toolBar);
    emit app()->_guiClient->hideObjectToolBar(0);
    QVERIFY(!m_view->objectToolBar(0));
    // The toolbar is deleted later, so the guarded pointer is polled until the deletion has run.
    QTRY_VERIFY(!watch);
}

void SceneViewportTest::deleteKeysAskBeforeDeleting_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deletes");

    QTest::newRow("Delete, Yes") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << int(QMessageBox::Yes) << 1;
    QTest::newRow("Delete, No") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << int(QMessageBox::No) << 0;
    QTest::newRow("Ctrl+Backspace, Yes")
        << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << true << int(QMessageBox::Yes) << 1;
    // An answer of -1 means no message box is expected and none is answered.
    QTest::newRow("Delete, nothing selected") << int(Qt::Key_Delete) << int(Qt::NoModifier) << false << -1 << 0;
}

void SceneViewportTest::deleteKeysAskBeforeDeleting()
{
    QFETCH(int, keyCode);
    QFETCH(int, modifiers);
    QFETCH(bool, selected);
    QFETCH(int, answer);
    QFETCH(int, deletes);

    // A shown object toolbar is what marks an object as selected here.
    if (selected)
        emit app()->_guiClient->showObjectToolBar(QRectF(10, 10, 50, 50), AnnotationTextProperties(), 0, 0);
    QSignalSpy deleted(engine(), &EngineInterface::deleteObject);
    QString question;
    // The helper answers the next message box with the given button and copies its text into
    // question.
    if (answer >= 0)
        testsupport::answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    m_view->setFocus();
    key(keyCode, Qt::KeyboardModifiers(modifiers));
    // The toolbar is hidden again so the selection does not carry into later rows.
    emit app()->_guiClient->hideObjectToolBar(0);

    QCOMPARE(deleted.count(), deletes);
    if (answer >= 0)
        QCOMPARE(question, QStringLiteral("Delete Object?"));
    if (deletes)
        QCOMPARE(deleted.at(0).at(0).toInt(), 0);
}

void SceneViewportTest::copyAndPasteKeys()
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* onClipboard = new QMimeData;
    onClipboard->setText(QStringLiteral("pasted text"));
    QGuiApplication::clipboard()->setMimeData(onClipboard);
    QString pasted;
    int position = -1;
    // A non-empty starting rect shows that paste really sends an empty one.
    QRectF placed(1, 1, 1, 1);
    QObject context;
    connect(engine(), &EngineInterface::addObject, &context,
            [&](const QMimeData& data, const ObjectPosition& where, const QRectF& rect) {
                pasted = data.text();
                position = where;
                placed = rect;
            });
    QSignalSpy copies(engine(), &EngineInterface::copyObjectToClipboard);

    m_view->setFocus();
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pasted, QStringLiteral("pasted text"));
    QCOMPARE(position, int(ObjectPosition::ViewCenter));
    // Pasting places the object at the view's centre and gives no explicit rect.
    QCOMPARE(placed, QRectF());

    key(Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C asks the engine to copy once.
    QCOMPARE(copies.count(), 1);
}

void SceneViewportTest::presenterToolBarHidesAtOnceAndIsDeletedLater()
{
    // A request with show set to false makes no toolbar.
    emit app()->_guiClient->getSpotLightProperties(false, QRectF(0, 0, 100, 100));
    QVERIFY(!m_view->presenterToolBar());

    emit app()->_guiClient->getSpotLightProperties(true, QRectF(100, 100, 50, 50));
    QPointer<EditPresenterToolBar> toolBar = m_view->presenterToolBar();
    QVERIFY(toolBar && toolBar->isVisible());
    QCOMPARE(toolBar->tool(), int(PresenterControl::PresenterTool::SpotLight));
    // Switching from spotlight to magnify reuses the same toolbar and only changes its tool.
    emit app()->_guiClient->getMagnifyProperties(true, QRectF(100, 100, 50, 50));
    QCOMPARE(m_view->presenterToolBar(), toolBar.data());
    QCOMPARE(toolBar->tool(), int(PresenterControl::PresenterTool::Magnify));

    // Hiding takes the toolbar from the viewport and hides it at once; deletion follows later,
    // which QTRY_VERIFY waits for.
    emit app()->_guiClient->hideMagnifyProperties();
    QVERIFY(!m_view->presenterToolBar());
    QVERIFY(toolBar);
    QVERIFY(!toolBar->isVisible());
    QTRY_VERIFY(!toolBar);
    emit app()->_guiClient->hideSpotLightProperties();  // none shown: nothing happens
}

void SceneViewportTest::presenterToolBarClosedFromItsOwnEventFilter()
{
    app()->_presenterControl->setPresenterTool(PresenterControl::PresenterTool::SpotLight);
    emit app()->_guiClient->getSpotLightProperties(true, QRectF(300, 200, 60, 60));
    QPointer<EditPresenterToolBar> toolBar = m_view->presenterToolBar();
    QVERIFY(toolBar);

    // The toolbar's filter on the main window asks the viewport to close it.
    m_window->move(m_window->pos() + QPoint(7, 3));
    // The close happens while events from the move are handled, so both checks poll.
    QTRY_VERIFY(!m_view->presenterToolBar());
    QTRY_VERIFY(!toolBar);
    // Closing the toolbar leaves the spotlight selected as the presenter tool.
    QCOMPARE(int(app()->_presenterControl->presenterTool()), int(PresenterControl::PresenterTool::SpotLight));
}

void SceneViewportTest::timeStampPropertiesFromSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("state");
    // A missing key gives state 0, white text.
    QTest::newRow("missing key: white text") << QVariant() << 0;
    QTest::newRow("black text") << QVariant(1) << 1;
    QTest::newRow("hidden") << QVariant(2) << 2;
}

void SceneViewportTest::timeStampPropertiesFromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(int, state);

    QSettings* settings = app()->_settings->settings();
    // The settings key is the group and key names joined with "/".
    const QString key = SGroup::TimeStamp + QLatin1Char('/') + SKey::State;
    if (stored.isValid())
        settings->setValue(key, stored);
    else
        settings->remove(key);
    TimeStampProperties sent;
    int sends = 0;
    QObject context;
    connect(engine(), &EngineInterface::setTimeStampProperties, &context, [&](const TimeStampProperties& p) {
        sent = p;
        ++sends;
    });
    // Asking for the properties reads the settings and sends one record to the engine.
    emit app()->_guiClient->getTimeStampProperties();
    QCOMPARE(sends, 1);
    QCOMPARE(int(sent.state), state);
    // Font and format are fixed values, whatever the stored state.
    QCOMPARE(sent.font, QStringLiteral("Roboto,14,-1,5,75,0,0,0,0,0"));
    QCOMPARE(sent.format, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void SceneViewportTest::snapshotDrawModeSendsEveryPressToScene()
{
    // The spy starts before draw mode begins, so both the entering and the leaving cursor requests
    // are counted.
    QSignalSpy cursors(app()->_guiClient, &GuiInterface::setCustomCursor);
    const QUuid tag = QUuid::createUuid();
    emit engine()->beginSnapShotDraw(tag, SnapShotProperties(SnapShotProperties::FreeShape), true, false);
    QVERIFY(m_view->isSnapshotDrawMode());
    InputLog log(m_view);
    // Outside draw mode a middle click logs only its release; in draw mode the press reaches the
    // scene too.
    press(QPoint(10, 10), Qt::MiddleButton);
    release(QPoint(10, 10), Qt::MiddleButton);
    emit engine()->endSnapShotDraw(tag);
    QVERIFY(!m_view->isSnapshotDrawMode());

    const int r = ratio();
    QCOMPARE(log.text(), QStringLiteral("press %1,%1; release %1,%1 4").arg(10 * r));
    // Entering draw mode requests the free-shape cursor and leaving it asks to restore the
    // previous one.
    QCOMPARE(cursors.count(), 2);
    QCOMPARE(int(cursors.at(0).at(0).value<CursorTypes>()), int(CursorTypes::SnapFree));
    QCOMPARE(int(cursors.at(1).at(0).value<CursorTypes>()), int(CursorTypes::Restore));
}

void SceneViewportTest::penDragDrawsStrokeOnScene()
{
    // The engine hub attached its scene when the main window was made.
    DrawEngineScene* scene = m_view->scene();
    QVERIFY(scene);
    // Drawing waits until the scene knows the view's painted size.
    QTRY_COMPARE(scene->viewSize(), m_view->paintedSize());
    const size_t before = scene->sceneItems().size();
    emit engine()->penSelected(0);

    press(QPoint(40, 40), Qt::LeftButton);
    // Sixteen moves from x=50 to x=200 with y=40+x/4 end at (200,90), where the release happens.
    for (int x = 50; x <= 200; x += 10)
        move(QPoint(x, 40 + x / 4));
    release(QPoint(200, 90), Qt::LeftButton);
    QTRY_COMPARE(scene->sceneItems().size(), before + 1);
    // The new item's bounds are mapped back from annotation space to view coordinates through the
    // inverse transform.
    const QRectF drawn = scene->viewToAnnotationTransform().inverted().mapRect(scene->sceneItems().back()->boundingRect());
    const int r = ratio();
    // The stroke need only overlap the dragged area, (40,40) to (200,90) scaled by the ratio; on
    // failure the message shows the rect it got.
    QVERIFY2(drawn.intersects(QRectF(40 * r, 40 * r, 160 * r, 50 * r)), qPrintable(QStringLiteral("%1,%2 %3x%4")
             .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
}

void SceneViewportTest::deviceRatioTwo()
{
    // When already at ratio 2 this test skips itself, which is what the parent run looks for.
    if (ratio() != 1)
        QSKIP("already running at another ratio");
    QString output;
    // A result of 0 means every test passed in the child run.
    const int result = testsupport::runAtScaleFactor(2, {}, &output);
    QVERIFY2(result == 0, qPrintable(output));
    // The skip line proves the child ran at a ratio other than 1.
    QVERIFY2(output.contains(QStringLiteral("SKIP   : SceneViewportTest::deviceRatioTwo()")), qPrintable(output));
}

// Expands to a main function that sets up the application before running the tests.
LUMORA_APPLICATION_TEST_MAIN(SceneViewportTest)
#include "tst_sceneviewport.moc"
