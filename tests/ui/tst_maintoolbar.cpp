/*
 * Tests the main toolbar and the movable bar it builds on, inside a running application fixture.
 * The cases cover mouse dragging, refusing to close, which children show in window, full-screen
 * and collapsed forms, the status lines, and what each button sends to the engine client, stores
 * in settings or emits. init builds a fresh 1000 x 400 host with a bar for each test, and cleanup
 * stops recording and ends snapshot activity in the shared application so that state does not
 * carry into the next test. Children are found by object name; several buttons rename themselves
 * after their state, which buttonNamed matches by pattern.
 */
#include "ui/maintoolbarwidget.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "core/timestampproperties.h"
#include "recording/recordmanager.h"
#include "snapshots/snapshotmanager.h"
#include "ui/aboutsomdialog.h"
#include "ui/folderbrowser.h"
#include "ui/elidedlabel.h"
#include "view/sceneviewport.h"

#include "support/applicationfixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialog>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QTextDocument>

#include <cmath>

namespace {

// The fixture's single application instance; the helpers below reach its services through it.
CorvantaApplication* app()
{
    return CorvantaApplication::instance();
}

QSettings* settings()
{
    return app()->_settings->settings();
}

// An invalid QVariant removes the key, so a row can test a missing setting.
void setSetting(const QString& group, const QString& key, const QVariant& value)
{
    settings()->beginGroup(group);
    if (value.isValid())
        settings()->setValue(key, value);
    else
        settings()->remove(key);
    settings()->endGroup();
}

// A missing key gives an invalid QVariant.
QVariant setting(const QString& group, const QString& key)
{
    settings()->beginGroup(group);
    const QVariant value = settings()->value(key);
    settings()->endGroup();
    return value;
}

// Sends one mouse event in the bar's own coordinates.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button)
{
    // Held buttons after the event: none after a release, otherwise the event's own button, so a
    // move reports that button as held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// All top-level folder browsers; the view-button test counts them to see one window open, reused,
// or gone.
QList<FolderBrowser*> capturedFilesWindows()
{
    QList<FolderBrowser*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* browser = qobject_cast<FolderBrowser*>(widget))
            windows << browser;
    }
    return windows;
}

// The debug lines of the window layer that the test sees while it lives.
class DebugLines
{
public:
    // Points the static sink at this object's list, turns on debug output for the window layer's
    // category, and installs the handler while keeping the previous one.
    DebugLines()
    {
        s_lines = &lines;
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.ui.debug=true"));
        s_previous = qInstallMessageHandler(&DebugLines::handle);
    }
    // Restores the previous handler and clears the filter rules. Since sink and previous handler
    // are static, only one instance may be alive at a time.
    ~DebugLines()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
        s_lines = nullptr;
    }
    QStringList lines;

private:
    // Debug lines of the window category are kept while a sink exists; every other message goes on
    // to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtDebugMsg && s_lines && qstrcmp(context.category, "lumora.ui") == 0) {
            *s_lines << text;
            return;
        }
        s_previous(type, context, text);
    }
    static QStringList* s_lines;
    static QtMessageHandler s_previous;
};
QStringList* DebugLines::s_lines = nullptr;
QtMessageHandler DebugLines::s_previous = nullptr;

}  // namespace

// The private helpers search the children of m_bar, which init creates anew for each test.
class TestMainToolBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The bar base.
    void dragFollowsThreshold_data();
    void dragFollowsThreshold();
    void dragContinuesWithoutThresholdUntilLeftRelease();
    void closeRefusedWhenDisabled();
    void settersReportOnlyChanges();

    // The main toolbar's display.
    void displayModes_data();
    void displayModes();
    void rotationAndTimeStampIcons_data();
    void rotationAndTimeStampIcons();
    void fullScreenFormFloatsAboveOwnWindowOnly();
    void sameFullScreenStateChangesNothing();
    void leavingFullScreenWhileCollapsedExpandsFirst();
    void collapsingWhileRecordingKeepsIndicator();
    void recordingTimeKeepsBarWidth_data();
    void recordingTimeKeepsBarWidth();
    void recordingFitsWindowWidth();
    void statusLinesElideWhileNarrow_data();
    void statusLinesElideWhileNarrow();
    void displayUpdateKeepsBitsMarkedWhileRunning();
    void statusLabels_data();
    void statusLabels();
    void snapshotActivityAndRecordingEnableButtons();
    void sceneStateReachesBusAndSettings();
    void zoomReachesLabelAndWindow();

    // The buttons.
    void timeStampButtonCycles_data();
    void timeStampButtonCycles();
    void rotateButtonTurnsAndStores();
    void recordButtonStartsAndStops();
    void buttonEffects_data();
    void buttonEffects();
    void snapshotButtonDragsOutOnceWhenLeftWhileHeld();
    void snapshotButtonClickOpensMenu();
    void viewButtonOpensAndClosesTheCapturedFiles();
    void shiftClickOnScreenRecorderExplainsIt_data();
    void shiftClickOnScreenRecorderExplainsIt();
    void zoomButtonsKeepTheViewCentre();
    void optionsButtonStaysUsableWithoutADialog_data();
    void optionsButtonStaysUsableWithoutADialog();

private:
    // Searches the whole tree under the bar by object name; null when nothing matches.
    QWidget* child(const char* name) const { return m_bar->findChild<QWidget*>(QString::fromLatin1(name)); }
    QAbstractButton* button(const char* name) const
    {
        return m_bar->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // The buttons whose names follow their state.
    QAbstractButton* buttonNamed(const char* pattern) const
    {
        // The first child whose name matches the pattern, or null through value(0) when none does.
        return m_bar->findChildren<QAbstractButton*>(QRegularExpression(QString::fromLatin1(pattern))).value(0);
    }
    // isHidden reads the widget's own flag, so a child counts as shown even while the bar itself
    // is not visible.
    bool shown(const char* name) const { return !child(name)->isHidden(); }
    ElidedLabel* statusLine(const char* name) const { return m_bar->findChild<ElidedLabel*>(QString::fromLatin1(name)); }

    QWidget* m_host = nullptr;
    MainToolBarWidget* m_bar = nullptr;
};

