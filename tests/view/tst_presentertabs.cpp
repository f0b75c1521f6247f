/*
 * Exercises the spotlight, magnify, laser and mask tabs against real settings, presenter control
 * and mask tool objects, with the engine's signals collected into lists. Each test builds a
 * TabRig, seeds a record or a setting, calls load() on a tab and then drives its widgets. It
 * checks the widget values, what lands in the settings file and which records the engine signals
 * carry. Widget changes made after load() are expected to write the setting and send a record at
 * once. The mask tab also follows edge changes made directly on the mask tool, but picks up colour
 * changes only on the next load().
 */
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "view/lasertab.h"
#include "view/magnifytab.h"
#include "view/masktab.h"
#include "view/masktool.h"
#include "view/presentercontrol.h"
#include "view/selectcolorbutton.h"
#include "view/spotlighttab.h"

#include "support/testmain.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {

// The services the tabs use, on a settings file of their own, with the records the engine
// receives.
struct TabRig {
    // Members are built in declaration order, so the directory exists before the settings file is
    // placed in it, and the engine exists before the control and mask tool take its address;
    // reordering these fields breaks that.
    QTemporaryDir dir;
    // The ini file lives in the temporary directory, so each rig starts from empty settings and
    // the file goes away with the directory.
    AppSettings appSettings{dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat, nullptr};
    EngineClient engine;
    PresenterControl control{appSettings.settings(), nullptr, nullptr, &engine};
    MaskTool maskTool{appSettings.settings(), &engine, nullptr};
    // Only the four pointers set in the constructor are filled; the tabs reach settings, engine,
    // presenter control and mask tool through this.
    UiServices services;
    // Every record the engine signals carries is appended in arrival order, so size() counts sends
    // and last() is the newest.
    QList<SpotLightProperties> spotLights;
    QList<MagnifyProperties> magnifies;
    QList<LaserProperties> lasers;
    // Mask signals become text such as "edges 8" or "color #ff0000", so one list keeps both kinds
    // in their order.
    QStringList maskCommands;

    TabRig()
    {
        services.settings = &appSettings;
        services.bus.engineClient = &engine;
        services.presenterControl = &control;
        services.maskTool = &maskTool;
        QObject::connect(&engine, &EngineInterface::setSpotLightProperties,
            [this](const SpotLightProperties& p) { spotLights << p; });
        QObject::connect(&engine, &EngineInterface::setMagnifyProperties,
            [this](const MagnifyProperties& p) { magnifies << p; });
        QObject::connect(&engine, &EngineInterface::setLaserProperties,
            [this](const LaserProperties& p) { lasers << p; });
        QObject::connect(&engine, &EngineInterface::maskEdges,
            [this](Qt::Edges e) { maskCommands << QStringLiteral("edges %1").arg(int(e)); });
        QObject::connect(&engine, &EngineInterface::maskColor,
            [this](const QColor& c) { maskCommands << QStringLiteral("color %1").arg(c.name()); });
    }

    // Reads the key back from the same QSettings the tabs write to, returning an invalid QVariant
    // when the key was never written.
    QVariant stored(const QString& key) { return appSettings.settings()->value(key); }
};

// Returns the group ids of the checked buttons, in the group's button order; an empty list means
// no button is checked.
QList<int> checkedIds(QButtonGroup* group)
{
    QList<int> ids;
    for (QAbstractButton* button : group->buttons()) {
        if (button->isChecked())
            ids << group->id(button);
    }
    return ids;
}

}  // namespace

// Each test makes its own TabRig, so no settings or records carry over between tests.
class TestPresenterTabs : public QObject
{
    Q_OBJECT

private slots:
    void spotLightLoadShowsTheRecord();
    void spotLightChangesWriteAndSendTheWholeRecord();
    void magnifyLoadAndChanges();
    // QtTest runs this first and then the test below once per row it adds.
    void shapeButtonsStoreCircleAsTrue_data();
    void shapeButtonsStoreCircleAsTrue();
    void laserLoadReadsSettingsAndChangesSend();
    void laserLoadKeepsHandEditedValuesInRange_data();
    void laserLoadKeepsHandEditedValuesInRange();
    void maskTabPicksOneEdge();
    void maskTabFollowsEdgesChangedElsewhere();
    void maskTabWithNoneOrSeveralEdgesChecksNothing_data();
    void maskTabWithNoneOrSeveralEdgesChecksNothing();
    void maskTabColour();
};

