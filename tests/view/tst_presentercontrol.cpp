/*
 * Tests PresenterControl: switching presenter tools, and reading laser, spotlight and magnifier
 * options from settings for the engine. Each test builds a PresenterRig, which owns a settings ini
 * in a temporary directory, its own GuiServer, GuiClient and EngineClient, and a control wired to
 * them. The rig appends one line per tool change, cursor request or engine command to a single
 * log, so tests compare the exact order of effects. Options are requested by emitting
 * get...Properties on the gui server; the control answers with set...Properties on the engine,
 * which the rig stores in the sent... fields.
 */
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "view/presentercontrol.h"

#include "support/testmain.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

using Setting = QPair<QString, QVariant>;  // "group/key", value

// A presenter control on its own bus ends and settings file, with one log of what it does.
struct PresenterRig {
    // Declared before settings, because settings is built from its path and must be destroyed
    // first.
    QTemporaryDir dir;
    QSettings settings{dir.filePath("config2.ini"), QSettings::IniFormat};
    GuiServer guiServer;
    GuiClient guiClient;
    EngineClient engine;
    // Declared after everything it is given, so those objects exist when it is built and outlive
    // it.
    PresenterControl control{&settings, &guiServer, &guiClient, &engine};
    QStringList log;
    LaserProperties sentLaser;
    SpotLightProperties sentSpotLight;
    MagnifyProperties sentMagnify;

    PresenterRig()
    {
        // Logs the tool as its integer value, e.g. "tool 4".
        QObject::connect(&control, &PresenterControl::presenterToolChanged,
            [this](PresenterControl::PresenterTool& tool) { log << QStringLiteral("tool %1").arg(tool); });
        QObject::connect(&guiClient, &GuiInterface::setCustomCursor,
            [this](const CursorTypes& type, int id) { log << QStringLiteral("cursor %1 view %2").arg(type).arg(id); });
        // Builds a slot that logs "<name> on" or "<name> off", so the three enable commands share
        // one format.
        const auto command = [this](const char* name) {
            return [this, name](bool on) { log << QStringLiteral("%1 %2").arg(name, on ? "on" : "off"); };
        };
        QObject::connect(&engine, &EngineInterface::enableLaser, command("laser"));
        QObject::connect(&engine, &EngineInterface::enableSpotLight, command("spotlight"));
        QObject::connect(&engine, &EngineInterface::enableMagnify, command("magnify"));
        QObject::connect(&engine, &EngineInterface::setLaserProperties, [this](const LaserProperties& p) {
            sentLaser = p;
            log << QStringLiteral("laser options");
        });
        QObject::connect(&engine, &EngineInterface::setSpotLightProperties, [this](const SpotLightProperties& p) {
            sentSpotLight = p;
            log << QStringLiteral("spotlight options");
        });
        QObject::connect(&engine, &EngineInterface::setMagnifyProperties, [this](const MagnifyProperties& p) {
            sentMagnify = p;
            log << QStringLiteral("magnify options");
        });
    }

    // Keys are "group/key", which QSettings stores as a key inside a group.
    void write(const QList<Setting>& values)
    {
        for (const Setting& value : values)
            settings.setValue(value.first, value.second);
    }
};

}  // namespace

class TestPresenterControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void switchingTools_data();
    void switchingTools();
    void otherToolValuesAskForNoCursor();
    void spotLightOptionsFromSettings_data();
    void spotLightOptionsFromSettings();
    void laserAndMagnifyOptionsFromSettings();
    void sizesAreClampedToTheOptionRanges_data();
    void sizesAreClampedToTheOptionRanges();
    void editRequestReadsNothing();
    void recordsStartWithBuiltInValues();
};

void TestPresenterControl::initTestCase()
{
    // Registered before any test, so the meta-type system knows the type the tool signal carries.
    qRegisterMetaType<PresenterControl::PresenterTool>();
}