void TestMainToolBar::init()
{
    // Stored before the bar is created, so that the bar starts with it.
    setSetting(SGroup::TimeStamp, SKey::State, 2);  // the built-in default: hidden
    m_host = new QWidget;
    m_host->resize(1000, 400);
    m_bar = new MainToolBarWidget(m_host);
    m_bar->setServices(testsupport::uiServices());
    m_bar->setGeometry(0, 300, 1000, 82);
    m_host->show();
}

void TestMainToolBar::cleanup()
{
    // Deleting the host also deletes the bar, and both pointers are reset.
    delete m_host;
    m_host = nullptr;
    m_bar = nullptr;
    // Recording and snapshot activity belong to the shared application, so they are reset here;
    // the loop ends every snapshot activity still open.
    app()->_recordManager->on_recordStatusChange(record::RecordStatus::Stopped);
    while (app()->_snapshotManager->isActive())
        app()->_snapshotManager->endActivity();
}

// extra is added to startDragDistance: exactly that distance starts no drag, one pixel more does.
// A bar that is not movable and the right button never move it.
void TestMainToolBar::dragFollowsThreshold_data()
{
    QTest::addColumn<bool>("movable");
    QTest::addColumn<int>("button");  // Qt::MouseButton
    QTest::addColumn<int>("extra");  // Manhattan distance beyond the drag distance
    QTest::addColumn<bool>("moves");

    QTest::newRow("exactly the drag distance stays") << true << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("one pixel more moves") << true << int(Qt::LeftButton) << 1 << true;
    QTest::newRow("not movable never moves") << false << int(Qt::LeftButton) << 20 << false;
    QTest::newRow("right button never drags") << true << int(Qt::RightButton) << 20 << false;
}

void TestMainToolBar::dragFollowsThreshold()
{
    QFETCH(bool, movable);
    QFETCH(int, button);
    QFETCH(int, extra);
    QFETCH(bool, moves);

    ToolBarWidgetBase bar(m_host);
    bar.setGeometry(100, 100, 200, 50);
    bar.show();
    bar.setMovable(movable);
    const int distance = QApplication::startDragDistance() + extra;
    // Split the distance over both axes: the threshold is a Manhattan one.
    const QPoint press(20, 20);
    // With a drag distance of 11 the split is 5 and 6, whose sum is the Manhattan length 11.
    const QPoint offset(distance / 2, distance - distance / 2);

    sendMouse(&bar, QEvent::MouseButtonPress, press, Qt::MouseButton(button));
    sendMouse(&bar, QEvent::MouseMove, press + offset, Qt::MouseButton(button));
    // Once the drag starts the bar moves by the whole offset, so the pointer keeps its place on
    // the bar; the size-all cursor is set explicitly, which WA_SetCursor records.
    QCOMPARE(bar.pos(), moves ? QPoint(100, 100) + offset : QPoint(100, 100));
    QCOMPARE(bar.cursor().shape(), moves ? Qt::SizeAllCursor : Qt::ArrowCursor);
    QCOMPARE(bar.testAttribute(Qt::WA_SetCursor), moves);
}

void TestMainToolBar::dragContinuesWithoutThresholdUntilLeftRelease()
{
    ToolBarWidgetBase bar(m_host);
    bar.setGeometry(100, 100, 200, 50);
    bar.show();
    bar.setMovable(true);
    const QPoint press(20, 20);

    sendMouse(&bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
    // Offsets are from the press point; 30 px is past the threshold as long as the drag distance
    // is below 30.
    sendMouse(&bar, QEvent::MouseMove, press + QPoint(30, 0), Qt::LeftButton);
    QCOMPARE(bar.pos(), QPoint(130, 100));
    // The pointer keeps its place on the bar as it follows; one more pixel is followed at once.
    sendMouse(&bar, QEvent::MouseMove, press + QPoint(1, 0), Qt::LeftButton);
    // Once dragging, a single pixel is followed at once, with no threshold.
    QCOMPARE(bar.pos(), QPoint(131, 100));
    // Switching off movable does not end a drag in progress, nor does a right release.
    bar.setMovable(false);
    sendMouse(&bar, QEvent::MouseButtonRelease, press, Qt::RightButton);
    sendMouse(&bar, QEvent::MouseMove, press + QPoint(0, 2), Qt::LeftButton);
    QCOMPARE(bar.pos(), QPoint(131, 102));

    // Only a left release ends the drag; after it the cursor is the arrow again and moves are
    // ignored.
    sendMouse(&bar, QEvent::MouseButtonRelease, press, Qt::LeftButton);
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    sendMouse(&bar, QEvent::MouseMove, press + QPoint(40, 0), Qt::LeftButton);
    QCOMPARE(bar.pos(), QPoint(131, 102));
}

void TestMainToolBar::closeRefusedWhenDisabled()
{
    ToolBarWidgetBase bar(m_host);
    bar.show();
    bar.setDisableClose(true);
    // With close disabled, close() returns false and the bar stays visible.
    QVERIFY(!bar.close());
    QVERIFY(bar.isVisible());
    bar.setDisableClose(false);
    QVERIFY(bar.close());
    QVERIFY(!bar.isVisible());
}

void TestMainToolBar::settersReportOnlyChanges()
{
    ToolBarWidgetBase bar;
    QSignalSpy colour(&bar, &ToolBarWidgetBase::fillColorChanged);
    QSignalSpy movable(&bar, &ToolBarWidgetBase::movableChanged);
    bar.setFillColor(QColor("#263143"));
    bar.setFillColor(QColor("#263143"));
    bar.setMovable(true);
    bar.setMovable(true);
    // Each setter emits only when its value changes; movableChanged carries the new value.
    QCOMPARE(colour.count(), 1);
    QCOMPARE(movable.count(), 1);
    QCOMPARE(movable.at(0).at(0).toBool(), true);

    // The class style sheet gives the main toolbar its panel colour.
    QCOMPARE(m_bar->fillColor(), QColor("#263143"));
}

// Each row lists the object names that must be shown and those that must be hidden. A window shows
// the side bar and status lines, and full screen swaps in the view and collapse buttons. Collapsed
// leaves only the collapse button, plus separator3 and the record indicator while recording.
// Recording rows check only what differs.
void TestMainToolBar::displayModes_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");

    const QStringList buttons{"startRecordButton", "snapshotButton", "snapsetsButton", "pasteButton",
        "timestampOff", "actionMainRotate0", "mirrorButton", "picture_in_PictureButton", "zoomOutButton",
        "zoomControl", "zoomInButton", "fullScreenButton", "screencast_O_MaticButton", "optionsButton"};
    QTest::newRow("normal window") << false << false << false
                                   << buttons + QStringList{"sideBarButton", "statusWidget", "separator1Widget", "separator2Widget"}
                                   << QStringList{"mtbViewButton", "toolbarsButton", "collapseToolbarButton",
                                          "separator3Widget", "recordWidget"};
    QTest::newRow("normal window, recording")
        << false << false << true << QStringList{"stopRecordButton", "recordWidget", "sideBarButton"}
        << QStringList{"collapseToolbarButton", "separator3Widget"};
    QTest::newRow("full screen") << true << false << false
                                 << buttons + QStringList{"mtbViewButton", "collapseToolbarButton", "separator1Widget",
                                                   "separator2Widget", "separator3Widget", "expandetTools"}
                                 << QStringList{"sideBarButton", "statusWidget", "toolbarsButton", "recordWidget"};
    QTest::newRow("full screen, collapsed")
        << true << true << false << QStringList{"collapseToolbarButton"}
        << buttons + QStringList{"mtbViewButton", "sideBarButton", "statusWidget", "separator1Widget", "separator2Widget",
                         "separator3Widget", "expandetTools", "recordWidget"};
    QTest::newRow("full screen, collapsed, recording")
        << true << true << true << QStringList{"collapseToolbarButton", "separator3Widget", "recordWidget"}
        << QStringList{"stopRecordButton", "mtbViewButton", "statusWidget", "expandetTools"};
}