void TestPresenterTabs::spotLightLoadShowsTheRecord()
{
    TabRig rig;
    *rig.control.spotLightProperties() = SpotLightProperties{1, QColor(Qt::blue), 33, 0.29};
    SpotLightTab tab(rig.services);
    tab.load();
    // A stored opacity of 0.29 shows as slider position 29.
    QCOMPARE(tab.opacitySlider()->value(), 29);
    QCOMPARE(tab.opacityLabel()->text(), QStringLiteral("29%"));
    QCOMPARE(tab.sizeSlider()->value(), 33);
    QCOMPARE(tab.sizeLabel()->text(), QStringLiteral("33%"));
    QCOMPARE(tab.colorButton()->color(), QColor(Qt::blue));
    QVERIFY(tab.circleButton()->isChecked());
    // Checking the circle that was not checked runs its handler once; nothing else is sent.
    QCOMPARE(rig.spotLights.size(), 1);
    // The circle is already checked now, so a second load finds nothing to change and sends no
    // further record.
    tab.load();
    QCOMPARE(rig.spotLights.size(), 1);
}

void TestPresenterTabs::spotLightChangesWriteAndSendTheWholeRecord()
{
    TabRig rig;
    *rig.control.spotLightProperties() = SpotLightProperties{0, QColor(Qt::black), 30, 0.6};
    SpotLightTab tab(rig.services);
    tab.load();
    // The record sent during load() is dropped so that only the sends caused by the changes below
    // are counted.
    rig.spotLights.clear();
    // Each change writes its own key, updates the label and sends the whole record, with the
    // fields not touched keeping their earlier values.
    tab.sizeSlider()->setValue(40);
    QCOMPARE(rig.stored("spotlight/size").toInt(), 40);
    QCOMPARE(tab.sizeLabel()->text(), QStringLiteral("40%"));
    QCOMPARE(rig.spotLights.last(), (SpotLightProperties{0, QColor(Qt::black), 40, 0.6}));
    tab.opacitySlider()->setValue(75);
    QCOMPARE(rig.stored("spotlight/opacity").toInt(), 75);
    QCOMPARE(rig.spotLights.last(), (SpotLightProperties{0, QColor(Qt::black), 40, 0.75}));
    tab.colorButton()->setColor(QColor(Qt::red));
    QCOMPARE(rig.stored("spotlight/color").value<QColor>(), QColor(Qt::red));
    QCOMPARE(rig.spotLights.last(), (SpotLightProperties{0, QColor(Qt::red), 40, 0.75}));
    // The presenter control's record is updated to match what was sent last.
    QCOMPARE(*rig.control.spotLightProperties(), rig.spotLights.last());
    // Three changes give exactly three sends, one per change.
    QCOMPARE(rig.spotLights.size(), 3);
}

void TestPresenterTabs::magnifyLoadAndChanges()
{
    TabRig rig;
    *rig.control.magnifyProperties() = MagnifyProperties{1, 10, 1.13};
    MagnifyTab tab(rig.services);
    tab.load();
    // A zoom of 1.13 shows as slider position 113.
    QCOMPARE(tab.zoomSlider()->value(), 113);
    // The size slider and its label show different numbers for the same stored size of 10.
    QCOMPARE(tab.sizeSlider()->value(), 15);
    QCOMPARE(tab.sizeLabel()->text(), QStringLiteral("10%"));
    rig.magnifies.clear();
    tab.zoomSlider()->setValue(250);
    QCOMPARE(rig.stored("magnify/zoom").toInt(), 250);
    QCOMPARE(tab.zoomLabel()->text(), QStringLiteral("250%"));
    QCOMPARE(rig.magnifies.size(), 1);
    // Slider value 250 is sent as a zoom factor of 2.5, while size keeps the loaded 10.
    QCOMPARE(rig.magnifies.last().zoom, 2.5);
    QCOMPARE(rig.magnifies.last().size, 10);
}

void TestPresenterTabs::shapeButtonsStoreCircleAsTrue_data()
{
    // The single column picks the tab; both rows run the same checks on their own keys and
    // records.
    QTest::addColumn<bool>("magnify");
    QTest::newRow("spotlight") << false;
    QTest::newRow("magnify") << true;
}