void TestPresenterControl::switchingTools_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("tool");

    // The log shows tool, then cursor, then the engine command. Laser asks for cursor 0, spotlight
    // and magnifier for cursor 1, and no tool for cursor 2. Repeating a tool changes neither tool
    // nor cursor but repeats the command, and switching off without an active tool sends only the
    // command.
    QTest::newRow("laser on") << QStringList{"laser on"}
                              << QStringList{"tool 4", "cursor 0 view 0", "laser on"} << 4;
    QTest::newRow("spotlight on twice: the engine hears it again")
        << QStringList{"spotlight on", "spotlight on"}
        << QStringList{"tool 1", "cursor 1 view 0", "spotlight on", "spotlight on"} << 1;
    QTest::newRow("magnifier on and off")
        << QStringList{"magnify on", "magnify off"}
        << QStringList{"tool 2", "cursor 1 view 0", "magnify on", "tool 0", "cursor 2 view 0", "magnify off"} << 0;
    QTest::newRow("spotlight off while the laser is on")
        << QStringList{"laser on", "spotlight off"}
        << QStringList{"tool 4", "cursor 0 view 0", "laser on", "tool 0", "cursor 2 view 0", "spotlight off"} << 0;
    QTest::newRow("off without a tool") << QStringList{"laser off"} << QStringList{"laser off"} << 0;
    QTest::newRow("from laser straight to magnifier")
        << QStringList{"laser on", "magnify on"}
        << QStringList{"tool 4", "cursor 0 view 0", "laser on", "tool 2", "cursor 1 view 0", "magnify on"} << 2;
}

void TestPresenterControl::switchingTools()
{
    QFETCH(QStringList, calls);
    QFETCH(QStringList, log);
    QFETCH(int, tool);

    PresenterRig rig;
    for (const QString& call : calls) {
        // Any call not starting with laser or spotlight goes to the magnifier.
        const bool on = call.endsWith(" on");
        if (call.startsWith("laser"))
            rig.control.enableLaser(on);
        else if (call.startsWith("spotlight"))
            rig.control.enableSpotLight(on);
        else
            rig.control.enableMagnify(on);
    }
    QCOMPARE(rig.log, log);
    QCOMPARE(int(rig.control.presenterTool()), tool);
}

void TestPresenterControl::otherToolValuesAskForNoCursor()
{
    PresenterRig rig;
    // A tool value outside laser, spotlight and magnifier changes the tool but requests no cursor.
    rig.control.setPresenterTool(3);
    QCOMPARE(rig.log, QStringList{"tool 3"});
}

void TestPresenterControl::spotLightOptionsFromSettings_data()
{
    QTest::addColumn<QList<Setting>>("stored");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("opacity");

    // squareShape true gives shape 1 and false gives shape 0. The stored opacity is divided by
    // 100, so 60 becomes 0.6. Text values convert as well: "45" becomes 45, and "#ff8000" becomes
    // (255,128,0). An unreadable colour gives an invalid QColor, and a missing opacity gives 0.0.
    QTest::newRow("built-in defaults: round")
        << QList<Setting>{{"spotlight/color", QColor(0, 0, 0)}, {"spotlight/size", 30}, {"spotlight/opacity", 60},
               {"spotlight/squareShape", true}}
        << 1 << QColor(0, 0, 0) << 30 << 0.6;
    QTest::newRow("squareShape false is the square")
        << QList<Setting>{{"spotlight/color", QColor(10, 20, 30)}, {"spotlight/size", 90},
               {"spotlight/opacity", 100}, {"spotlight/squareShape", false}}
        << 0 << QColor(10, 20, 30) << 90 << 1.0;
    QTest::newRow("written by hand as text")
        << QList<Setting>{{"spotlight/color", "#ff8000"}, {"spotlight/size", "45"}, {"spotlight/opacity", "25"},
               {"spotlight/squareShape", "true"}}
        << 1 << QColor(255, 128, 0) << 45 << 0.25;
    QTest::newRow("not a colour") << QList<Setting>{{"spotlight/color", "no colour"}, {"spotlight/size", 30}}
                                  << 0 << QColor() << 30 << 0.0;
    QTest::newRow("nothing stored") << QList<Setting>{} << 0 << QColor() << 5 << 0.0;  // the size clamped to the option range
}

void TestPresenterControl::spotLightOptionsFromSettings()
{
    QFETCH(QList<Setting>, stored);
    QFETCH(int, shape);
    QFETCH(QColor, color);
    QFETCH(int, size);
    QFETCH(double, opacity);

    PresenterRig rig;
    rig.write(stored);
    emit rig.guiServer.getSpotLightProperties(false, QRectF());
    QCOMPARE(rig.log, QStringList{"spotlight options"});
    QCOMPARE(rig.sentSpotLight.shape, shape);
    QCOMPARE(rig.sentSpotLight.color, color);
    QCOMPARE(rig.sentSpotLight.size, size);
    QCOMPARE(rig.sentSpotLight.opacity, opacity);
    // The control's own record holds exactly what was sent.
    QCOMPARE(*rig.control.spotLightProperties(), rig.sentSpotLight);
    // Every group opened while reading has been closed again.
    QVERIFY(rig.settings.group().isEmpty());
}