void TestMainToolBar::displayModes()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, collapsed);
    QFETCH(bool, recording);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);

    // Countdown already counts as recording, as the isRecording check below expects.
    if (recording)
        app()->_recordManager->on_recordStatusChange(record::RecordStatus::Countdown);
    m_bar->setFullScreenMode(fullScreen);
    if (collapsed)
        button("collapseToolbarButton")->click();

    QCOMPARE(m_bar->isRecording(), recording);
    QCOMPARE(m_bar->isCollapsed(), collapsed);
    // Each name must exist; a missing child fails rather than passing as hidden.
    for (const QString& name : visible)
        QVERIFY2(child(qPrintable(name)) && shown(qPrintable(name)), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(child(qPrintable(name)) && !shown(qPrintable(name)), qPrintable(name));
}

// rotation is the quarter-turn index, and the time-stamp state is 0 white, 1 black, 2 hidden.
// Rotation 7 shows as 270 and state 7 as hidden; a missing or unreadable state shows white. The
// icon shows as the object name the button takes.
void TestMainToolBar::rotationAndTimeStampIcons_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QVariant>("timeStamp");
    QTest::addColumn<QString>("rotateName");
    QTest::addColumn<QString>("timeStampName");

    QTest::newRow("0, missing time stamp") << 0 << QVariant() << "actionMainRotate0" << "timestampWhite";
    QTest::newRow("90, white") << 1 << QVariant(0) << "actionMainRotate90" << "timestampWhite";
    QTest::newRow("180, black") << 2 << QVariant(1) << "actionMainRotate180" << "timestampBlack";
    QTest::newRow("270, hidden") << 3 << QVariant(2) << "actionMainRotate270" << "timestampOff";
    QTest::newRow("out of range") << 7 << QVariant(7) << "actionMainRotate270" << "timestampOff";
    QTest::newRow("unreadable time stamp") << 0 << QVariant("x") << "actionMainRotate0" << "timestampWhite";
}

void TestMainToolBar::rotationAndTimeStampIcons()
{
    QFETCH(int, rotation);
    QFETCH(QVariant, timeStamp);
    QFETCH(QString, rotateName);
    QFETCH(QString, timeStampName);

    setSetting(SGroup::TimeStamp, SKey::State, timeStamp);
    m_bar->setSceneRotation(rotation);
    // Only the setting changed, so the time-stamp change is marked and the display rebuilt
    // explicitly.
    m_bar->markDisplay(MainToolBarWidget::TimeStampChanged);
    m_bar->invalidateDisplay();
    QVERIFY(child(qPrintable(rotateName)));
    QVERIFY(child(qPrintable(timeStampName)));
}

void TestMainToolBar::fullScreenFormFloatsAboveOwnWindowOnly()
{
    QSignalSpy committed(m_bar, &MainToolBarWidget::commitFullScreen);
    // Full screen makes the bar its own frameless tool window that takes no focus, still parented
    // to the host. It is movable, has a 10 px corner radius and 0.75 opacity, and is centred on
    // the bottom of the primary screen's available area with at least 10 px to spare.
    m_bar->setFullScreenMode(true);

    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.at(0).at(0).toBool(), true);
    QVERIFY(m_bar->isWindow());
    const Qt::WindowFlags flags = m_bar->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // Override-redirect would float the bar above every other program too.
    QVERIFY(!flags.testFlag(Qt::BypassWindowManagerHint));
    QCOMPARE(m_bar->parentWidget(), m_host);
    QVERIFY(m_bar->isMovable());
    QCOMPARE(m_bar->cornerRadius(), 10.0);
    QVERIFY(qAbs(m_bar->windowOpacity() - 0.75) < 0.01);  // kept in 8 bits

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect geometry = m_bar->geometry();
    QVERIFY(geometry.width() <= available.width() - 10);
    QVERIFY(qAbs(geometry.center().x() - available.center().x()) <= 1);
    QCOMPARE(geometry.bottom(), available.bottom());
    QCOMPARE(button("fullScreenButton")->toolTip(), QStringLiteral("Exit FullScreen"));

    // Leaving full screen undoes all of it, and commitFullScreen fires once more.
    m_bar->setFullScreenMode(false);
    QCOMPARE(committed.count(), 2);
    QVERIFY(!m_bar->isWindow());
    QVERIFY(!m_bar->isMovable());
    QCOMPARE(m_bar->cornerRadius(), 0.0);
    QCOMPARE(m_bar->windowOpacity(), 1.0);
    QCOMPARE(button("fullScreenButton")->toolTip(), QStringLiteral("FullScreen"));
}

