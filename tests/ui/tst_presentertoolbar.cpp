/*
 * Tests the presenter toolbars against bare bus ends. BarRig builds an engine client, a GUI server
 * and client, a PresenterControl and a MaskTool that share a settings file in a temporary
 * directory, plus a PresenterToolsToolBar whose visibility follows a checkable display action.
 * Every engine toggle signal becomes a "name on" or "name off" line in the rig's log, so tests
 * trigger actions and then compare the checked buttons, the control's current tool and the tail of
 * the log. Other tests build EditPresenterToolBar, ImageEffectsToolsToolBar and LeftMask on the
 * rig's window to check placement, option pages, the laser options shared by a flyout and a tab,
 * and that every style sheet image and icon resolves.
 */
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "ui/expandwidget.h"
#include "ui/imageeffectstoolstoolbar.h"
#include "ui/laseroptionsflyout.h"
#include "ui/leftmask.h"
#include "ui/presenteroptionsflyout.h"
#include "ui/presentertoolstoolbar.h"
#include "view/editpresenteroptionsflyout.h"
#include "view/editpresentertoolbar.h"
#include "view/lasertab.h"
#include "view/masktool.h"
#include "view/presentercontrol.h"
#include "view/selectcolorbutton.h"

#include "support/testmain.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The presenter tools toolbar on its own window, bus ends and settings, with a log of the
// engine commands.
struct BarRig {
    // Each rig writes its settings into its own temporary directory, so values set in one test
    // never reach another.
    QTemporaryDir dir;
    // dir is declared first, so it exists before this path is built and outlives the settings
    // object.
    AppSettings appSettings{dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat, nullptr};
    EngineClient engine;
    GuiServer guiServer;
    GuiClient guiClient;
    // control and maskTool take the settings and the engine by pointer, so they are declared after
    // both.
    PresenterControl control{appSettings.settings(), &guiServer, &guiClient, &engine};
    MaskTool maskTool{appSettings.settings(), &engine, nullptr};
    QMainWindow window;
    // Owned by the window; it acts as the toolbar's display switch, and unchecking it switches
    // every tool off.
    QAction* display = new QAction(&window);
    PresenterToolsToolBar* bar = nullptr;
    QStringList log;

