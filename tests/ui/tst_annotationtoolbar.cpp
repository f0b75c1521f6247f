/*
 * Drives the annotation toolbar on its own main window over a live engine, presenter control, undo
 * manager and media library. Tests check which engine commands each press sends, which actions end
 * up checked, how flyouts open and close, and what hiding the toolbar does with and without a
 * drawing. ToolbarRig wires the services together and logs each tool command the engine client
 * emits as a short name, so tests can compare the sequence after a press. Hiding starts by
 * unchecking the display action. Question boxes and the save offer are answered by polling timers
 * armed beforehand, and file choices go through injected asker callbacks.
 */
#include "core/settingsdefaults.h"
#include "core/settingskeys.h"
#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"
#include "engine/undomanager.h"
#include "snapshots/medialibrary.h"
#include "ui/annotationtoolstoolbar.h"
#include "ui/annotexitconfirm.h"
#include "ui/eraseroptionsflyout.h"
#include "ui/expandwidget.h"
#include "ui/highlighteroptionsflyout.h"
#include "ui/penoptionsflyout.h"
#include "view/presentercontrol.h"

#include "support/hubfixtures.h"
#include "support/medialisting.h"
#include "support/messageboxanswer.h"
#include "support/testmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImageReader>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using testsupport::HubRig;

namespace {

// The annotation toolbar over the real engine, on a main window of its own.
struct ToolbarRig
{
    HubRig rig;
    QMainWindow window;
    // The central widget, holding only the expander in a vertical layout.
    QWidget* panel;
    ExpandWidget* expander;
    // Stands for the toolbar's visibility. Checking it shows the toolbar, and unchecking it starts
    // the hide path with its questions.
    QAction* display;
    std::unique_ptr<PresenterControl> presenter;
    // Initialized from rig.client, which exists already because rig is declared first.
    UndoManager undo{&rig.client};
    // The snapshot tests set its directories so that saved files appear in its listing.
    MediaLibrary library{nullptr};
    // Set in the constructor body once the services are complete.
    AnnotationToolsToolBar* toolbar = nullptr;
    // Short names of the engine commands, in the order the engine client emitted them; filled by
    // logCommands.
    QStringList commands;

    ToolbarRig()
        : panel(new QWidget(&window))
        , expander(new ExpandWidget(panel))
        , display(new QAction(&window))
    {
        // Every test starts from the built-in settings, whatever the one before stored.
        settings()->clear();
        // After the clear, every default key is written again, so the toolbar and its flyouts read
        // the built-in values.
        setSettingsDefaults(rig.settings.get());
        window.setCentralWidget(panel);
        (new QVBoxLayout(panel))->addWidget(expander);
        display->setCheckable(true);
        window.setGeometry(100, 80, 800, 500);
        window.show();
        presenter = std::make_unique<PresenterControl>(settings(), &rig.guiServer, &rig.guiClient, &rig.client);
        UiServices services;
        // Groups the engine client and server with the GUI client and server, in that order.
        services.bus = MessageBus{&rig.client, &rig.server, &rig.guiClient, &rig.guiServer};
        services.settings = rig.settings.get();
        services.presenterControl = presenter.get();
        services.mediaLibrary = &library;
        services.undoManager = &undo;
        toolbar = new AnnotationToolsToolBar(display, expander, &window, services);
        // Checked only after the toolbar is built, so the toolbar sees the switch to shown.
        display->setChecked(true);
        // Logging is connected last, so commands sent while building and showing the toolbar are
        // not recorded.
        logCommands();
    }

    QSettings* settings() const { return rig.settings->settings(); }
    const AnnotationToolsToolBar::Actions& actions() const { return toolbar->actions(); }
    DrawEngineScene* scene() const { return rig.scene(); }
    int itemCount() const { return int(scene()->sceneItems().size()); }