void TestPresenterTabs::shapeButtonsStoreCircleAsTrue()
{
    QFETCH(bool, magnify);
    TabRig rig;
    // The unique_ptr deletes whichever tab was built; the two button pointers belong to that tab
    // and are valid only while it lives.
    std::unique_ptr<QWidget> tab;
    QRadioButton* circle = nullptr;
    QRadioButton* square = nullptr;
    if (magnify) {
        auto* t = new MagnifyTab(rig.services);
        t->load();
        circle = t->circleButton(), square = t->squareButton();
        tab.reset(t);
    } else {
        auto* t = new SpotLightTab(rig.services);
        t->load();
        circle = t->circleButton(), square = t->squareButton();
        tab.reset(t);
    }
    const QString key = magnify ? QStringLiteral("magnify/squareShape") : QStringLiteral("spotlight/squareShape");
    // Reads the newest sent record, so a click must have sent one before this is called.
    auto sentShape = [&] {
        return magnify ? rig.magnifies.last().shape : rig.spotLights.last().shape;
    };
    // Under the key named squareShape a square click stores false and sends shape 0, while a
    // circle click stores true and sends shape 1.
    square->click();
    QCOMPARE(rig.stored(key).toBool(), false);
    QCOMPARE(sentShape(), 0);
    circle->click();
    QCOMPARE(rig.stored(key).toBool(), true);
    QCOMPARE(sentShape(), 1);
}

void TestPresenterTabs::laserLoadReadsSettingsAndChangesSend()
{
    TabRig rig;
    // The values are written before the tab exists, so load() has to read them from the settings.
    rig.appSettings.settings()->setValue("laser/size", 12);
    rig.appSettings.settings()->setValue("laser/color", QColor(Qt::green));
    LaserTab tab(rig.services);
    tab.load();
    // load() copies the stored values into the presenter control's laser record.
    QCOMPARE(rig.control.laserProperties()->size, 12);
    QCOMPARE(rig.control.laserProperties()->color, QColor(Qt::green));
    QCOMPARE(tab.sizeSlider()->value(), 12);
    QCOMPARE(tab.sizeLabel()->text(), QStringLiteral("12pt"));
    // load() only reads; it sends nothing to the engine.
    QVERIFY(rig.lasers.isEmpty());
    tab.sizeSlider()->setValue(20);
    tab.colorButton()->setColor(QColor(Qt::red));
    QCOMPARE(rig.stored("laser/size").toInt(), 20);
    QCOMPARE(rig.stored("laser/color").value<QColor>(), QColor(Qt::red));
    // Two changes give two sends, and the last one carries both the new colour and the new size.
    QCOMPARE(rig.lasers.size(), 2);
    QCOMPARE(rig.lasers.last(), (LaserProperties{QColor(Qt::red), 20}));
}

void TestPresenterTabs::laserLoadKeepsHandEditedValuesInRange_data()
{
    QTest::addColumn<QVariant>("storedSize");
    QTest::addColumn<QVariant>("storedColor");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("color");
    // A stored size of 1000 loads as 40.
    QTest::newRow("too large") << QVariant(1000) << QVariant(QColor(Qt::blue)) << 40 << QColor(Qt::blue);
    // A negative stored size loads as 0.
    QTest::newRow("negative") << QVariant(-3) << QVariant(QColor(Qt::blue)) << 0 << QColor(Qt::blue);
    // Text that is neither a number nor a colour loads as size 0 and an invalid QColor.
    QTest::newRow("unreadable") << QVariant(QStringLiteral("big")) << QVariant(QStringLiteral("no colour")) << 0
                                << QColor();
}

void TestPresenterTabs::laserLoadKeepsHandEditedValuesInRange()
{
    QFETCH(QVariant, storedSize);
    QFETCH(QVariant, storedColor);
    QFETCH(int, size);
    QFETCH(QColor, color);
    TabRig rig;
    rig.appSettings.settings()->setValue("laser/size", storedSize);
    rig.appSettings.settings()->setValue("laser/color", storedColor);
    LaserTab tab(rig.services);
    tab.load();
    QCOMPARE(*rig.control.laserProperties(), (LaserProperties{color, size}));
    QCOMPARE(tab.sizeLabel()->text(), QStringLiteral("%1pt").arg(size));
    // Even when stored values are corrected on load, nothing is sent.
    QVERIFY(rig.lasers.isEmpty());
}