    BarRig()
    {
        display->setCheckable(true);
        display->setChecked(true);
        // The ExpandWidget is parented to the window, which owns it.
        bar = new PresenterToolsToolBar(display, new ExpandWidget(&window), &window);
        bar->setServices(services());
        // Both factories bind the name into the returned slot; camera slots ignore their string
        // argument and log only the flag.
        auto onOff = [this](const char* name) {
            return [this, name](bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        auto camera = [this](const char* name) {
            return [this, name](const QString&, bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        // These connections have no context object and last as long as engine, which the rig owns.
        QObject::connect(&engine, &EngineInterface::enableSpotLight, onOff("spotlight"));
        QObject::connect(&engine, &EngineInterface::enableMagnify, onOff("magnify"));
        QObject::connect(&engine, &EngineInterface::enableLaser, onOff("laser"));
        QObject::connect(&engine, &EngineInterface::enableMask, onOff("mask"));
        QObject::connect(&engine, &EngineInterface::splitScreen, camera("split"));
        QObject::connect(&engine, &EngineInterface::setFreezeCamera, camera("freeze"));
        QObject::connect(&engine, &EngineInterface::setNegativeCamera, camera("negative"));
        QObject::connect(&engine, &EngineInterface::setBlackAndWhiteCamera, camera("blackwhite"));
    }

    // Fills only the settings, the engine client, the GUI server, the presenter control and the
    // mask tool; guiClient reaches the control through its constructor.
    UiServices services()
    {
        UiServices result;
        result.settings = &appSettings;
        result.bus.engineClient = &engine;
        result.bus.guiServer = &guiServer;
        result.presenterControl = &control;
        result.maskTool = &maskTool;
        return result;
    }
    QAction* action(const char* name) { return bar->action(name); }
    // Object names of the checked actions in toolbar order, which the tests compare with their
    // lists in that same order.
    QStringList checked()
    {
        QStringList names;
        for (QAction* a : bar->actions()) {
            if (a->isChecked())
                names << a->objectName();
        }
        return names;
    }
};

}  // namespace

class TestPresenterToolBar : public QObject
{
    Q_OBJECT

private slots:
    void toggles_data();
    void toggles();
    void hidingTheBarSwitchesEverythingOff();
    void masksSwitchedOffElsewhereUncheckTheButton();
    void editToolBarOptionsAndExit();
    void editToolBarPlacement_data();
    void editToolBarPlacement();
    void imageEffectsToolBar();
    void laserFlyoutAndTabShareTheLaserOptions();
    void themedWidgetsFindTheirImages();
};

void TestPresenterToolBar::toggles_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("lastCommands");
    // The magnifier unchecks the spotlight and makes the tool 2, and the log ends with spotlight
    // off followed by magnify on twice.
    QTest::newRow("spotlight then magnifier") << QStringList{"actionPresenter_Spotlight", "actionPresenter_Magnyfi"}
        << QStringList{"actionPresenter_Magnyfi"} << 2 << "spotlight off|magnify on|magnify on";
    // A second trigger of a checked tool turns it off and leaves tool 0.
    QTest::newRow("laser twice") << QStringList{"actionPresenter_Laser", "actionPresenter_Laser"} << QStringList{} << 0
        << "laser off";
    // Mask stacks with the spotlight: both stay checked and the tool is 1.
    QTest::newRow("mask with spotlight") << QStringList{"actionPresenter_Spotlight", "actionPresenter_Mask"}
        << QStringList{"actionPresenter_Spotlight", "actionPresenter_Mask"} << 1 << "mask on";
    // Freeze and split exclude each other, while negative and black-white can both be on.
    QTest::newRow("freeze then split") << QStringList{"actionEffects_Freeze_Image", "actionEffects_Split_Screen"}
        << QStringList{"actionEffects_Split_Screen"} << 0 << "freeze off|split on";
    QTest::newRow("negative and black-white") << QStringList{"actionEffects_Negative_Image", "actionEffects_Black_White_Filter"}
        << QStringList{"actionEffects_Negative_Image", "actionEffects_Black_White_Filter"} << 0 << "negative on|blackwhite on";
}

void TestPresenterToolBar::toggles()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, checked);
    QFETCH(int, tool);
    QFETCH(QString, lastCommands);
    BarRig rig;
    for (const QString& name : clicks)
        rig.action(qPrintable(name))->trigger();
    QCOMPARE(rig.checked(), checked);
    QCOMPARE(int(rig.control.presenterTool()), tool);
    const QStringList expected = lastCommands.split('|');
    // Only the last entries are compared, because earlier clicks log more; the whole log is
    // printed on failure.
    QVERIFY2(rig.log.mid(rig.log.size() - expected.size()) == expected, qPrintable(rig.log.join(", ")));
    if (rig.checked().contains("actionPresenter_Mask"))
        QVERIFY(rig.maskTool.enabled());
}

void TestPresenterToolBar::hidingTheBarSwitchesEverythingOff()
{
    BarRig rig;
    for (const char* name : {"actionPresenter_Laser", "actionPresenter_Mask", "actionEffects_Freeze_Image"})
        rig.action(name)->trigger();
    // The log is cleared after switching things on, so only the hide's commands are checked.
    rig.log.clear();
    // Unchecking the display action switches all three off, in the order laser, freeze, mask, and
    // resets the tool to 0.
    rig.display->setChecked(false);
    QVERIFY(rig.checked().isEmpty());
    QCOMPARE(rig.log, QStringList({"laser off", "freeze off", "mask off"}));
    QCOMPARE(int(rig.control.presenterTool()), 0);
    QVERIFY(!rig.maskTool.enabled());
    rig.log.clear();
    // Showing the bar again restores nothing: no button is checked and no command is sent.
    rig.display->setChecked(true);
    QVERIFY(rig.checked().isEmpty());
    QVERIFY(rig.log.isEmpty());
}