    void logCommands()
    {
        EngineClient* c = &rig.client;
        // log(name) returns a slot that appends name. The window is the context object, so the
        // connections end when the window is destroyed.
        auto log = [this](const char* name) { return [this, name] { commands << QString::fromLatin1(name); }; };
        QObject::connect(c, &EngineInterface::noneSelected, &window, log("none"));
        QObject::connect(c, &EngineInterface::penSelected, &window, log("pen"));
        QObject::connect(c, &EngineInterface::highlighterSelected, &window, log("highlighter"));
        QObject::connect(c, &EngineInterface::textSelected, &window, log("text"));
        QObject::connect(c, &EngineInterface::selectionTools, &window, log("select"));
        QObject::connect(c, &EngineInterface::arrowSelected, &window, log("arrow"));
        QObject::connect(c, &EngineInterface::lineSelected, &window, log("line"));
        QObject::connect(c, &EngineInterface::rectSelected, &window, log("rect"));
        QObject::connect(c, &EngineInterface::rectFilledSelected, &window, log("filledRect"));
        QObject::connect(c, &EngineInterface::ellipseSelected, &window, log("ellipse"));
        QObject::connect(c, &EngineInterface::ellipseFilledSelected, &window, log("filledEllipse"));
        QObject::connect(c, &EngineInterface::trangleSelected, &window, log("triangle"));
        QObject::connect(c, &EngineInterface::trangleFilledSelected, &window, log("filledTriangle"));
        // The engine's signal names are used as they stand, each mapped to the short name the
        // tests compare.
        QObject::connect(c, &EngineInterface::eraseallSelectedTEST, &window, log("eraseAll"));
        QObject::connect(c, &EngineInterface::eraseobjectSelectedTEST, &window, log("eraseObject"));
        QObject::connect(c, &EngineInterface::eraseSelectedTEST, &window, log("erase"));
        QObject::connect(c, &EngineInterface::erasepathSelectedTEST, &window, log("erasePath"));
        QObject::connect(c, &EngineInterface::getSceneObjectsCount, &window, log("count"));
        QObject::connect(c, &EngineInterface::getSnapshot, &window, log("snapshot"));
        QObject::connect(c, &EngineInterface::imageSelected, &window,
            [this](const QString& path) { commands << QStringLiteral("image ") + path; });
    }

    // One press on the bar or in a flyout: "pen", "highlighter", "eraser", "shapes", "text",
    // "select", "shape:<n>" (a shapes flyout cell) or "eraser:<n>" (an eraser flyout cell).
    void press(const QString& step)
    {
        // A bar tool is clicked through its tool button when the toolbar shows one, so the
        // button's own click handling runs; otherwise its action is triggered. Flyout steps parse
        // the number after the prefix, so "shape:7" clicks button 7 of the shapes flyout.
        const AnnotationToolsToolBar::Actions& a = actions();
        const QMap<QString, QAction*> bar{{QStringLiteral("pen"), a.pen}, {QStringLiteral("highlighter"), a.highlighter},
            {QStringLiteral("eraser"), a.useEraser}, {QStringLiteral("shapes"), a.useShapes},
            {QStringLiteral("text"), a.text}, {QStringLiteral("select"), a.select}};
        if (QAction* action = bar.value(step)) {
            toolbar->widgetForAction(action) ? static_cast<QToolButton*>(toolbar->widgetForAction(action))->click()
                                             : action->trigger();
        } else if (step.startsWith(QLatin1String("shape:"))) {
            toolbar->shapesFlyout()->button(step.mid(6).toInt())->click();
        } else if (step.startsWith(QLatin1String("eraser:"))) {
            toolbar->eraserFlyout()->button(step.mid(7).toInt())->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // Names the checked actions by the part of their objectName after the last underscore, in the
    // fixed order listed and joined by spaces; for example, "Pen useShapes".
    QString checkedActions() const
    {
        const AnnotationToolsToolBar::Actions& a = actions();
        QStringList on;
        for (QAction* action : {a.pen, a.highlighter, a.useEraser, a.useShapes, a.text, a.select, a.showShapes,
                 a.showEraser, a.showEraserOptions}) {
            if (action->isChecked())
                on << action->objectName().section(QLatin1Char('_'), -1);
        }
        return on.join(QLatin1Char(' '));
    }

    // A pen stroke drawn through the scene, as the view hands it over.
    void drawStroke()
    {
        // Draws the same path as the options test. QTRY_COMPARE fails the calling test if the new
        // item does not appear in time.
        const int before = itemCount();
        scene()->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
        for (int x = 110; x <= 300; x += 10)
            scene()->mouseMove(QPointF(x, 100 + x / 5), Qt::LeftButton, Qt::NoModifier);
        scene()->mouseRelease(QPointF(300, 160), Qt::LeftButton, Qt::NoModifier);
        QTRY_COMPARE(itemCount(), before + 1);
    }
};

// Answers the exit offer that opens next: Yes or No, with the "do not show again" box ticked
// or not; closeWindow closes it by its close control instead.
void answerExitOffer(bool yes, bool dontShowAgain, bool closeWindow = false)
{
    // The offer's exec blocks the caller, so this must be armed before the action that opens the
    // offer. A 10 ms timer polls for an AnnotExitConfirm as the active modal widget. On the first
    // hit it stops, schedules its own deletion, sets the checkbox, and then either closes the
    // offer or clicks Yes or No.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* offer = qobject_cast<AnnotExitConfirm*>(QApplication::activeModalWidget());
        if (!offer)
            return;
        poll->stop();
        poll->deleteLater();
        offer->checkBox()->setChecked(dontShowAgain);
        if (closeWindow)
            offer->close();
        else
            offer->buttonBox()->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No)->click();
    });
    poll->start(10);
}

}  // namespace