void TestMainToolBar::sameFullScreenStateChangesNothing()
{
    QSignalSpy committed(m_bar, &MainToolBarWidget::commitFullScreen);
    // Asking for the current state emits nothing. The tooltip is still the one the bar starts
    // with, spelled "Fullscreen", unlike the "FullScreen" set on leaving full screen.
    m_bar->setFullScreenMode(false);
    QCOMPARE(committed.count(), 0);
    QCOMPARE(button("fullScreenButton")->toolTip(), QStringLiteral("Fullscreen"));
}

void TestMainToolBar::leavingFullScreenWhileCollapsedExpandsFirst()
{
    m_bar->setFullScreenMode(true);
    button("collapseToolbarButton")->click();
    QVERIFY(m_bar->isCollapsed());
    QCOMPARE(button("collapseToolbarButton")->toolTip(), QStringLiteral("Show Buttons"));

    // Leaving full screen while collapsed expands first: the collapse button ends unchecked and
    // hidden, and the options, side bar and tool group show again.
    m_bar->setFullScreenMode(false);
    QVERIFY(!m_bar->isCollapsed());
    QVERIFY(!button("collapseToolbarButton")->isChecked());
    QVERIFY(!shown("collapseToolbarButton"));
    QVERIFY(shown("optionsButton"));
    QVERIFY(shown("sideBarButton"));
    QVERIFY(shown("expandetTools"));
    QVERIFY(!m_bar->isWindow());
}

void TestMainToolBar::collapsingWhileRecordingKeepsIndicator()
{
    m_bar->setFullScreenMode(true);
    m_bar->setRecordStatus(true);
    const QRect expanded = m_bar->geometry();
    // realSize on the tool group records the expanded geometry, which expanding later returns to.
    QCOMPARE(child("expandetTools")->property("realSize").toRect(), expanded);

    button("collapseToolbarButton")->click();
    QVERIFY(shown("collapseToolbarButton"));
    QVERIFY(shown("recordWidget"));
    QVERIFY(!shown("optionsButton"));
    const QMargins margins = m_bar->contentsMargins() + m_bar->layout()->contentsMargins();
    // The collapsed width is the side margins of bar and layout plus the collapse button and the
    // record indicator. The bar takes that or its minimum hint, whichever is larger, and
    // ActualSize on the collapse button carries the sum.
    const int width = margins.left() + child("collapseToolbarButton")->width() + margins.right()
        + child("recordWidget")->width();
    QCOMPARE(child("collapseToolbarButton")->property("ActualSize").toSize().width(), width);
    QVERIFY(m_bar->width() < expanded.width());
    QCOMPARE(m_bar->width(), qMax(width, m_bar->minimumSizeHint().width()));

    button("collapseToolbarButton")->click();
    // Expanding restores exactly the expanded size.
    QCOMPARE(m_bar->size(), expanded.size());
    QVERIFY(shown("optionsButton"));
}

// Rows cover the empty text of the blink-off phase, the countdown placeholder and wide digit
// strings, each in both forms.
void TestMainToolBar::recordingTimeKeepsBarWidth_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QString>("time");

    for (bool fullScreen : {false, true}) {
        const char* const form = fullScreen ? "full screen" : "window";
        QTest::addRow("%s, blink off", form) << fullScreen << QString();
        QTest::addRow("%s, countdown", form) << fullScreen << QStringLiteral("--:--:--");
        QTest::addRow("%s, long recording", form) << fullScreen << QStringLiteral("23:59:58");
        QTest::addRow("%s, ones", form) << fullScreen << QStringLiteral("11:11:11");
    }
}

