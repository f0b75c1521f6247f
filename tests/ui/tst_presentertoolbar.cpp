#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "ui/expandwidget.h"
#include "ui/presenteroptionsflyout.h"
#include "ui/presentertoolstoolbar.h"
#include "view/editpresenteroptionsflyout.h"
#include "view/editpresentertoolbar.h"
#include "view/masktool.h"
#include "view/presentercontrol.h"

#include "support/testmain.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The presenter tools toolbar on its own window, bus ends and settings, with a log of the
// engine commands.
struct BarRig {
    QTemporaryDir dir;
    AppSettings appSettings{dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat, nullptr};
    EngineClient engine;
    GuiServer guiServer;
    GuiClient guiClient;
    PresenterControl control{appSettings.settings(), &guiServer, &guiClient, &engine};
    MaskTool maskTool{appSettings.settings(), &engine, nullptr};
    QMainWindow window;
    QAction* display = new QAction(&window);
    PresenterToolsToolBar* bar = nullptr;
    QStringList log;

    BarRig()
    {
        display->setCheckable(true);
        display->setChecked(true);
        UiServices services;
        services.settings = &appSettings;
        services.bus.engineClient = &engine;
        services.bus.guiServer = &guiServer;
        services.presenterControl = &control;
        services.maskTool = &maskTool;
        bar = new PresenterToolsToolBar(display, new ExpandWidget(&window), &window);
        bar->setServices(services);
        auto onOff = [this](const char* name) {
            return [this, name](bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        auto camera = [this](const char* name) {
            return [this, name](const QString&, bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        QObject::connect(&engine, &EngineInterface::enableSpotLight, onOff("spotlight"));
        QObject::connect(&engine, &EngineInterface::enableMagnify, onOff("magnify"));
        QObject::connect(&engine, &EngineInterface::enableLaser, onOff("laser"));
        QObject::connect(&engine, &EngineInterface::enableMask, onOff("mask"));
        QObject::connect(&engine, &EngineInterface::splitScreen, camera("split"));
        QObject::connect(&engine, &EngineInterface::setFreezeCamera, camera("freeze"));
        QObject::connect(&engine, &EngineInterface::setNegativeCamera, camera("negative"));
        QObject::connect(&engine, &EngineInterface::setBlackAndWhiteCamera, camera("blackwhite"));
    }

    QAction* action(const char* name) { return bar->action(name); }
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
};

void TestPresenterToolBar::toggles_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("lastCommands");
    QTest::newRow("spotlight then magnifier") << QStringList{"actionPresenter_Spotlight", "actionPresenter_Magnyfi"}
        << QStringList{"actionPresenter_Magnyfi"} << 2 << "spotlight off|magnify on|magnify on";
    QTest::newRow("laser twice") << QStringList{"actionPresenter_Laser", "actionPresenter_Laser"} << QStringList{} << 0
        << "laser off";
    QTest::newRow("mask with spotlight") << QStringList{"actionPresenter_Spotlight", "actionPresenter_Mask"}
        << QStringList{"actionPresenter_Spotlight", "actionPresenter_Mask"} << 1 << "mask on";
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
    QVERIFY2(rig.log.mid(rig.log.size() - expected.size()) == expected, qPrintable(rig.log.join(", ")));
    if (rig.checked().contains("actionPresenter_Mask"))
        QVERIFY(rig.maskTool.enabled());
}

void TestPresenterToolBar::hidingTheBarSwitchesEverythingOff()
{
    BarRig rig;
    for (const char* name : {"actionPresenter_Laser", "actionPresenter_Mask", "actionEffects_Freeze_Image"})
        rig.action(name)->trigger();
    rig.log.clear();
    rig.display->setChecked(false);
    QVERIFY(rig.checked().isEmpty());
    QCOMPARE(rig.log, QStringList({"laser off", "freeze off", "mask off"}));
    QCOMPARE(int(rig.control.presenterTool()), 0);
    QVERIFY(!rig.maskTool.enabled());
    rig.log.clear();
    rig.display->setChecked(true);
    QVERIFY(rig.checked().isEmpty());
    QVERIFY(rig.log.isEmpty());
}

void TestPresenterToolBar::masksSwitchedOffElsewhereUncheckTheButton()
{
    BarRig rig;
    rig.action("actionPresenter_Mask")->trigger();
    rig.log.clear();
    rig.maskTool.setEnabled(false);
    QVERIFY(!rig.action("actionPresenter_Mask")->isChecked());
    QCOMPARE(rig.log, QStringList({"mask off"}));
}

void TestPresenterToolBar::editToolBarOptionsAndExit()
{
    BarRig rig;
    UiServices services;
    services.settings = &rig.appSettings;
    services.bus.engineClient = &rig.engine;
    services.bus.guiServer = &rig.guiServer;
    services.presenterControl = &rig.control;
    rig.window.show();
    rig.action("actionPresenter_Magnyfi")->trigger();
    QPointer<EditPresenterToolBar> edit = new EditPresenterToolBar(services, &rig.window, &rig.window);
    // The owner deletes it later on a hide request, never inside its handler.
    QObject::connect(&rig.guiServer, &GuiInterface::hideMagnifyProperties, edit.data(), [&edit] {
        edit->hide();
        edit->deleteLater();
    });
    PresenterControl::PresenterTool tool = PresenterControl::PresenterTool::Magnify;
    edit->setConfig(tool);
    edit->show();
    QCOMPARE(edit->optionsFlyout()->stackedWidget()->currentIndex(), 1);
    PresenterControl::PresenterTool other(3);
    edit->setConfig(other);
    QCOMPARE(edit->optionsFlyout()->stackedWidget()->currentIndex(), 1);
    edit->optionsAction()->trigger();
    QVERIFY(edit->optionsFlyout()->isVisible());
    edit->optionsAction()->trigger();
    QVERIFY(!edit->optionsFlyout()->isVisible());

    rig.log.clear();
    edit->exitAction()->trigger();
    // The engine may hear the off more than once: the button's own handler repeats it.
    QVERIFY(rig.log.removeAll(QStringLiteral("magnify off")) >= 1);
    QVERIFY(rig.log.isEmpty());
    QVERIFY(!rig.action("actionPresenter_Magnyfi")->isChecked());
    // A window move asks for the close; the magnifier is already off, so nothing is asked.
    rig.action("actionPresenter_Magnyfi")->trigger();
    rig.window.move(rig.window.pos() + QPoint(5, 5));
    QCoreApplication::sendPostedEvents();
    QTRY_VERIFY(!edit);
    QVERIFY(rig.action("actionPresenter_Magnyfi")->isChecked());
}

LUMORA_TEST_MAIN(TestPresenterToolBar)
#include "tst_presentertoolbar.moc"