void TestPresenterTabs::maskTabPicksOneEdge()
{
    TabRig rig;
    // The edge is set on the mask tool before the tab exists, so load() has to show it: id 0 is
    // the top edge.
    rig.maskTool.setEdges(Qt::TopEdge);
    MaskTab tab(&rig.maskTool);
    tab.load();
    QCOMPARE(checkedIds(tab.edgeGroup()), QList<int>({0}));
    rig.maskCommands.clear();
    // Button id 1 sets Qt::BottomEdge, whose value is 8; the tool, the engine signal and the
    // setting all get it.
    tab.edgeGroup()->button(1)->click();
    QCOMPARE(int(rig.maskTool.edges()), 8);
    QCOMPARE(rig.maskCommands, QStringList({"edges 8"}));
    QCOMPARE(rig.stored("mask/edges").toInt(), 8);
    QCOMPARE(checkedIds(tab.edgeGroup()), QList<int>({1}));
}

void TestPresenterTabs::maskTabFollowsEdgesChangedElsewhere()
{
    TabRig rig;
    rig.maskTool.setEdges(Qt::LeftEdge);
    MaskTab tab(&rig.maskTool);
    tab.load();
    rig.maskCommands.clear();
    // No load() follows, so the tab must track the mask tool's change itself: Qt::RightEdge (4)
    // checks id 3.
    rig.maskTool.setEdges(Qt::RightEdge);
    QCOMPARE(checkedIds(tab.edgeGroup()), QList<int>({3}));
    QCOMPARE(rig.maskCommands, QStringList({"edges 4"}));
}

void TestPresenterTabs::maskTabWithNoneOrSeveralEdgesChecksNothing_data()
{
    QTest::addColumn<int>("edges");
    // Zero edges or two edges at once match no single button.
    QTest::newRow("none") << 0;
    QTest::newRow("top and left") << int(Qt::TopEdge | Qt::LeftEdge);
}

void TestPresenterTabs::maskTabWithNoneOrSeveralEdgesChecksNothing()
{
    QFETCH(int, edges);
    TabRig rig;
    // Starting from the bottom edge means one button is checked first, so the test shows that a
    // later change unchecks it.
    rig.maskTool.setEdges(Qt::BottomEdge);
    MaskTab tab(&rig.maskTool);
    tab.load();
    rig.maskTool.setEdges(Qt::Edges(edges));
    QVERIFY(checkedIds(tab.edgeGroup()).isEmpty());
    // load() also leaves every button unchecked and does not write an edge back to the mask tool.
    tab.load();
    QVERIFY(checkedIds(tab.edgeGroup()).isEmpty());
    QCOMPARE(int(rig.maskTool.edges()), edges);
    // Button id 2 sets Qt::LeftEdge alone, replacing the combined or empty value.
    tab.edgeGroup()->button(2)->click();
    QCOMPARE(int(rig.maskTool.edges()), int(Qt::LeftEdge));
    QCOMPARE(checkedIds(tab.edgeGroup()), QList<int>({2}));
}

void TestPresenterTabs::maskTabColour()
{
    TabRig rig;
    rig.maskTool.setColor(QColor(50, 50, 50));
    MaskTab tab(&rig.maskTool);
    tab.load();
    rig.maskCommands.clear();
    // The tab passes the colour on to the mask tool, which sends it as its hex name.
    tab.colorButton()->setColor(QColor(Qt::red));
    QCOMPARE(rig.maskTool.color(), QColor(Qt::red));
    QCOMPARE(rig.maskCommands, QStringList({"color #ff0000"}));
    // Unlike edges, a colour set directly on the mask tool is not followed; the button keeps red
    // until the next load().
    rig.maskTool.setColor(QColor(Qt::blue));
    QCOMPARE(tab.colorButton()->color(), QColor(Qt::red));
    tab.load();
    QCOMPARE(tab.colorButton()->color(), QColor(Qt::blue));
}

// Expands to the main function that runs this test class.
LUMORA_TEST_MAIN(TestPresenterTabs)
#include "tst_presentertabs.moc"