void TestMainToolBar::recordingTimeKeepsBarWidth()
{
    QFETCH(bool, fullScreen);
    QFETCH(QString, time);

    // A changed size reaches the bar through the layout requests of the widgets in between.
    const auto showTime = [this](const QString& text) {
        // Posted layout requests are delivered at once, so the size hints read next are current
        // without running the event loop.
        m_bar->recordingTimeChange(text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    m_bar->setFullScreenMode(fullScreen);
    m_bar->setRecordStatus(true);
    auto* label = m_bar->findChild<QLabel*>(QStringLiteral("recordTimeLabel"));
    QVERIFY(label && label->isVisible());
    // A bold face of a large size, where the width of the text shows most.
    label->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold;"));
    showTime(QStringLiteral("00:00:00"));
    // The reference hints are taken with 00:00:00 shown.
    const QSize hint = m_bar->sizeHint();
    const QSize minimum = m_bar->minimumSizeHint();

    showTime(time);
    QCOMPARE(label->text(), time);
    // Neither hint may move whatever the text: the bar keeps the size it had with 00:00:00.
    QCOMPARE(m_bar->sizeHint(), hint);
    QCOMPARE(m_bar->minimumSizeHint(), minimum);
    // Every time still fits whole.
    QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(time));
}

void TestMainToolBar::recordingFitsWindowWidth()
{
    // A window of the first start's width shows the recording indicator without widening: the
    // status lines give up their room first.
    setSetting(SGroup::MainCamera, SKey::Resolution, QSize(3840, 2160));
    m_bar->updateStatusLabel();
    m_bar->setFullScreenMode(false);
    const int windowWidth = 1024;
    // 1024 is the window width taken as the first start's; the bar's minimum must fit both before
    // and after recording starts.
    QVERIFY(m_bar->minimumSizeHint().width() <= windowWidth);

    m_bar->setRecordStatus(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(child("recordWidget")->isVisibleTo(m_bar));
    QVERIFY2(m_bar->minimumSizeHint().width() <= windowWidth, qPrintable(QString::number(m_bar->minimumSizeHint().width())));
}

// One row with bold markup that must survive the cut, one plain.
void TestMainToolBar::statusLinesElideWhileNarrow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("bold value") << "Video: <b>3840x2160</b>" << "Video: 3840x2160";
    QTest::newRow("plain text") << "Snapshots and more" << "Snapshots and more";
}

// A status line too narrow for its text shows it cut with "…", bold kept, and the whole text as
// tool tip; with room again it shows the whole text.
void TestMainToolBar::statusLinesElideWhileNarrow()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);

    // Checks only that the bar's three status lines are ElidedLabels; the rest works on a separate
    // label.
    for (const char* name : {"cameraResolutionLabel", "snapshotsFormatLabel", "zoomLabel"})
        QVERIFY2(statusLine(name), name);
    ElidedLabel line;
    line.setText(text);
    line.show();
    const int whole = line.sizeHint().width();
    // The minimum hint stays under half the full width, so the label can be squeezed.
    QVERIFY(line.minimumSizeHint().width() < whole / 2);

    for (int width : {whole / 2, whole * 3 / 4}) {
        line.resize(width, line.sizeHint().height());
        // The shown text is laid out as rich text in the label's font with no margin, to check
        // that it fits the contents rect.
        QTextDocument shown;
        shown.setDocumentMargin(0);
        shown.setDefaultFont(line.font());
        shown.setHtml(line.text());
        QVERIFY2(shown.idealWidth() <= line.contentsRect().width(), qPrintable(line.text()));
        // 0x2026 is the horizontal ellipsis; the text before it must be a prefix of the plain
        // text.
        QVERIFY2(shown.toPlainText().endsWith(QChar(0x2026)), qPrintable(shown.toPlainText()));
        QVERIFY(plain.startsWith(shown.toPlainText().chopped(1)));
        QCOMPARE(line.toolTip(), plain);
        QCOMPARE(line.fullText(), text);
    }
    if (text.contains(QStringLiteral("<b>"))) {
        // Just 4 px short, the cut text still keeps the bold markup around the start of the value.
        line.resize(whole - 4, line.height());
        QVERIFY2(line.text().startsWith(QStringLiteral("Video: <b>3840")), qPrintable(line.text()));
    }

    // At full width the text is the original again and the tooltip is empty.
    line.resize(whole, line.height());
    QCOMPARE(line.text(), text);
    QCOMPARE(line.toolTip(), QString());
}

void TestMainToolBar::displayUpdateKeepsBitsMarkedWhileRunning()
{
    // The main window reacts to the full-screen commit while the display update runs; what
    // it changes then must still reach the display.
    connect(m_bar, &MainToolBarWidget::commitFullScreen, m_bar, [this] {
        m_bar->setSceneRotation(2);
        m_bar->setRecordStatus(true);
    });
    m_bar->setFullScreenMode(true);
    QVERIFY(child("actionMainRotate180"));
    QVERIFY(child("stopRecordButton"));
    QVERIFY(shown("recordWidget"));
}

// A missing or negative opened size shows None. A known format shows the part after the slash,
// capitalised, and an unknown or missing one shows Jpeg.
void TestMainToolBar::statusLabels_data()
{
    QTest::addColumn<QVariant>("resolution");  // as the camera opened: none before it did
    QTest::addColumn<QVariant>("format");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("snapshots");

    QTest::newRow("missing") << QVariant() << QVariant() << "Video: <b>None</b>" << "Snapshots: <b>Jpeg</b>";
    QTest::newRow("full HD, png") << QVariant(QSize(1920, 1080)) << QVariant("image/Png") << "Video: <b>1920x1080</b>"
                                  << "Snapshots: <b>Png</b>";
    QTest::newRow("negative, pdf") << QVariant(QSize(-1, -1)) << QVariant("text/pdf") << "Video: <b>None</b>"
                                   << "Snapshots: <b>Pdf</b>";
    QTest::newRow("unknown format") << QVariant(QSize(640, 480)) << QVariant("image/gif") << "Video: <b>640x480</b>"
                                    << "Snapshots: <b>Jpeg</b>";
}

void TestMainToolBar::statusLabels()
{
    QFETCH(QVariant, resolution);
    QFETCH(QVariant, format);
    QFETCH(QString, video);
    QFETCH(QString, snapshots);

    // The stored size is only what was asked for; the label shows what the camera opened.
    setSetting(SGroup::MainCamera, SKey::Resolution, QSize(20000, 20000));
    setSetting(SGroup::Snapshots, SKey::ImageFormat, format);
    // A missing size becomes -1 x -1, the same as the negative row.
    m_bar->setOpenedCameraSize(resolution.isValid() ? resolution.toSize() : QSize(-1, -1));
    QCOMPARE(statusLine("cameraResolutionLabel")->fullText(), video);
    QCOMPARE(statusLine("snapshotsFormatLabel")->fullText(), snapshots);
}