// Each test function and data row runs on a fresh ToolbarRig made in init.
class TestAnnotationToolbar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolStates_data();
    void toolStates();
    void flyoutsFollowTheirActions();
    void startingToDrawClosesModeFlyoutsOnly();
    void imageButtonPlacesChosenPicture();
    void imageDialogOpensInAnExistingFolder_data();
    void imageDialogOpensInAnExistingFolder();
    void spotlightBlocksImageButton();
    void selectRequestFromEngineChecksSelect();
    void undoAndRedoButtons();
    void flyoutsCloseWithTheToolbarOrABigPresenterTool_data();
    void flyoutsCloseWithTheToolbarOrABigPresenterTool();

    void hidingEmptyOrUnpromptedErasesAtOnce_data();
    void hidingEmptyOrUnpromptedErasesAtOnce();
    void answeringNoToHideKeepsEverything();
    void declinedSnapshotErasesAndHides_data();
    void declinedSnapshotErasesAndHides();
    void dontShowAgainCanBeTakenBack();
    void savedSnapshotClearsDrawingAndListsFile();
    void failedSaveKeepsDrawingAndToolbar_data();
    void failedSaveKeepsDrawingAndToolbar();
    void cancelledSaveKeepsDrawingAndToolbar();

private:
    std::unique_ptr<ToolbarRig> m;
};

void TestAnnotationToolbar::init()
{
    m = std::make_unique<ToolbarRig>();
    // Waits for the scene's first result image, so strokes drawn later go to a rendered scene.
    QTRY_VERIFY(m->scene()->resultImage());
}

void TestAnnotationToolbar::cleanup()
{
    m.reset();
}