void TestPresenterToolBar::masksSwitchedOffElsewhereUncheckTheButton()
{
    BarRig rig;
    rig.action("actionPresenter_Mask")->trigger();
    rig.log.clear();
    // Disabling the mask tool directly unchecks the button and sends mask off exactly once.
    rig.maskTool.setEnabled(false);
    QVERIFY(!rig.action("actionPresenter_Mask")->isChecked());
    QCOMPARE(rig.log, QStringList({"mask off"}));
}

void TestPresenterToolBar::editToolBarOptionsAndExit()
{
    BarRig rig;
    const UiServices services = rig.services();
    rig.window.show();
    rig.action("actionPresenter_Magnyfi")->trigger();
    // A QPointer lets the test see when the deferred deletion has happened.
    QPointer<EditPresenterToolBar> edit = new EditPresenterToolBar(services, &rig.window, &rig.window);
    // The owner deletes it later on a hide request, never inside its handler.
    QObject::connect(&rig.guiServer, &GuiInterface::hideMagnifyProperties, edit.data(), [&edit] {
        edit->hide();
        edit->deleteLater();
    });
    PresenterControl::PresenterTool tool = PresenterControl::PresenterTool::Magnify;
    // Magnify selects options page 1, and the later setConfig with tool value 3 leaves the page
    // unchanged.
    edit->setConfig(tool);
    edit->show();
    QCOMPARE(edit->optionsFlyout()->stackedWidget()->currentIndex(), 1);
    PresenterControl::PresenterTool other(3);
    edit->setConfig(other);
    QCOMPARE(edit->optionsFlyout()->stackedWidget()->currentIndex(), 1);
    // The options action toggles the flyout open and then shut.
    edit->optionsAction()->trigger();
    QVERIFY(edit->optionsFlyout()->isVisible());
    edit->optionsAction()->trigger();
    QVERIFY(!edit->optionsFlyout()->isVisible());

    rig.log.clear();
    edit->exitAction()->trigger();
    // The engine may hear the off more than once: the button's own handler repeats it.
    QVERIFY(rig.log.removeAll(QStringLiteral("magnify off")) >= 1);
    QVERIFY(rig.log.isEmpty());
    // Exit also unchecks the magnifier button on the presenter toolbar.
    QVERIFY(!rig.action("actionPresenter_Magnyfi")->isChecked());
    // A window move asks for the close; the magnifier is already off, so nothing is asked.
    rig.action("actionPresenter_Magnyfi")->trigger();
    // Moving the window must end in the edit toolbar's deletion through the hide request; posted
    // events are flushed, then the test waits for the pointer to clear.
    rig.window.move(rig.window.pos() + QPoint(5, 5));
    QCoreApplication::sendPostedEvents();
    QTRY_VERIFY(!edit);
    // The presenter toolbar's magnifier stays checked, because the move closes only the edit bar.
    QVERIFY(rig.action("actionPresenter_Magnyfi")->isChecked());
}

void TestPresenterToolBar::editToolBarPlacement_data()
{
    // The view's painted area in global pixels; the toolbar is w x h.
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("item");
    QTest::addColumn<QString>("side");  // right or left of the item
    QTest::addColumn<QString>("level"); // above or below it

    const QRect bounds(100, 50, 800, 600);
    // With room on every side, the bar goes right of the item and above it, 5 pixels away.
    QTest::newRow("middle of a large view") << bounds << QRect(400, 300, 120, 90) << "right" << "above";
    // The item touches the top and right of the bounds (right edge 899 in both), so the bar goes
    // left and below.
    QTest::newRow("top-right corner") << bounds << QRect(780, 50, 120, 90) << "left" << "below";
    QTest::newRow("against the right edge") << bounds << QRect(800, 300, 100, 90) << "left" << "above";
    QTest::newRow("against the top edge") << bounds << QRect(300, 60, 100, 90) << "right" << "below";
}