void TestMainToolBar::snapshotActivityAndRecordingEnableButtons()
{
    // A snapshot activity disables these eight buttons but not mirror; ending it enables all of
    // them again.
    const QStringList names{"startRecordButton", "pasteButton", "snapsetsButton", "snapshotButton", "optionsButton",
        "picture_in_PictureButton", "fullScreenButton", "screencast_O_MaticButton"};
    app()->_snapshotManager->beginActivity();
    for (const QString& name : names)
        QVERIFY2(!child(qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(button("mirrorButton")->isEnabled());

    app()->_snapshotManager->endActivity();
    for (const QString& name : names)
        QVERIFY2(child(qPrintable(name))->isEnabled(), qPrintable(name));

    // Both the recording and the snapshot activity write the picture-in-picture button's
    // enabled state; the later change decides.
    app()->_recordManager->on_recordStatusChange(record::RecordStatus::Recording);
    // The check after endActivity expects the snapshot change to re-enable picture in picture even
    // while recording still runs.
    QVERIFY(!m_bar->actionPip()->isEnabled());
    app()->_snapshotManager->beginActivity();
    app()->_snapshotManager->endActivity();
    QVERIFY(m_bar->actionPip()->isEnabled());
    // StartFailed ends recording as far as the bar is concerned.
    app()->_recordManager->on_recordStatusChange(record::RecordStatus::StartFailed);
    QVERIFY(!m_bar->isRecording());
}

void TestMainToolBar::sceneStateReachesBusAndSettings()
{
    QSignalSpy rotation(app()->_engineClient, &EngineInterface::setSceneRotation);
    QSignalSpy mirror(app()->_engineClient, &EngineInterface::setMirrorScene);
    QSignalSpy sideBar(m_bar, &MainToolBarWidget::commitSideBarVisible);

    // Rotation and mirror send one command per change and store the value; repeating a value sends
    // nothing.
    m_bar->setSceneRotation(3);
    m_bar->setSceneRotation(3);
    QCOMPARE(rotation.count(), 1);
    // value<OrthogonalRotation>() cast to int gives back the quarter-turn index.
    QCOMPARE(int(rotation.at(0).at(0).value<OrthogonalRotation>()), 3);
    QCOMPARE(setting(SGroup::MainWindow, SKey::Rotate).toInt(), 3);

    m_bar->setSceneMirror(true);
    m_bar->setSceneMirror(true);
    QCOMPARE(mirror.count(), 1);
    QVERIFY(button("mirrorButton")->isChecked());
    QCOMPARE(setting(SGroup::MainWindow, SKey::Mirror).toBool(), true);

    // The side bar is committed every time, also with the same value.
    m_bar->setSideBarVisible(false);
    m_bar->setSideBarVisible(false);
    QCOMPARE(sideBar.count(), 2);
    QVERIFY(!button("sideBarButton")->isChecked());
    QCOMPARE(setting(SGroup::MainWindow, SKey::HasSideBar).toBool(), false);
}

void TestMainToolBar::zoomReachesLabelAndWindow()
{
    QSignalSpy shownZoom(m_bar, &MainToolBarWidget::showCurrentZoom);
    // Setting 2.0 puts it on the label with one decimal and emits showCurrentZoom.
    m_bar->setZoomValue(2.0, QPointF());
    QCOMPARE(m_bar->zoomValue(), 2.0);
    QVERIFY(!shownZoom.isEmpty());
    QCOMPARE(shownZoom.last().at(0).toDouble(), 2.0);
    QCOMPARE(statusLine("zoomLabel")->fullText(), QStringLiteral("Zoom: <b>2.0</b>"));

    QSignalSpy engineZoom(app()->_engineClient, &EngineInterface::setZoom);
    // A wheel delta of -1 goes down two steps of a 24th of a doubling: 2 = 2^(24/24) becomes
    // 2^(22/24), about 1.89, shown as 1.9.
    m_bar->setZoomDelta(-1, QPointF(5, 6));
    QVERIFY(qFuzzyCompare(m_bar->zoomValue(), std::pow(2.0, 22.0 / 24)));
    QCOMPARE(statusLine("zoomLabel")->fullText(), QStringLiteral("Zoom: <b>1.9</b>"));
    // The spy is created after setZoomValue, so only the delta's command is counted.
    QCOMPARE(engineZoom.count(), 1);
    QCOMPARE(engineZoom.at(0).at(0).toDouble(), m_bar->zoomValue());
    QCOMPARE(engineZoom.at(0).at(1).toPointF(), QPointF(5, 6));  // the wheel's position
    QCOMPARE(setting(SGroup::MainWindow, SKey::Zoom).toDouble(), m_bar->zoomValue());

    // The zoom buttons move one page step, two slider steps.
    button("zoomInButton")->click();
    // From 2^(22/24), one page step of two slider steps reaches 2^(24/24).
    QVERIFY(qFuzzyCompare(m_bar->zoomValue(), std::pow(2.0, 24.0 / 24)));
}

// The button cycles hidden, white, black, hidden (2, 0, 1, 2). A missing state counts as white and
// moves to black; a negative one moves to hidden.
void TestMainToolBar::timeStampButtonCycles_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("icon");

    QTest::newRow("hidden to white") << QVariant(2) << 0 << "timestampWhite";
    QTest::newRow("white to black") << QVariant(0) << 1 << "timestampBlack";
    QTest::newRow("black to hidden") << QVariant(1) << 2 << "timestampOff";
    QTest::newRow("missing counts as white") << QVariant() << 1 << "timestampBlack";
    QTest::newRow("negative stays in range") << QVariant(-5) << 2 << "timestampOff";
}

void TestMainToolBar::timeStampButtonCycles()
{
    QFETCH(QVariant, stored);
    QFETCH(int, next);
    QFETCH(QString, icon);

    setSetting(SGroup::TimeStamp, SKey::State, stored);
    QSignalSpy enabled(app()->_engineClient, &EngineInterface::enableTimeStamp);
    // The button's name follows the state, so it is found by prefix.
    buttonNamed("^timestamp")->click();
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(int(enabled.at(0).at(0).value<TimeStampProperties::ShowMode>()), next);
    QCOMPARE(setting(SGroup::TimeStamp, SKey::State).toInt(), next);
    QVERIFY(child(qPrintable(icon)));
}

void TestMainToolBar::rotateButtonTurnsAndStores()
{
    QList<int> stored;
    for (int i = 0; i < 4; ++i) {
        // Four clicks step the rotation through 1, 2 and 3 and back to 0, storing each.
        buttonNamed("^actionMainRotate")->click();
        stored << setting(SGroup::MainWindow, SKey::Rotate).toInt();
    }
    QCOMPARE(stored, (QList<int>{1, 2, 3, 0}));
    QCOMPARE(int(m_bar->sceneRotation()), 0);
}

void TestMainToolBar::recordButtonStartsAndStops()
{
    QSignalSpy stop(app()->_engineClient, &EngineInterface::stopRecord);
    // With the size prompt on and no active window, nothing happens.
    setSetting(SGroup::Recording, SKey::ShowFlyout, true);
    m_host->hide();
    // Hiding the host leaves no active window; QTRY waits for the window system to report that.
    QTRY_VERIFY(!QApplication::activeWindow());
    button("startRecordButton")->click();
    QCOMPARE(stop.count(), 0);

    // A running recording is stopped without asking, whatever the prompt setting.
    app()->_recordManager->on_recordStatusChange(record::RecordStatus::Recording);
    button("stopRecordButton")->click();
    QCOMPARE(stop.count(), 1);
}

// Each row names the button, an engine command expected exactly once, a bar signal expected at
// least once, the setting and the value stored, the checked state after the click (-1 when not
// checkable), and the object name afterwards. Empty columns skip their check.
void TestMainToolBar::buttonEffects_data()
{
    QTest::addColumn<QString>("buttonPattern");
    QTest::addColumn<QByteArray>("busCommand");
    QTest::addColumn<QByteArray>("barSignal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("checked");  // -1: not checkable
    QTest::addColumn<QString>("stateName");  // the object name that picks the icon afterwards

    const QByteArray none;
    // SIGNAL() gives the encoded signature that the string-based QSignalSpy constructor expects.
    QTest::newRow("paste") << "^pasteButton$" << QByteArray(SIGNAL(addObject(QMimeData, ObjectPosition, QRectF))) << none
                           << QString() << QString() << QVariant() << -1 << "pasteButton";
    QTest::newRow("time stamp") << "^timestamp" << QByteArray(SIGNAL(enableTimeStamp(TimeStampProperties::ShowMode)))
                                << none << SGroup::TimeStamp << SKey::State << QVariant(0) << -1 << "timestampWhite";
    QTest::newRow("rotate") << "^actionMainRotate" << QByteArray(SIGNAL(setSceneRotation(OrthogonalRotation))) << none
                            << SGroup::MainWindow << SKey::Rotate << QVariant(1) << -1 << "actionMainRotate90";
    QTest::newRow("mirror") << "^mirrorButton$" << QByteArray(SIGNAL(setMirrorScene(bool))) << none
                            << SGroup::MainWindow << SKey::Mirror << QVariant(true) << 1 << "mirrorButton";
    QTest::newRow("picture in picture") << "^picture_in_PictureButton$" << none << QByteArray(SIGNAL(optionsChange()))
                                        << SGroup::PiP << SKey::Enabled << QVariant(true) << 1
                                        << "picture_in_PictureButton";
    QTest::newRow("side bar") << "^sideBarButton$" << none << QByteArray(SIGNAL(commitSideBarVisible(bool)))
                              << SGroup::MainWindow << SKey::HasSideBar << QVariant(true) << 1 << "sideBarButton";
    QTest::newRow("zoom in") << "^zoomInButton$" << QByteArray(SIGNAL(setZoom(double, QPointF)))
                             << QByteArray(SIGNAL(showCurrentZoom(double))) << QString() << QString() << QVariant() << -1
                             << "zoomInButton";
    QTest::newRow("full screen") << "^fullScreenButton$" << QByteArray(SIGNAL(setFullScreenMode(bool)))
                                 << QByteArray(SIGNAL(commitFullScreen(bool))) << QString() << QString() << QVariant()
                                 << -1 << "fullScreenButton";
}

void TestMainToolBar::buttonEffects()
{
    QFETCH(QString, buttonPattern);
    QFETCH(QByteArray, busCommand);
    QFETCH(QByteArray, barSignal);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, checked);
    QFETCH(QString, stateName);

    // A fixed starting state: picture in picture off, side bar hidden, rotation 0, no mirror, and
    // text on the clipboard for paste.
    setSetting(SGroup::PiP, SKey::Enabled, false);
    m_bar->showPipState();
    m_bar->setSideBarVisible(false);
    m_bar->setSceneRotation(0);
    m_bar->setSceneMirror(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));

    std::unique_ptr<QSignalSpy> bus;
    if (!busCommand.isEmpty()) {
        bus = std::make_unique<QSignalSpy>(app()->_engineClient, busCommand.constData());
        // isValid is false when the signature names no signal of that object.
        QVERIFY(bus->isValid());
    }
    std::unique_ptr<QSignalSpy> bar;
    if (!barSignal.isEmpty()) {
        bar = std::make_unique<QSignalSpy>(m_bar, barSignal.constData());
        QVERIFY(bar->isValid());
    }

    QAbstractButton* clicked = buttonNamed(qPrintable(buttonPattern));
    QVERIFY(clicked);
    clicked->click();

    if (bus)
        QCOMPARE(bus->count(), 1);
    if (bar)
        QVERIFY(!bar->isEmpty());
    if (!group.isEmpty())
        QCOMPARE(setting(group, key), stored);
    if (checked >= 0)
        QCOMPARE(clicked->isChecked(), bool(checked));
    QCOMPARE(clicked->objectName(), stateName);
    // The full-screen button's click enters full screen, which its tooltip then shows.
    if (buttonPattern == QLatin1String("^fullScreenButton$"))
        QCOMPARE(clicked->toolTip(), QStringLiteral("Exit FullScreen"));
}

