/*
 * Tests the edge mask: a MaskTool that keeps its state under the mask settings group and sends
 * commands to an engine client, and four panels, one per edge, that show the mask as a curtain and
 * let the user drag, move, recolour or close it. MaskRig wires a temporary INI file, an engine
 * client whose mask signals are logged as text lines, and the four panels over a 1200 x 1000
 * place, so each case compares the log and the stored values. One case reruns the geometry and
 * drag cases through runAtScaleFactor at device pixel ratio 2.
 */
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/settingsdefaults.h"
#include "core/settingskeys.h"
#include "ui/bottommask.h"
#include "ui/leftmask.h"
#include "ui/rightmask.h"
#include "ui/topmask.h"
#include "view/masktool.h"
#include "view/selectcolorbutton.h"

#include "support/scalefactorrun.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QSettings>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace {

// A mask tool on its own settings file and engine end, with the four panels over a scene
// place, and a log of the commands the engine receives.
struct MaskRig {
    // Members are built in declaration order: the directory must exist before the settings path is
    // taken from it.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("config2.ini")), QSettings::IniFormat};
    EngineClient engine;
    // Held by unique_ptr so the tool is created in the constructor body only after the stored
    // values are written, since the tests expect it to read them when it is built.
    std::unique_ptr<MaskTool> tool;
    QWidget place;
    QList<MaskWidgetBase*> panels;
    // Each engine command as one line, such as "size 0.25 80"; tests clear it to drop earlier
    // commands.
    QStringList log;

    explicit MaskRig(const QList<QPair<QString, QVariant>>& stored = {})
    {
        for (const auto& value : stored)
            settings.setValue(value.first, value.second);
        tool = std::make_unique<MaskTool>(&settings, &engine, nullptr);
        // arg(bool) writes 1 or 0, so switching on logs "enable 1".
        QObject::connect(&engine, &EngineInterface::enableMask,
            [this](bool on) { log << QStringLiteral("enable %1").arg(on); });
        QObject::connect(&engine, &EngineInterface::maskEdges,
            [this](Qt::Edges e) { log << QStringLiteral("edges %1").arg(int(e)); });
        QObject::connect(&engine, &EngineInterface::maskColor,
            [this](const QColor& c) { log << QStringLiteral("color %1").arg(c.name()); });
        QObject::connect(&engine, &EngineInterface::maskSize,
            [this](double s, double min) { log << QStringLiteral("size %1 %2").arg(s).arg(min); });
        // Order is top, bottom, left, right, but callers look panels up by edge through panel().
        panels = {new TopMask(&place), new BottomMask(&place), new LeftMask(&place), new RightMask(&place)};
        for (MaskWidgetBase* panel : panels)
            panel->setMaskTool(tool.get());
        // 1200 x 1000 is also the scene size that the geometry and drag rows assume.
        place.resize(1200, 1000);
        place.show();
    }

    void setSceneSize(const QSize& size)
    {
        for (MaskWidgetBase* panel : panels)
            panel->setSceneSize(size);
    }

    // Returns null when no panel has the edge; callers use the result without checking.
    MaskWidgetBase* panel(Qt::Edge edge) const
    {
        for (MaskWidgetBase* p : panels) {
            if (p->edge() == edge)
                return p;
        }
        return nullptr;
    }

    // Reads a key under the mask group, where the tool writes it.
    QVariant stored(const QString& key) { return settings.value(SGroup::Mask + QLatin1Char('/') + key); }
};