// Each row presses the before steps, clears the log, presses step, then compares the logged
// commands, the checked actions and the eraser icon. A pen press logs "pen" twice. Moving from
// another tool logs "none" first, so highlighter then pen gives none, pen, pen.
void TestAnnotationToolbar::toolStates_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("eraserIcon");

    const QString plain = AnnotationToolsToolBar::EraserIcon;
    const QString object = AnnotationToolsToolBar::EraseObjectIcon;
    const QString path = AnnotationToolsToolBar::ErasePathIcon;
    using L = QStringList;
    QTest::newRow("pen") << L{} << "pen" << L{"pen", "pen"} << "Pen" << plain;
    QTest::newRow("pen over highlighter") << L{"highlighter"} << "pen" << L{"none", "pen", "pen"} << "Pen" << plain;
    QTest::newRow("pen again turns it off") << L{"pen"} << "pen" << L{"none"} << "" << plain;
    QTest::newRow("highlighter over pen") << L{"pen"} << "highlighter" << L{"none", "highlighter", "highlighter"}
                                          << "Highlighter" << plain;
    QTest::newRow("text over pen") << L{"pen"} << "text" << L{"none", "text", "text"} << "Text" << plain;
    QTest::newRow("select over text") << L{"text"} << "select" << L{"none", "select", "select"} << "Select" << plain;
    QTest::newRow("select again") << L{"select"} << "select" << L{"none"} << "" << plain;
    // With no tool on, choosing shape 7 first turns the pen on (pen, pen), then sends the shape
    // command twice, here ellipse.
    QTest::newRow("shape turns the pen on first") << L{} << "shape:7" << L{"pen", "pen", "ellipse", "ellipse"}
                                                  << "Pen useShapes" << plain;
    // With the highlighter already on, only the shape command is sent; shape 2 here is the filled
    // triangle.
    QTest::newRow("shape with highlighter") << L{"highlighter"} << "shape:2" << L{"filledTriangle"}
                                            << "Highlighter useShapes" << plain;
    QTest::newRow("same shape again") << L{"shape:7"} << "shape:7" << L{"ellipse"} << "Pen useShapes" << plain;
    QTest::newRow("highlighter keeps the shape") << L{"shape:8"} << "highlighter"
                                                 << L{"none", "highlighter", "rect", "highlighter", "rect"}
                                                 << "Highlighter useShapes" << plain;
    QTest::newRow("shapes button opens flyout") << L{} << "shapes" << L{"none"} << "showShapes" << plain;
    QTest::newRow("shapes button closes flyout") << L{"shapes"} << "shapes" << L{} << "" << plain;
    // The click hides the pen's flyout, which turns the pen off and with it shape mode.
    QTest::newRow("shapes button in shape mode") << L{"shape:5"} << "shapes" << L{"none", "none"} << "showShapes"
                                                 << plain;
    // Opening the eraser flyout sends no command at all.
    QTest::newRow("eraser button opens flyout") << L{} << "eraser" << L{} << "showEraser" << plain;
    // Erase all (cell 0) sends eraseAll and then reselects the pen, which stays checked.
    QTest::newRow("erase all keeps the tool") << L{"pen"} << "eraser:0" << L{"eraseAll", "pen"} << "Pen" << plain;
    // Erase object (cell 1) turns the pen off and leaves nothing checked the first time. Pressed
    // again, it checks useEraser; both times the object-eraser icon shows.
    QTest::newRow("erase object over pen") << L{"pen"} << "eraser:1" << L{"none", "eraseObject"} << "" << object;
    QTest::newRow("erase object twice") << L{"pen", "eraser:1"} << "eraser:1" << L{"eraseObject"} << "useEraser"
                                        << object;
    // The path eraser (cell 2) sends erase then erasePath, and checks useEraser together with its
    // options action.
    QTest::newRow("path eraser opens its options") << L{} << "eraser:2" << L{"erase", "erasePath"}
                                                   << "useEraser showEraserOptions" << path;
    QTest::newRow("eraser button ends eraser mode") << L{"eraser:2"} << "eraser" << L{"none"} << "" << plain;
    QTest::newRow("pen ends eraser mode") << L{"eraser:2"} << "pen" << L{"pen", "pen"} << "Pen" << plain;
    // A shape chosen in eraser mode ends that mode and turns the pen on, even though the
    // highlighter was on before.
    QTest::newRow("shape ends eraser mode") << L{"highlighter", "eraser:2"} << "shape:1"
                                            << L{"pen", "pen", "arrow", "arrow"} << "Pen useShapes" << plain;
}

void TestAnnotationToolbar::toolStates()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QStringList, commands);
    QFETCH(QString, checked);
    QFETCH(QString, eraserIcon);

    for (const QString& earlier : before)
        m->press(earlier);
    // Clearing here leaves only the commands sent by step itself for the comparison.
    m->commands.clear();
    m->press(step);
    QCOMPARE(m->commands, commands);
    QCOMPARE(m->checkedActions(), checked);
    QCOMPARE(m->toolbar->eraserIconPath(), eraserIcon);

    // At most one of the four tools, and never one of them with an eraser mode.
    const AnnotationToolsToolBar::Actions& a = m->actions();
    // Each bool adds as 0 or 1, so tools counts how many of the four tools are checked.
    const int tools = int(a.pen->isChecked()) + a.highlighter->isChecked() + a.text->isChecked() + a.select->isChecked();
    QVERIFY(tools <= 1);
    QVERIFY(!(tools == 1 && a.useEraser->isChecked()));
}