void TestPresenterToolBar::editToolBarPlacement()
{
    QFETCH(QRect, bounds);
    QFETCH(QRect, item);
    QFETCH(QString, side);
    QFETCH(QString, level);

    BarRig rig;
    EditPresenterToolBar edit(rig.services(), &rig.window, &rig.window);
    const int w = edit.width();
    const int h = edit.height();
    QVERIFY(w > 0 && h > 0);
    edit.locate(item, bounds);
    // Right means 5 pixels past the item's inclusive right edge; left means the bar's width plus 5
    // before its left edge.
    const int x = side == QLatin1String("right") ? item.right() + 5 : item.left() - w - 5;
    const int y = level == QLatin1String("above") ? item.top() - h - 5 : item.bottom() + 5;
    QCOMPARE(edit.pos(), QPoint(x, y));

    // The room is counted strictly: an item that leaves exactly the toolbar's width or height
    // to the edge takes the other side.
    edit.locate(QRect(bounds.right() - w - 99, bounds.top() + h, 100, 50), bounds);
    // The item's right edge is bounds.right() - w, leaving exactly w, so the bar goes left to x -
    // w - 5; its top leaves exactly h, so the bar goes below at top + 49 + 5.
    QCOMPARE(edit.pos(), QPoint(bounds.right() - w - 99 - w - 5, bounds.top() + h + 49 + 5));
}

void TestPresenterToolBar::imageEffectsToolBar()
{
    BarRig rig;
    // A separate display action shows that exit unchecks it without touching the presenter
    // toolbar's action.
    QAction display(&rig.window);
    display.setCheckable(true);
    display.setChecked(true);
    ImageEffectsToolsToolBar effects(&display, new ExpandWidget(&rig.window), &rig.window);
    effects.setServices(rig.services());
    bool mirrored = false;
    // Mirror is not part of the rig's log, so its flag is tracked here.
    QObject::connect(&rig.engine, &EngineInterface::setMirrorScene, [&mirrored](bool on) { mirrored = on; });

    QCOMPARE(effects.objectName(), QStringLiteral("ImageEffectsToolsToolBar"));
    QCOMPARE(effects.windowTitle(), QStringLiteral("Image Effects Tools"));
    QCOMPARE(effects.iconSize(), QSize(36, 44));
    QVERIFY(!effects.styleSheet().isEmpty());
    QStringList shown;
    for (QAction* action : effects.actions()) {
        if (action->isVisible()) {
            shown << action->objectName();
            QVERIFY(action->isCheckable());
            QVERIFY2(!action->icon().pixmap(36, QIcon::Normal, QIcon::On).isNull(), qPrintable(action->objectName()));
        }
    }
    // Exactly these five actions are visible, in this order; exit exists but stays hidden.
    QCOMPARE(shown, QStringList({"actionSplit_Screen", "actionFreeze_Image", "actionMirror_Image",
                        "actionNegative_Image", "actionBlack_White_Filter"}));
    QVERIFY(!effects.action("actionExit")->isVisible());

    // The effects behave as on the presenter toolbar; mirror turns the scene.
    for (const char* name : {"actionFreeze_Image", "actionSplit_Screen", "actionMirror_Image", "actionNegative_Image"})
        effects.action(name)->trigger();
    QCOMPARE(rig.log, QStringList({"freeze on", "freeze off", "split on", "negative on"}));
    QVERIFY(mirrored);
    QVERIFY(!effects.action("actionFreeze_Image")->isChecked());

    // Closing switches everything off and hides the toolbar.
    rig.log.clear();
    effects.action("actionExit")->trigger();
    // Exit sends off only for the effects still on, split and negative, and clears mirror.
    QCOMPARE(rig.log, QStringList({"split off", "negative off"}));
    QVERIFY(!mirrored);
    QVERIFY(!display.isChecked());
    QVERIFY(effects.isHidden());
}