// Presses the handle at `from`, moves to `to` and releases, all in handle coordinates.
void dragHandle(QWidget* handle, const QPoint& from, const QPoint& to)
{
    const QPoint gFrom = handle->mapToGlobal(from);
    const QPoint gTo = handle->mapToGlobal(to);
    // The press carries left as both button and held buttons, the move carries no button of its
    // own with left still held, and the release reports left with nothing held.
    QMouseEvent press(QEvent::MouseButtonPress, from, gFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, gTo, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, gTo, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

}  // namespace

class TestEdgeMasks : public QObject
{
    Q_OBJECT

private slots:
    void readsStoredStateAndSendsNothing();
    void switchingOnSendsTheWholeState();
    void equalValuesWriteAndSendNothing();
    void sizeIsClampedAndRefusesNonFinite_data();
    void sizeIsClampedAndRefusesNonFinite();
    void curtainGeometry_data();
    void curtainGeometry();
    void dragSizesTheCurtain_data();
    void dragSizesTheCurtain();
    void dragBeforeTheSceneHasASizeIsIgnored();
    void edgeButtonsMoveTheMaskAndCloseSwitchesItOff();
    void colourReachesEngineOnceAndEveryPanel();
    void startResetsSizeAndEnabled();
    void geometryAtDeviceRatioTwo();
};

void TestEdgeMasks::readsStoredStateAndSendsNothing()
{
    // Qt::BottomEdge is 8, so only the bottom panel shows. The stored size 7.5 loads clamped to
    // 1.0, and loading sends no command.
    MaskRig rig({{"mask/enabled", true}, {"mask/edges", 8}, {"mask/color", QColor(10, 20, 30)},
        {"mask/size", 7.5}});
    QCOMPARE(rig.tool->enabled(), true);
    QCOMPARE(int(rig.tool->edges()), 8);
    QCOMPARE(rig.tool->color(), QColor(10, 20, 30));
    QCOMPARE(rig.tool->size(), 1.0);
    QVERIFY(rig.log.isEmpty());
    QVERIFY(rig.panel(Qt::BottomEdge)->isVisible());
    QVERIFY(!rig.panel(Qt::TopEdge)->isVisible());

    // Unreadable values fall back: edges "x" gives no edge and size "nan" gives 0.
    MaskRig garbage({{"mask/edges", "x"}, {"mask/size", "nan"}});
    QCOMPARE(int(garbage.tool->edges()), 0);
    QCOMPARE(garbage.tool->size(), 0.0);
}

void TestEdgeMasks::switchingOnSendsTheWholeState()
{
    MaskRig rig({{"mask/edges", 2}, {"mask/color", QColor(50, 50, 50)}, {"mask/size", 0.25}});
    rig.tool->setEnabled(true);
    // Switching on sends the whole state in order: enable, edges, colour, size. 50,50,50 is logged
    // as #323232 by QColor::name().
    QCOMPARE(rig.log, QStringList({"enable 1", "edges 2", "color #323232", "size 0.25 80"}));
    QCOMPARE(rig.stored(SKey::Enabled).toBool(), true);
    QVERIFY(rig.panel(Qt::LeftEdge)->isVisible());
    rig.log.clear();
    // The panel's close button only switches the mask off: one "enable 0" command, the panel hides
    // and the stored flag becomes false.
    rig.panel(Qt::LeftEdge)->closeButton()->click();
    QCOMPARE(rig.log, QStringList({"enable 0"}));
    QVERIFY(!rig.panel(Qt::LeftEdge)->isVisible());
    QCOMPARE(rig.stored(SKey::Enabled).toBool(), false);
}

void TestEdgeMasks::equalValuesWriteAndSendNothing()
{
    MaskRig rig({{"mask/edges", 2}, {"mask/color", QColor(Qt::red)}, {"mask/size", 0.5}});
    // Removing the group first makes any write visible: setters given the values already held must
    // store nothing.
    rig.settings.remove(SGroup::Mask);
    rig.tool->setEdges(Qt::LeftEdge);
    rig.tool->setColor(Qt::red);
    // The size differs from 0.5 by a quarter of epsilon, too little to count as a change.
    rig.tool->setSize(0.5 + std::numeric_limits<double>::epsilon() / 4);
    rig.tool->setEnabled(false);
    QVERIFY(rig.log.isEmpty());
    QVERIFY(rig.settings.childGroups().isEmpty());
}

// Finite requests are clamped to 0 to 1. NaN and infinity are refused, and the stored 0.6 stays.
void TestEdgeMasks::sizeIsClampedAndRefusesNonFinite_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 0.3 << 0.3;
    QTest::newRow("above") << 4.0 << 1.0;
    QTest::newRow("below") << -1.0 << 0.0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.6;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.6;
}

void TestEdgeMasks::sizeIsClampedAndRefusesNonFinite()
{
    QFETCH(double, requested);
    QFETCH(double, expected);
    MaskRig rig({{"mask/size", 0.6}});
    rig.tool->setSize(requested);
    QCOMPARE(rig.tool->size(), expected);
    // The refused rows expect 0.6 and must send nothing. Every other row sends one size command
    // and stores the clamped value.
    if (expected != 0.6) {
        QCOMPARE(rig.log, QStringList({QStringLiteral("size %1 80").arg(expected)}));
        QCOMPARE(rig.stored(SKey::Size).toDouble(), expected);
    } else {
        QVERIFY(rig.log.isEmpty());
    }
}