// Each tool's options flyout opens with it and closes when another tool or eraser mode takes over.
// QTRY_VERIFY waits through the event loop for each change.
void TestAnnotationToolbar::flyoutsFollowTheirActions()
{
    m->press(QStringLiteral("highlighter"));
    QTRY_VERIFY(m->toolbar->highlighterOptionsFlyout()->isVisible());
    m->press(QStringLiteral("pen"));
    QTRY_VERIFY(m->toolbar->penOptionsFlyout()->isVisible());
    QVERIFY(!m->toolbar->highlighterOptionsFlyout()->isVisible());
    m->press(QStringLiteral("eraser:2"));
    QTRY_VERIFY(m->toolbar->eraserOptionsFlyout()->isVisible());
    QVERIFY(!m->toolbar->penOptionsFlyout()->isVisible());
    m->press(QStringLiteral("pen"));
    QTRY_VERIFY(!m->toolbar->eraserOptionsFlyout()->isVisible());
}

// beginInteraction from the GUI client closes the shapes and eraser flyouts but leaves the pen
// checked.
void TestAnnotationToolbar::startingToDrawClosesModeFlyoutsOnly()
{
    m->press(QStringLiteral("shapes"));
    QVERIFY(m->actions().showShapes->isChecked());
    emit m->rig.guiClient.beginInteraction();
    QVERIFY(!m->actions().showShapes->isChecked());

    m->press(QStringLiteral("pen"));
    m->press(QStringLiteral("eraser"));
    QVERIFY(m->actions().showEraser->isChecked());
    // The pen is checked directly, so the second beginInteraction can show that the pen stays on
    // while the eraser flyout closes.
    m->actions().pen->setChecked(true);
    emit m->rig.guiClient.beginInteraction();
    QVERIFY(!m->actions().showEraser->isChecked());
    QVERIFY(m->actions().pen->isChecked());
}

// The asker receives the folder to open in and returns the chosen path; an empty answer places
// nothing. The first call gets the stored snapshot folder and the second an empty folder string.
// Only the second answer reaches the engine, carried as given.
void TestAnnotationToolbar::imageButtonPlacesChosenPicture()
{
    QTemporaryDir snaps;
    QVERIFY(snaps.isValid());
    m->settings()->setValue(SGroup::Snapshots + QStringLiteral("/") + SKey::SaveToDir, snaps.path());
    QStringList folders;
    QString answer;
    m->toolbar->setOpenImageAsker([&](QWidget*, const QString& folder) {
        folders << folder;
        return answer;
    });
    m->actions().image->trigger();
    QCOMPARE(m->commands, QStringList());
    answer = QStringLiteral("/tmp/picture.png");
    m->actions().image->trigger();
    QCOMPARE(folders, (QStringList{snaps.path(), QString()}));
    QCOMPARE(m->commands, QStringList{QStringLiteral("image /tmp/picture.png")});
}

void TestAnnotationToolbar::imageDialogOpensInAnExistingFolder_data()
{
    QTest::addColumn<QString>("stored");  // under the temporary folder, or "<pictures>"
    QTest::addColumn<QString>("opened");
    QTest::newRow("own default, not made yet") << "<pictures>" << "<pictures>";
    QTest::newRow("removed folder") << "kept/removed/deeper" << "kept";
}

// A stored folder that no longer exists opens the dialog in its deepest existing ancestor:
// "kept/removed/deeper" opens "kept". The pictures location is made again when missing. Either
// way, the asker receives a folder that exists.
void TestAnnotationToolbar::imageDialogOpensInAnExistingFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("kept")));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Only the row that wants it missing removes it; the folder rules bring it back.
    if (stored == "<pictures>")
        QVERIFY(QDir(pictures).removeRecursively());
    const auto place = [&](const QString& name) { return name == "<pictures>" ? pictures : dir.filePath(name); };
    m->settings()->setValue(SGroup::Snapshots + QStringLiteral("/") + SKey::SaveToDir, place(stored));
    QString folder;
    m->toolbar->setOpenImageAsker([&](QWidget*, const QString& asked) {
        folder = asked;
        return QString();
    });
    m->actions().image->trigger();
    QCOMPARE(folder, place(opened));
    QVERIFY(QFileInfo(folder).isDir());
}

