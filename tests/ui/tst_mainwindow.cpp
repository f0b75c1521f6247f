#include "support/applicationfixture.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/guiserver.h"
#include "snapshots/imageformat.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/eschandler.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "ui/presentertoolstoolbar.h"
#include "ui/sharetoolbarwidget.h"
#include "view/sceneviewport.h"

#include <QMenuBar>
#include <QScreen>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QVBoxLayout>

using testsupport::appSettings;

namespace {

// Records what the key filter would do instead of doing it.
class RecordingEscHandler : public __internal::EscHandler
{
public:
    using EscHandler::EscHandler;
    QStringList done;

protected:
    void undo() override { done << "undo"; }
    void redo() override { done << "redo"; }
    void leaveFullScreen() override { done << "leave full screen"; }
};

QWidget* sideBar(MainWindow& window)
{
    return window.findChild<QWidget*>("snapshots");
}

// A widget of the window's own status row (the main toolbar has labels of the same names).
template <typename T = QLabel>
T* statusRow(MainWindow& window, const char* name)
{
    auto* row = window.centralWidget()->findChild<QWidget*>("statusWidget", Qt::FindDirectChildrenOnly);
    return name ? row->findChild<T*>(name) : qobject_cast<T*>(row);
}

QWidget* sideBarDummy(MainWindow& window)
{
    return window.findChild<QWidget*>("snapshotsDummy");
}

}  // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void init();
    void formAndFirstShow();
    void fullScreenFloatsTheBarAndEscapeLeaves();
    void fullScreenNeverShowsAHiddenSideBar();
    void sideBarToggles();
    void undoRedoKeysReachTheUndoManager_data();
    void undoRedoKeysReachTheUndoManager();
    void keysOfOtherWindowsPassUntouched();
    void recordingTimeBlinksDuringCountdown();
    void shareBarHidesOnlyShownToolBars();
    void statusTexts();
};

void TestMainWindow::init()
{
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->setValue("mainWindow/hasSideBar", true);
}

void TestMainWindow::formAndFirstShow()
{
    MainWindow window(testsupport::uiServices());
    QCOMPARE(window.size(), QSize(1024, 768));
    QCOMPARE(window.windowTitle(), QStringLiteral("CorvantaUSA Lumora HD Viewer"));
    QVERIFY(!statusRow<QWidget>(window, nullptr)->isVisibleTo(&window));
    QVERIFY(!window.menuBar()->isVisibleTo(&window));
    QVERIFY(!window.annotationToolBar());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<AnnotationToolsToolBar> annotation = window.annotationToolBar();
    QVERIFY(annotation && window.presenterToolBar());
    QCOMPARE(annotation->objectName(), QStringLiteral("annotationToolsToolBar"));
    QCOMPARE(window.sceneViewport()->size(), window.scenePlace()->size());

    window.showMinimized();
    window.showNormal();
    QCOMPARE(window.annotationToolBar(), annotation.data());
}

void TestMainWindow::fullScreenFloatsTheBarAndEscapeLeaves()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MainToolBarWidget* bar = window.mainToolBar();
    const QMargins margins = window.centralWidget()->layout()->contentsMargins();

    QSignalSpy committed(&window, &MainWindow::fullScreenModeChanged);
    window.setFullScreenMode(true);
    QTRY_VERIFY(window.isFullScreen());
    QCOMPARE(committed.count(), 1);
    QVERIFY(!sideBar(window)->isVisible());
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), QMargins());
    QVERIFY2(bar->isWindow(), "the bottom bar floats over the full-screen picture");
    // The live view fills the full-screen window.
    QTRY_COMPARE(window.sceneViewport()->size(), window.size());
    const QRect screen = window.screen()->availableGeometry();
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
    window.setFullScreenMode(false);
    QTRY_VERIFY(!window.isFullScreen());
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), margins);
}

void TestMainWindow::fullScreenNeverShowsAHiddenSideBar()
{
    appSettings()->setValue("mainWindow/hasSideBar", false);
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(!sideBar(window)->isVisible());
    window.setFullScreenMode(true);
    QTRY_VERIFY(window.isFullScreen());
    window.setFullScreenMode(false);
    QTRY_VERIFY(!window.isFullScreen());
    QVERIFY(!sideBar(window)->isVisible());
    QVERIFY(sideBarDummy(window)->isVisible());
}