void TestPresenterControl::laserAndMagnifyOptionsFromSettings()
{
    PresenterRig rig;
    rig.write({{"laser/color", QColor(246, 247, 27)}, {"laser/size", 25}, {"magnify/zoom", 250},
        {"magnify/size", 15}, {"magnify/squareShape", false}});

    emit rig.guiServer.getLaserProperties();
    QCOMPARE(rig.sentLaser, (LaserProperties{QColor(246, 247, 27), 25}));
    emit rig.guiServer.getMagnifyProperties();
    // A stored zoom of 250 is sent as 2.5, and squareShape false gives shape 0.
    QCOMPARE(rig.sentMagnify, (MagnifyProperties{0, 15, 2.5}));
    QCOMPARE(rig.log, (QStringList{"laser options", "magnify options"}));
    QVERIFY(rig.settings.group().isEmpty());

    // An option widget edits the record in place; the next request reads the settings again.
    rig.control.laserProperties()->size = 3;
    emit rig.guiServer.getLaserProperties();
    // The size of 3 edited in place was replaced by the stored 25.
    QCOMPARE(rig.sentLaser.size, 25);
}

void TestPresenterControl::editRequestReadsNothing()
{
    PresenterRig rig;
    rig.write({{"laser/size", 25}, {"spotlight/size", 50}, {"magnify/size", 40}});
    emit rig.guiServer.getLaserProperties(true, QRectF(1, 2, 3, 4));
    emit rig.guiServer.getSpotLightProperties(true, QRectF(1, 2, 3, 4));
    emit rig.guiServer.getMagnifyProperties(true, QRectF(1, 2, 3, 4));
    // A request with the edit flag set sends nothing, and the spotlight record keeps its built-in
    // size of 10 even though 50 is stored.
    QVERIFY(rig.log.isEmpty());
    QCOMPARE(rig.control.spotLightProperties()->size, 10);
}

void TestPresenterControl::recordsStartWithBuiltInValues()
{
    PresenterRig rig;
    QCOMPARE(int(rig.control.presenterTool()), int(PresenterControl::PresenterTool::None));
    QCOMPARE(*rig.control.laserProperties(), (LaserProperties{QColor(Qt::yellow), 10}));
    QCOMPARE(*rig.control.spotLightProperties(), (SpotLightProperties{1, QColor(Qt::yellow), 10, 0.5}));
    // Below the magnifier tab's smallest size until the engine first asks.
    QCOMPARE(*rig.control.magnifyProperties(), (MagnifyProperties{1, 10, 3.0}));
}

void TestPresenterControl::sizesAreClampedToTheOptionRanges_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("laser");
    QTest::addColumn<int>("spotLight");
    QTest::addColumn<int>("magnify");
    // The rows show the ranges: laser 1..40, spotlight 5..90, magnifier 15..50. A value that is
    // not a number ends at the minimum, like zero, and 20 passes all three unchanged.
    QTest::newRow("huge") << QVariant(2000000000) << 40 << 90 << 50;
    QTest::newRow("negative") << QVariant(-5) << 1 << 5 << 15;
    QTest::newRow("zero") << QVariant(0) << 1 << 5 << 15;
    QTest::newRow("not a number") << QVariant("big") << 1 << 5 << 15;
    QTest::newRow("in range") << QVariant(20) << 20 << 20 << 20;
}

// A hand-edited settings file cannot make the engine allocate a lens or a dot of any size.
void TestPresenterControl::sizesAreClampedToTheOptionRanges()
{
    QFETCH(QVariant, stored);
    QFETCH(int, laser);
    QFETCH(int, spotLight);
    QFETCH(int, magnify);
    PresenterRig rig;
    // A valid zoom is stored, so only the sizes vary between rows.
    rig.write({{"laser/size", stored}, {"spotlight/size", stored}, {"magnify/size", stored}, {"magnify/zoom", 200}});
    emit rig.guiServer.getLaserProperties();
    emit rig.guiServer.getSpotLightProperties();
    emit rig.guiServer.getMagnifyProperties();
    QCOMPARE(rig.sentLaser.size, laser);
    QCOMPARE(rig.sentSpotLight.size, spotLight);
    QCOMPARE(rig.sentMagnify.size, magnify);
}

LUMORA_TEST_MAIN(TestPresenterControl)
#include "tst_presentercontrol.moc"