// With the spotlight as presenter tool, the image action does not call the asker. With no
// presenter tool, it asks once.
void TestAnnotationToolbar::spotlightBlocksImageButton()
{
    int asked = 0;
    m->toolbar->setOpenImageAsker([&](QWidget*, const QString&) {
        ++asked;
        return QStringLiteral("/tmp/picture.png");
    });
    m->presenter->setPresenterTool(PresenterControl::PresenterTool::SpotLight);
    m->actions().image->trigger();
    QCOMPARE(asked, 0);
    m->presenter->setPresenterTool(PresenterControl::PresenterTool::None);
    m->actions().image->trigger();
    QCOMPARE(asked, 1);
}

// activateSelectTool from the GUI client leaves only Select checked and asks the GUI for the
// select cursor once.
void TestAnnotationToolbar::selectRequestFromEngineChecksSelect()
{
    m->press(QStringLiteral("pen"));
    QSignalSpy cursors(&m->rig.guiServer, &GuiInterface::setCustomCursor);
    emit m->rig.guiClient.activateSelectTool();
    QCOMPARE(m->checkedActions(), QStringLiteral("Select"));
    QCOMPARE(cursors.count(), 1);
    QCOMPARE(int(cursors.at(0).at(0).value<CursorTypes>()), int(CursorTypes::Select));
}

// Two strokes, then undo twice and redo once. QTRY_COMPARE waits for the engine to apply each
// step.
void TestAnnotationToolbar::undoAndRedoButtons()
{
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    m->drawStroke();
    m->actions().undo->trigger();
    QTRY_COMPARE(m->itemCount(), 1);
    m->actions().undo->trigger();
    QTRY_COMPARE(m->itemCount(), 0);
    m->actions().redo->trigger();
    QTRY_COMPARE(m->itemCount(), 1);
}

// Collapsing the toolbar, the spotlight and the magnifier close both flyouts; the laser leaves
// them open.
void TestAnnotationToolbar::flyoutsCloseWithTheToolbarOrABigPresenterTool_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("closes");
    QTest::newRow("collapse") << "collapse" << true;
    QTest::newRow("spotlight") << "spotlight" << true;
    QTest::newRow("magnifier") << "magnifier" << true;
    QTest::newRow("laser") << "laser" << false;
}

void TestAnnotationToolbar::flyoutsCloseWithTheToolbarOrABigPresenterTool()
{
    QFETCH(QString, cause);
    QFETCH(bool, closes);

    // The shapes flyout and the pen options flyout open at once.
    m->press(QStringLiteral("shapes"));
    m->actions().pen->setChecked(true);
    QVERIFY(m->actions().showShapes->isChecked());
    QTRY_VERIFY(m->toolbar->penOptionsFlyout()->isVisible());
    m->commands.clear();

    if (cause == QLatin1String("collapse"))
        m->toolbar->collapse();
    else if (cause == QLatin1String("spotlight"))
        m->presenter->enableSpotLight(true);
    else if (cause == QLatin1String("magnifier"))
        m->presenter->enableMagnify(true);
    else
        m->presenter->enableLaser(true);

    // Closing turns the pen off, so the engine must also have been told "none".
    QCOMPARE(m->actions().pen->isChecked(), !closes);
    QCOMPARE(m->actions().showShapes->isChecked(), !closes);
    if (closes) {
        QVERIFY(m->commands.contains(QStringLiteral("none")));
        QTRY_VERIFY(!m->toolbar->penOptionsFlyout()->isVisible());
        QVERIFY(!m->toolbar->shapesFlyout()->isVisible());
    } else {
        QVERIFY(m->toolbar->penOptionsFlyout()->isVisible());
    }
}

void TestAnnotationToolbar::hidingEmptyOrUnpromptedErasesAtOnce_data()
{
    QTest::addColumn<bool>("withDrawing");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("empty scene") << false << true;
    QTest::newRow("prompt switched off") << true << false;
}