void TestMainWindow::sideBarToggles()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(sideBar(window)->isVisible());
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

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("undo at the window") << "window" << int(Qt::Key_Z) << ctrl << "undo";
    QTest::newRow("redo at the window") << "window" << int(Qt::Key_Z) << ctrlShift << "redo";
    QTest::newRow("undo at the view") << "view" << int(Qt::Key_Z) << ctrl << "undo";
    QTest::newRow("redo at the main toolbar") << "main toolbar" << int(Qt::Key_Z) << ctrlShift << "redo";
    QTest::newRow("undo at a tool toolbar") << "tool toolbar" << int(Qt::Key_Z) << ctrl << "undo";
    QTest::newRow("escape at the view") << "view" << int(Qt::Key_Escape) << 0 << "leave full screen";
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
    qApp->installEventFilter(filter);

    const QMap<QString, QWidget*> receivers{{"window", &window}, {"view", window.sceneViewport()},
        {"main toolbar", window.mainToolBar()}, {"tool toolbar", window.annotationToolBar()}};
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(receivers.value(receiver), &press);
    QCOMPARE(filter->done.join(','), done);
}

void TestMainWindow::keysOfOtherWindowsPassUntouched()
{
    MainWindow window(testsupport::uiServices());
    auto* filter = new RecordingEscHandler(&window);
    qApp->installEventFilter(filter);

    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.show();
    QTest::keyClicks(field, "typed");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(filter->done.isEmpty());
    QVERIFY2(field->text() != "typed", "the field undid the typing itself");
}

void TestMainWindow::recordingTimeBlinksDuringCountdown()
{
    MainWindow window(testsupport::uiServices());
    auto* label = statusRow(window, "recordTimeLabel");
    auto* barLabel = window.mainToolBar()->findChild<QLabel*>("recordTimeLabel");
    GuiServer* gui = CorvantaApplication::instance()->_guiServer;

    emit gui->recordStatusChange(record::RecordStatus(record::RecordStatus::Countdown));
    QCOMPARE(label->text(), QStringLiteral("--:--:--"));
    QVERIFY(!label->isHidden());
    QTRY_COMPARE(barLabel->text(), QString());
    QTRY_COMPARE(barLabel->text(), QStringLiteral("--:--:--"));

    // A time during the countdown ends the blinking at once.
    emit gui->recordingTimeChange(QTime(0, 0, 5));
    QCOMPARE(barLabel->text(), QStringLiteral("00:00:05"));
    QTest::qWait(2 * MainWindow::RecordBlinkIntervalMs);
    QCOMPARE(barLabel->text(), QStringLiteral("00:00:05"));

    emit gui->recordStatusChange(record::RecordStatus(record::RecordStatus::Stopped));
    QVERIFY(label->isHidden());
}

void TestMainWindow::shareBarHidesOnlyShownToolBars()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.annotateToolBarSetVisible(true);
    window.presenterToolBarSetVisible(false);
    auto* share = window.findChild<ShareToolBarWidget*>("shareToolBarWidget");

    emit share->toolBarActiveChanged(true);
    QVERIFY(window.annotationToolBar()->isHidden());
    QVERIFY(window.presenterToolBar()->isHidden());
    emit share->toolBarActiveChanged(false);
    emit share->toolBarActiveChanged(false);
    QVERIFY(!window.annotationToolBar()->isHidden());
    QVERIFY2(window.presenterToolBar()->isHidden(), "a toolbar the user hid stays hidden");
    window.annotateToolBarSetVisible(false);
}

void TestMainWindow::statusTexts()
{
    appSettings()->remove("mainCamera/resolution");
    appSettings()->setValue("snapshots/imageFormat", ImageFormat::Png.id());
    MainWindow window(testsupport::uiServices());
    QCOMPARE(statusRow(window, "cameraResolutionLabel")->text(), QStringLiteral("Video: <b>None</b>"));
    QCOMPARE(statusRow(window, "snapshotsFormatLabel")->text(), QStringLiteral("Snapshots: <b>Png</b>"));
    emit window.mainToolBar()->showCurrentZoom(2.26);
    QCOMPARE(statusRow(window, "zoomLabel")->text(), QStringLiteral("Zoom: <b>2.3</b>"));
    QVERIFY(!statusRow<QWidget>(window, nullptr)->isVisibleTo(&window));
}

LUMORA_APPLICATION_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