void TestMainToolBar::snapshotButtonDragsOutOnceWhenLeftWhileHeld()
{
    SceneViewport view;
    view.setServices(testsupport::uiServices());
    // The viewport lives on this function's stack, so it is handed to the bar and taken back at
    // the end.
    m_bar->setLiveView(&view);
    QSignalSpy requests(app()->_engineClient, &EngineInterface::getSnapshot);
    QAbstractButton* snapshot = button("snapshotButton");
    const QPoint inside = snapshot->rect().center();
    const QPoint outside(inside.x(), -40);

    sendMouse(snapshot, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    // A small move inside the button requests nothing.
    sendMouse(snapshot, QEvent::MouseMove, inside + QPoint(3, 3), Qt::LeftButton);
    QCOMPARE(requests.count(), 0);
    // Leaving the button with left held requests one snapshot; moving back in and out again in the
    // same press requests no more.
    sendMouse(snapshot, QEvent::MouseMove, outside, Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    sendMouse(snapshot, QEvent::MouseMove, inside, Qt::LeftButton);
    sendMouse(snapshot, QEvent::MouseMove, outside, Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    sendMouse(snapshot, QEvent::MouseButtonRelease, outside, Qt::LeftButton);

    // After the release, moves without the button held start nothing.
    sendMouse(snapshot, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(snapshot, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
    sendMouse(snapshot, QEvent::MouseMove, outside, Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    m_bar->setLiveView(nullptr);
}

void TestMainToolBar::snapshotButtonClickOpensMenu()
{
    QAbstractButton* snapshot = button("snapshotButton");
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(!menu);
    snapshot->click();
    // The popup menu may appear after click() returns, hence QTRY.
    QTRY_VERIFY(QApplication::activePopupWidget());
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->close();

    // A running snapshot closes the menu and takes the button away.
    snapshot->click();
    QTRY_VERIFY(QApplication::activePopupWidget());
    // Starting snapshot activity closes the open menu and disables the button.
    app()->_snapshotManager->beginActivity();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(!snapshot->isEnabled());
}

void TestMainToolBar::viewButtonOpensAndClosesTheCapturedFiles()
{
    // The view button shows only in full screen.
    m_bar->setFullScreenMode(true);
    QAbstractButton* view = button("mtbViewButton");
    QVERIFY(view->isVisible());
    QVERIFY(capturedFilesWindows().isEmpty());

    view->click();
    QVERIFY(view->isChecked());
    QCOMPARE(capturedFilesWindows().size(), 1);
    QPointer<FolderBrowser> window = capturedFilesWindows().first();
    QVERIFY(window->isVisible());
    // Asking again shows the same window.
    m_bar->displayFolderBrowser();
    QCOMPARE(capturedFilesWindows().size(), 1);

    view->click();
    QVERIFY(!view->isChecked());
    // The window is deleted later, so QTRY waits for the QPointer to clear.
    QTRY_VERIFY(!window);

    // However the window is closed, the button follows.
    view->click();
    window = capturedFilesWindows().first();
    // Rejecting the window directly also unchecks the button.
    window->reject();
    QVERIFY(!view->isChecked());
    QTRY_VERIFY(!window);
    m_bar->setFullScreenMode(false);
}

void TestMainToolBar::shiftClickOnScreenRecorderExplainsIt_data()
{
    QTest::addColumn<int>("modifiers");  // Qt::KeyboardModifiers
    QTest::addColumn<bool>("looksForRecorder");
    QTest::newRow("click") << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+click") << int(Qt::ShiftModifier) << false;
}

void TestMainToolBar::shiftClickOnScreenRecorderExplainsIt()
{
    QFETCH(int, modifiers);
    QFETCH(bool, looksForRecorder);

    // A repeating 10 ms timer rejects the explanation dialog once it is modal and counts it; the
    // dialog's own modal loop runs the timer.
    int explained = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&explained] {
        if (auto* about = qobject_cast<AboutSomDialog*>(QApplication::activeModalWidget())) {
            ++explained;
            about->reject();
        }
    });
    answer.start(10);
    // Captures the window layer's debug lines from the click onward.
    DebugLines debug;
    QTest::mouseClick(button("screencast_O_MaticButton"), Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(explained, 1);
    // There is no recorder on this system: the plain click looks for it and then explains.
    QCOMPARE(debug.lines.contains(QStringLiteral("ScreencastOMatic not found")), looksForRecorder);
}

void TestMainToolBar::zoomButtonsKeepTheViewCentre()
{
    QWidget view;
    // With a 640 x 360 live view, both zoom buttons send its centre, 320,180, as the zoom point.
    view.resize(640, 360);
    m_bar->setLiveView(&view);
    QSignalSpy engineZoom(app()->_engineClient, &EngineInterface::setZoom);
    button("zoomInButton")->click();
    button("zoomOutButton")->click();
    QCOMPARE(engineZoom.count(), 2);
    QCOMPARE(engineZoom.at(0).at(1).toPointF(), QPointF(320, 180));
    QCOMPARE(engineZoom.at(1).at(1).toPointF(), QPointF(320, 180));
    m_bar->setLiveView(nullptr);
}

void TestMainToolBar::optionsButtonStaysUsableWithoutADialog_data()
{
    QTest::addColumn<QString>("factory");
    QTest::newRow("no factory") << "none";
    QTest::newRow("factory gives no dialog") << "null";
    QTest::newRow("a dialog") << "dialog";
}

void TestMainToolBar::optionsButtonStaysUsableWithoutADialog()
{
    QFETCH(QString, factory);
    UiServices services = testsupport::uiServices();
    QPointer<QDialog> opened;
    // Three setups of the options factory: one returning null, one creating a dialog kept in a
    // QPointer, or no factory at all.
    if (factory == QLatin1String("null"))
        services.createOptionsDialog = [](QWidget*) { return static_cast<QDialog*>(nullptr); };
    else if (factory == QLatin1String("dialog"))
        services.createOptionsDialog = [&opened](QWidget* parent) { return opened = new QDialog(parent); };
    else
        services.createOptionsDialog = nullptr;
    m_bar->setServices(services);
    QAbstractButton* options = button("optionsButton");

    // With a dialog the button stays disabled until the dialog closes; without one it stays
    // enabled.
    options->click();
    if (opened) {
        QVERIFY(opened->isVisible());
        QVERIFY2(!options->isEnabled(), "no second click while the dialog is open");
        opened->reject();
        // The dialog is deleted after reject, which QTRY waits for.
        QTRY_VERIFY(!opened);
    }
    QVERIFY(options->isEnabled());
}

LUMORA_APPLICATION_TEST_MAIN(TestMainToolBar)
#include "tst_maintoolbar.moc"