// With an empty scene, or with the save prompt turned off, unchecking display hides the toolbar
// without asking. The tools are turned off and everything is erased.
void TestAnnotationToolbar::hidingEmptyOrUnpromptedErasesAtOnce()
{
    QFETCH(bool, withDrawing);
    QFETCH(bool, prompt);
    m->settings()->setValue(SGroup::AnnotationOptions + QStringLiteral("/") + SKey::PromptSaveOnExit, prompt);
    m->press(QStringLiteral("pen"));
    if (withDrawing)
        m->drawStroke();
    m->commands.clear();
    m->display->setChecked(false);  // a question box would block here
    // The engine answers the count inside its emit, so the log sees the count last.
    QVERIFY(m->commands.removeOne(QStringLiteral("count")));
    // Apart from the count, the engine gets none twice and then eraseAll.
    QCOMPARE(m->commands, (QStringList{"none", "none", "eraseAll"}));
    QCOMPARE(m->itemCount(), 0);
    QVERIFY(!m->toolbar->isVisible());
    QCOMPARE(m->checkedActions(), QString());
}

// The hide question is answered No and its text captured. The display action ends checked again,
// and the drawing and the pen stay.
void TestAnnotationToolbar::answeringNoToHideKeepsEverything()
{
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    QString question;
    testsupport::answerNextMessageBox(QMessageBox::No, &question);
    m->display->setChecked(false);
    QCOMPARE(question, QStringLiteral("Are you sure you want to hide toolbar?"));
    QVERIFY(m->display->isChecked());
    QVERIFY(m->toolbar->isVisible());
    QCOMPARE(m->itemCount(), 1);
    QVERIFY(m->actions().pen->isChecked());
}

void TestAnnotationToolbar::declinedSnapshotErasesAndHides_data()
{
    QTest::addColumn<bool>("dontShowAgain");
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("no") << false << false;
    QTest::newRow("closed") << false << true;
    QTest::newRow("no, never ask again") << true << false;
}

// After Yes to hiding, declining the save offer erases and hides without a snapshot, whether by No
// or by closing the offer. Ticking the box turns the prompt setting off.
void TestAnnotationToolbar::declinedSnapshotErasesAndHides()
{
    QFETCH(bool, dontShowAgain);
    QFETCH(bool, closeWindow);
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    testsupport::answerNextMessageBox(QMessageBox::Yes, nullptr);
    answerExitOffer(false, dontShowAgain, closeWindow);
    m->display->setChecked(false);
    QVERIFY(!m->display->isChecked());
    QVERIFY(!m->toolbar->isVisible());
    QCOMPARE(m->itemCount(), 0);
    QVERIFY(!m->commands.contains(QStringLiteral("snapshot")));
    const QString key = SGroup::AnnotationOptions + QStringLiteral("/") + SKey::PromptSaveOnExit;
    // The setting stays true unless the box was ticked.
    QCOMPARE(m->settings()->value(key).toBool(), !dontShowAgain);

    // Next time, with the prompt off, a drawing goes without any question.
    m->display->setChecked(true);
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    // Only the ticked row hides again here; in the others a question would open and block.
    if (dontShowAgain) {
        m->display->setChecked(false);
        QCOMPARE(m->itemCount(), 0);
    }
}

// The checkbox writes the prompt setting at once and inverted: ticked stores false, unticked
// stores true.
void TestAnnotationToolbar::dontShowAgainCanBeTakenBack()
{
    AnnotExitConfirm offer(&m->window, m->settings());
    const QString key = SGroup::AnnotationOptions + QStringLiteral("/") + SKey::PromptSaveOnExit;
    offer.checkBox()->setChecked(true);
    QCOMPARE(m->settings()->value(key).toBool(), false);
    offer.checkBox()->setChecked(false);
    QCOMPARE(m->settings()->value(key).toBool(), true);
    QCOMPARE(offer.windowTitle(), QStringLiteral("LumoraHD"));
}