void TestEdgeMasks::curtainGeometry_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<double>("size");
    QTest::addColumn<QRect>("expected");
    // Scene 1200 x 1000.
    QTest::newRow("top smallest") << int(Qt::TopEdge) << 0.0 << QRect(0, 0, 1200, 80);
    QTest::newRow("top half") << int(Qt::TopEdge) << 0.5 << QRect(0, 0, 1200, 500);
    QTest::newRow("bottom quarter") << int(Qt::BottomEdge) << 0.25 << QRect(0, 750, 1200, 250);
    QTest::newRow("left rounds half up") << int(Qt::LeftEdge) << 0.10375 << QRect(0, 0, 125, 1000);
    QTest::newRow("right whole") << int(Qt::RightEdge) << 1.0 << QRect(0, 0, 1200, 1000);
    QTest::newRow("right smallest") << int(Qt::RightEdge) << 0.01 << QRect(1120, 0, 80, 1000);
}

void TestEdgeMasks::curtainGeometry()
{
    QFETCH(int, edge);
    QFETCH(double, size);
    QFETCH(QRect, expected);
    // Only the edge is stored; the scene size is set before the mask is switched on.
    MaskRig rig({{"mask/edges", edge}});
    rig.setSceneSize(QSize(1200, 1000));
    rig.tool->setEnabled(true);
    rig.tool->setSize(size);
    MaskWidgetBase* panel = rig.panel(Qt::Edge(edge));
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), expected);
    // Only the panel for the chosen edge may be visible.
    for (MaskWidgetBase* other : rig.panels) {
        if (other != panel)
            QVERIFY(!other->isVisible());
    }
}

// The rows assume that each curtain starts 80 px deep. The new size is 80 plus the drag toward the
// scene, divided by the scene side: bottom up 120 gives 200/1000 = 0.2. A drag past the far side
// is capped at 1.
void TestEdgeMasks::dragSizesTheCurtain_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<double>("expected");
    QTest::newRow("top down 20") << int(Qt::TopEdge) << QPoint(0, 20) << 100.0 / 1000;
    QTest::newRow("top up stays at the smallest") << int(Qt::TopEdge) << QPoint(0, -20) << 60.0 / 1000;
    QTest::newRow("bottom up 120") << int(Qt::BottomEdge) << QPoint(0, -120) << 200.0 / 1000;
    QTest::newRow("left right 40") << int(Qt::LeftEdge) << QPoint(40, 0) << 120.0 / 1200;
    QTest::newRow("right left 220") << int(Qt::RightEdge) << QPoint(-220, 0) << 300.0 / 1200;
    QTest::newRow("top past the far side") << int(Qt::TopEdge) << QPoint(0, 3000) << 1.0;
}

void TestEdgeMasks::dragSizesTheCurtain()
{
    QFETCH(int, edge);
    QFETCH(QPoint, move);
    QFETCH(double, expected);
    MaskRig rig({{"mask/edges", edge}});
    rig.setSceneSize(QSize(1200, 1000));
    rig.tool->setEnabled(true);
    QWidget* handle = rig.panel(Qt::Edge(edge))->sizeHandle();
    // Only the difference between press and release points counts, so any point inside the handle
    // works.
    dragHandle(handle, QPoint(5, 5), QPoint(5, 5) + move);
    QCOMPARE(rig.tool->size(), expected);
    // Dragging up a smallest curtain changes the size but not what is seen.
    if (expected * 1000 < 80)
        QCOMPARE(rig.panel(Qt::Edge(edge))->height(), 80);
}

void TestEdgeMasks::dragBeforeTheSceneHasASizeIsIgnored()
{
    // Qt::TopEdge is 1.
    MaskRig rig({{"mask/edges", 1}, {"mask/size", 0.2}});
    rig.tool->setEnabled(true);
    rig.log.clear();
    // With a 0 x 0 scene no drag distance can become a fraction, so the size and the log must stay
    // unchanged.
    rig.setSceneSize(QSize(0, 0));
    dragHandle(rig.panel(Qt::TopEdge)->sizeHandle(), QPoint(5, 5), QPoint(5, 40));
    QCOMPARE(rig.tool->size(), 0.2);
    QVERIFY(rig.log.isEmpty());
}