void TestPresenterToolBar::laserFlyoutAndTabShareTheLaserOptions()
{
    BarRig rig;
    QList<LaserProperties> sent;
    QObject::connect(&rig.engine, &EngineInterface::setLaserProperties, [&sent](const LaserProperties& p) { sent << p; });
    // Stored before the laser is triggered, so the flyout loads size 12 and green from settings.
    rig.appSettings.settings()->setValue("laser/size", 12);
    rig.appSettings.settings()->setValue("laser/color", QColor(Qt::green));
    rig.window.show();
    rig.action("actionPresenter_Laser")->trigger();
    LaserOptionsFlyout* flyout = rig.bar->laserFlyout();
    QVERIFY(flyout->isVisible());
    QCOMPARE(flyout->thickness().slider->value(), 12);

    flyout->thickness().slider->setValue(20);
    // A slider change sends the whole properties and keeps the colour.
    QCOMPARE(sent.last(), (LaserProperties{QColor(Qt::green), 20}));
    LaserTab* tab = rig.bar->optionsFlyout()->laserTab();
    // The tab reads the shared options on load, so it sees the flyout's 20.
    tab->load();
    QCOMPARE(tab->sizeSlider()->value(), 20);
    tab->colorButton()->setColor(QColor(Qt::red));
    QCOMPARE(sent.last(), (LaserProperties{QColor(Qt::red), 20}));
    // The control and the settings hold the same red colour and size 20 that were last sent.
    QCOMPARE(*rig.control.laserProperties(), sent.last());
    QCOMPARE(rig.appSettings.settings()->value("laser/color").value<QColor>(), QColor(Qt::red));
    QCOMPARE(rig.appSettings.settings()->value("laser/size").toInt(), 20);

    rig.action("actionPresenter_Laser")->trigger();
    QVERIFY(!flyout->isVisible());
}

// Every image a themed presenter widget's style sheet names, and every toolbar icon, is
// in the resources.
void TestPresenterToolBar::themedWidgetsFindTheirImages()
{
    BarRig rig;
    EditPresenterToolBar edit(rig.services(), &rig.window, &rig.window);
    LeftMask mask(&rig.window);
    const QList<QWidget*> themed = {rig.bar, rig.bar->optionsFlyout(), &edit, edit.optionsFlyout(), &mask,
        rig.bar->optionsFlyout()->findChild<QWidget*>("spotLightTab"),
        rig.bar->optionsFlyout()->findChild<QWidget*>("magnifyTab"),
        rig.bar->optionsFlyout()->findChild<QWidget*>("maskTab")};
    // Captures the path inside each url(...) of a style sheet.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    int named = 0;
    for (QWidget* widget : themed) {
        QVERIFY(widget);
        QVERIFY2(!widget->styleSheet().isEmpty(), widget->metaObject()->className());
        auto images = url.globalMatch(widget->styleSheet());
        while (images.hasNext()) {
            const QString image = images.next().captured(1);
            QVERIFY2(QFile::exists(image), qPrintable(image));
            ++named;
        }
    }
    // Requiring at least 30 images overall keeps a style sheet without any matches from passing.
    QVERIFY(named >= 30);
    QList<QAction*> actions = rig.bar->actions();
    actions << edit.actions();
    // Each visible, non-separator action needs both an off and an on pixmap at size 36.
    for (QAction* action : actions) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QVERIFY2(!action->icon().pixmap(36, QIcon::Normal, QIcon::Off).isNull(), qPrintable(action->objectName()));
        QVERIFY2(!action->icon().pixmap(36, QIcon::Normal, QIcon::On).isNull(), qPrintable(action->objectName()));
    }
}

LUMORA_TEST_MAIN(TestPresenterToolBar)
#include "tst_presentertoolbar.moc"