// Saving calls the asker with the annotation save folder and five offered formats. The hide waits
// for the engine's picture, writes it, erases the scene and hides the toolbar, and the library
// then lists the file.
void TestAnnotationToolbar::savedSnapshotClearsDrawingAndListsFile()
{
    QTemporaryDir dir;
    m->library.setDirectories({dir.path()});
    m->settings()->setValue(SGroup::AnnotationOptions + QStringLiteral("/") + SKey::SaveToDir, dir.path());
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    QString askedFolder;
    QList<ImageFormat> offered;
    const QString path = dir.filePath(QStringLiteral("lesson.png"));
    m->toolbar->setSaveFileNameAsker([&](QWidget*, const QString& folder, const QList<ImageFormat>& formats) {
        askedFolder = folder;
        offered = formats;
        return path;
    });
    testsupport::answerNextMessageBox(QMessageBox::Yes, nullptr);
    answerExitOffer(true, false);
    m->display->setChecked(false);
    // The picture comes from the engine later; until then the toolbar stays.
    QCOMPARE(m->itemCount(), 1);
    QTRY_VERIFY(!m->display->isChecked());
    QVERIFY(!m->toolbar->isVisible());
    QCOMPARE(m->itemCount(), 0);
    QCOMPARE(askedFolder, dir.path());
    QCOMPARE(offered, (QList<ImageFormat>{ImageFormat::Jpg, ImageFormat::Bmp, ImageFormat::Png, ImageFormat::Tiff,
                          ImageFormat::Pdf}));
    QImageReader reader(path);
    // The file is identified by its content as PNG, matching the .png name.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage saved = reader.read();
    QVERIFY(!saved.isNull());
    QTRY_COMPARE(testsupport::listedFiles(m->library), QStringList{path});
}

void TestAnnotationToolbar::failedSaveKeepsDrawingAndToolbar_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown suffix") << QStringLiteral("lesson.xyz");
    QTest::newRow("no such folder") << QStringLiteral("missing/lesson.png");
}

// An unknown suffix or a missing folder makes the save fail with a warning. The drawing, the
// toolbar and the pen stay, and no file is written or listed. The warning answer is armed inside
// the asker, so it catches the box that comes after the hide question already answered Yes.
void TestAnnotationToolbar::failedSaveKeepsDrawingAndToolbar()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    QString warning;
    bool asked = false;
    m->toolbar->setSaveFileNameAsker([&](QWidget*, const QString&, const QList<ImageFormat>&) {
        asked = true;
        testsupport::answerNextMessageBox(QMessageBox::Ok, &warning);
        return path;
    });
    testsupport::answerNextMessageBox(QMessageBox::Yes, nullptr);
    answerExitOffer(true, false);
    m->display->setChecked(false);
    QTRY_VERIFY(asked);
    QTRY_VERIFY(!warning.isEmpty());
    QVERIFY2(warning.startsWith(QStringLiteral("Could not save ")), qPrintable(warning));
    QVERIFY(m->display->isChecked());
    QVERIFY(m->toolbar->isVisible());
    QCOMPARE(m->itemCount(), 1);
    QVERIFY(m->actions().pen->isChecked());
    QVERIFY(!m->commands.contains(QStringLiteral("eraseAll")));
    QVERIFY(testsupport::listedFiles(m->library).isEmpty());
    // Not even a hidden partial file may be left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// An empty path from the asker cancels the save, so the toolbar and the drawing stay.
void TestAnnotationToolbar::cancelledSaveKeepsDrawingAndToolbar()
{
    m->press(QStringLiteral("pen"));
    m->drawStroke();
    bool asked = false;
    m->toolbar->setSaveFileNameAsker([&](QWidget*, const QString&, const QList<ImageFormat>&) {
        asked = true;
        return QString();
    });
    testsupport::answerNextMessageBox(QMessageBox::Yes, nullptr);
    answerExitOffer(true, false);
    m->display->setChecked(false);
    QTRY_VERIFY(asked);
    QVERIFY(m->display->isChecked());
    QVERIFY(m->toolbar->isVisible());
    QCOMPARE(m->itemCount(), 1);

    // A picture delivered for someone else later changes nothing.
    emit m->rig.guiClient.takeSnapshot(QList<QUuid>{QUuid::createUuid()}, QImage(4, 4, QImage::Format_RGB32));
    QCOMPARE(m->itemCount(), 1);
}

LUMORA_TEST_MAIN(TestAnnotationToolbar)
#include "tst_annotationtoolbar.moc"