void TestEdgeMasks::edgeButtonsMoveTheMaskAndCloseSwitchesItOff()
{
    // Qt::LeftEdge is 2. A panel offers no button for its own edge; another edge's button sends
    // one edges command, stores it and moves the visible panel.
    MaskRig rig({{"mask/edges", 2}});
    rig.tool->setEnabled(true);
    MaskWidgetBase* left = rig.panel(Qt::LeftEdge);
    QVERIFY(!left->edgeButton(Qt::LeftEdge));
    rig.log.clear();
    left->edgeButton(Qt::TopEdge)->click();
    QCOMPARE(rig.log, QStringList({"edges 1"}));
    QCOMPARE(rig.stored(SKey::Edges).toInt(), 1);
    QVERIFY(!left->isVisible());
    QVERIFY(rig.panel(Qt::TopEdge)->isVisible());
    rig.panel(Qt::TopEdge)->edgeButton(Qt::RightEdge)->click();
    rig.panel(Qt::RightEdge)->edgeButton(Qt::BottomEdge)->click();
    // Top, then right, then bottom ends at 8, Qt::BottomEdge.
    QCOMPARE(int(rig.tool->edges()), 8);
    QVERIFY(rig.panel(Qt::BottomEdge)->isVisible());
}

void TestEdgeMasks::colourReachesEngineOnceAndEveryPanel()
{
    MaskRig rig({{"mask/edges", 2}, {"mask/color", QColor(50, 50, 50)}});
    rig.tool->setEnabled(true);
    // Pending events are handled before the log is cleared, so only the colour change remains.
    QCoreApplication::processEvents();
    rig.log.clear();
    // A new colour on one panel's swatch sends one command (0,100,200 is #0064c8). Every panel's
    // swatch and background follow, and each size handle uses the colour lightened by 10%.
    rig.panel(Qt::LeftEdge)->colorButton()->setColor(QColor(0, 100, 200));
    QCOMPARE(rig.log, QStringList({"color #0064c8"}));
    QCOMPARE(rig.stored(SKey::Color).value<QColor>(), QColor(0, 100, 200));
    for (MaskWidgetBase* panel : rig.panels) {
        QCOMPARE(panel->colorButton()->color(), QColor(0, 100, 200));
        QCOMPARE(panel->palette().color(panel->backgroundRole()), QColor(0, 100, 200));
        QCOMPARE(panel->sizeHandle()->palette().color(panel->sizeHandle()->backgroundRole()),
            QColor(0, 100, 200).lighter(110));
    }
}

void TestEdgeMasks::startResetsSizeAndEnabled()
{
    // The first scoped block writes state through a tool and lets its settings object go before
    // the file is opened again.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config2.ini"));
    {
        AppSettings appSettings(path, QSettings::IniFormat, nullptr);
        EngineClient engine;
        MaskTool tool(appSettings.settings(), &engine, nullptr);
        tool.setEdges(Qt::BottomEdge);
        tool.setColor(QColor(1, 2, 3));
        tool.setSize(0.7);
        tool.setEnabled(true);
    }
    AppSettings appSettings(path, QSettings::IniFormat, nullptr);
    // After the defaults are applied, enabled and size are back to false and 0, while edge and
    // colour survive from the first block.
    setSettingsDefaults(&appSettings);
    // Built with a null engine, since this tool is only read.
    MaskTool tool(appSettings.settings(), nullptr, nullptr);
    QCOMPARE(tool.enabled(), false);
    QCOMPARE(tool.size(), 0.0);
    QCOMPARE(int(tool.edges()), int(Qt::BottomEdge));
    QCOMPARE(tool.color(), QColor(1, 2, 3));
}

void TestEdgeMasks::geometryAtDeviceRatioTwo()
{
    if (qApp->devicePixelRatio() != 1)
        QSKIP("already running at another ratio");
    // The nested run's output becomes the failure message, so a failing case shows its own log.
    QString output;
    const int result = testsupport::runAtScaleFactor(2, {"curtainGeometry", "dragSizesTheCurtain"}, &output);
    QVERIFY2(result == 0, qPrintable(output));
}

LUMORA_TEST_MAIN(TestEdgeMasks)
#include "tst_edgemasks.moc"
