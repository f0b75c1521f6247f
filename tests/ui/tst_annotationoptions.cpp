/*
 * Drives the pen, highlighter, eraser, laser and text option flyouts over a live engine and
 * settings store. Each test checks which settings keys a control writes and whether the next
 * stroke drawn through the scene uses them. FlyoutRig owns the engine rig, a toolbar and one
 * checkable action. Checking the action opens the flyout under test, and reopen toggles it so the
 * flyout rereads settings. The slider helpers move a slider by arrow key, page step, wheel, or a
 * press-drag-release sequence, so tests can tell a live preview from a committed write. init
 * builds a fresh rig for every test and data row.
 */
#include "core/engineclient.h"
#include "core/settingsdefaults.h"
#include "core/settingskeys.h"
#include "engine/drawenginescene.h"
#include "engine/iteminterface.h"
#include "ui/colorpalette.h"
#include "ui/eraseroptionsflyout.h"
#include "ui/highlightercolorpalette.h"
#include "ui/highlighteroptionsflyout.h"
#include "ui/lasercolorpalette.h"
#include "ui/laseroptionsflyout.h"
#include "ui/penoptionsflyout.h"
#include "ui/penpresetbutton.h"
#include "ui/pentab.h"
#include "ui/textoptionsflyout.h"
#include "ui/texttab.h"
#include "view/selectcolorbutton.h"

#include "support/hubfixtures.h"
#include "support/testmain.h"

#include <QAction>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

using testsupport::HubRig;

namespace {

// Joins the group and name into the slash form QSettings uses for grouped keys; for example, "Pen"
// and "Size" give "Pen/Size".
QString key(const QString& group, const QString& name)
{
    return group + QLatin1Char('/') + name;
}

// A toolbar with one checkable action that opens a flyout, over the real engine and settings.
struct FlyoutRig
{
    HubRig rig;
    QToolBar toolbar;
    // The checkable action whose checked state opens and closes the flyout built over it. It is
    // created by toolbar.addAction, which gives the toolbar ownership.
    QAction* action;

    // action can be initialized from toolbar because toolbar is declared before it and so is
    // constructed first.
    FlyoutRig()
        : action(toolbar.addAction(QStringLiteral("Tool")))
    {
        // Every test starts from the built-in settings, whatever the one before stored.
        settings()->clear();
        // After the clear, every default key is written again, so flyouts read the built-in values
        // instead of absent ones.
        setSettingsDefaults(rig.settings.get());
        action->setCheckable(true);
        toolbar.show();
    }

    QSettings* settings() const { return rig.settings->settings(); }
    QVariant value(const QString& group, const QString& name) const { return settings()->value(key(group, name)); }
    void open() { action->setChecked(true); }
    // Unchecking and then checking closes and reopens the flyout. Tests use this to make the
    // flyout reload settings they changed behind its back.
    void reopen()
    {
        action->setChecked(false);
        action->setChecked(true);
    }

    // A stroke drawn through the scene with the tool the command chose; the new item.
    ItemInterface* drawStroke(const std::function<void(EngineClient&)>& chooseTool)
    {
        chooseTool(rig.client);
        DrawEngineScene* scene = rig.scene();
        // The count is taken first so the wait below can tell when exactly one new item has
        // appeared.
        const size_t before = scene->sceneItems().size();
        scene->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
        // Moves along x from 110 to 300 in steps of 10, with y rising by x/5 in integer division:
        // (110, 122) first and (300, 160) last, which is also where the release happens.
        for (int x = 110; x <= 300; x += 10)
            scene->mouseMove(QPointF(x, 100 + x / 5), Qt::LeftButton, Qt::NoModifier);
        scene->mouseRelease(QPointF(300, 160), Qt::LeftButton, Qt::NoModifier);
        // qWaitFor runs the event loop until the count rises by one or its timeout expires.
        // Returning nullptr lets the caller's QVERIFY report the failure.
        if (!QTest::qWaitFor([&] { return scene->sceneItems().size() == before + 1; }))
            return nullptr;
        // The new stroke is taken to be the last scene item.
        return scene->sceneItems().back();
    }
};

void wheelUp(QWidget* widget)
{
    // Sends a single notch upward: an angle delta of 120 at the widget's centre, with no pixel
    // delta.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A mouse drag of the slider's handle through several values to `to`.
void drag(QSlider* slider, int to)
{
    // While the slider is down, each setSliderPosition emits sliderMoved, and with default
    // tracking it also changes the value. sliderReleased waits for release(). Going from 8 to 11,
    // the loop visits 8 (no change), 9 and 10, then the last line sets 11.
    slider->setSliderDown(true);
    for (int v = slider->value(); v != to; v += (to > v ? 1 : -1))
        slider->setSliderPosition(v);
    slider->setSliderPosition(to);
}

void release(QSlider* slider)
{
    // Lifting the slider emits sliderReleased. This is where the flyouts below commit a dragged
    // value.
    slider->setSliderDown(false);
}

enum class SliderInput { Key, PageStep, Wheel };

// Moves the slider up by the given input; its new value.
int moveUp(QSlider* slider, SliderInput input)
{
    switch (input) {
    case SliderInput::Key: QTest::keyClick(slider, Qt::Key_Right); break;
    case SliderInput::PageStep: QTest::keyClick(slider, Qt::Key_PageUp); break;
    case SliderInput::Wheel: wheelUp(slider); break;
    }
    return slider->value();
}

}  // namespace

// Registers SliderInput as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(SliderInput)

class TestAnnotationOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingPresetSetsPenForNextStroke_data();
    void choosingPresetSetsPenForNextStroke();
    void everyOpacitySurvivesThePreview();
    void showLoadsStoredPresetAndFoldsEditor();
    void editingChangesChosenPresetAndNextStroke_data();
    void editingChangesChosenPresetAndNextStroke();
    void mouseDragWritesOnceAtRelease();
    void storedIdOutsideRangeEditsPresetOne();
    void presetDot_data();
    void presetDot();

    void highlighterOptionsReachNextStroke_data();
    void highlighterOptionsReachNextStroke();
    void eraserSizeIsStoredByEveryInput_data();
    void eraserSizeIsStoredByEveryInput();
    void laserFollowsSliderLive();
    void textOptionsLoadDefaultsAndWriteChanges();
    void textOptionsWriteBackWhatSliderHolds();

    void tabsHideSizeRowAtZero();
    void textTabIgnoresUnknownFamily();

private:
    // Rebuilt by init for every test function and data row, and dropped by cleanup.
    std::unique_ptr<FlyoutRig> m;
};

void TestAnnotationOptions::init()
{
    m = std::make_unique<FlyoutRig>();
    // Waits for the scene's first result image, so strokes drawn later go to a rendered scene.
    QTRY_VERIFY(m->rig.scene()->resultImage());
}

void TestAnnotationOptions::cleanup()
{
    m.reset();
}

// The values each preset button is expected to copy into the Pen group. Settings are cleared and
// refilled with defaults, so these are the built-in preset values.
void TestAnnotationOptions::choosingPresetSetsPenForNextStroke_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("opacity");
    QTest::newRow("1") << 1 << QColor(0, 0, 255) << 8 << 100;
    QTest::newRow("2") << 2 << QColor(255, 255, 0) << 18 << 90;
    QTest::newRow("3") << 3 << QColor(255, 0, 0) << 20 << 60;
    QTest::newRow("4") << 4 << QColor(0, 255, 0) << 24 << 60;
}

void TestAnnotationOptions::choosingPresetSetsPenForNextStroke()
{
    QFETCH(int, id);
    QFETCH(QColor, color);
    QFETCH(int, size);
    QFETCH(int, opacity);
    // Another preset is current, so that every row is a real choice.
    m->settings()->setValue(key(SGroup::Pen, SKey::Id), id == 1 ? 2 : 1);
    // Built after the Id write, so the flyout loads the other preset as current.
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    QVERIFY(flyout.isVisible());
    const QStringList presetGroups{SGroup::PenPreset1, SGroup::PenPreset2, SGroup::PenPreset3, SGroup::PenPreset4};
    // Snapshots all four keys of every preset group. This proves that choosing a preset copies it
    // into Pen without changing the presets themselves.
    QVariantList presetsBefore;
    for (const QString& group : presetGroups) {
        for (const QString& name : {SKey::Id, SKey::Color, SKey::Size, SKey::Opacity})
            presetsBefore << m->value(group, name);
    }

    QTest::mouseClick(flyout.presetButton(id), Qt::LeftButton);
    QVERIFY(flyout.presetButton(id)->isChecked());
    QCOMPARE(m->value(SGroup::Pen, SKey::Id).toInt(), id);
    QCOMPARE(m->value(SGroup::Pen, SKey::Color).value<QColor>(), color);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), size);
    QCOMPARE(m->value(SGroup::Pen, SKey::Opacity).toInt(), opacity);
    QVariantList presetsAfter;
    for (const QString& group : presetGroups) {
        for (const QString& name : {SKey::Id, SKey::Color, SKey::Size, SKey::Opacity})
            presetsAfter << m->value(group, name);
    }
    QCOMPARE(presetsAfter, presetsBefore);
    QCOMPARE(flyout.sizeSlider()->value(), size);
    QCOMPARE(flyout.opacitySlider()->value(), opacity);

    // The drawn alpha is the opacity percent scaled to 0 to 255 and truncated, so 90 gives
    // int(229.5) = 229. The width is five times the size, so 18 gives 90.
    ItemInterface* stroke = m->drawStroke([](EngineClient& c) { emit c.penSelected(0); });
    QVERIFY(stroke);
    const QColor drawn = stroke->penItem().color();
    QCOMPARE(drawn.rgb(), color.rgb());
    QCOMPARE(drawn.alpha(), int(opacity * 2.55));
    QCOMPARE(stroke->penItem().widthF(), size * 5.0);

    // Choosing the chosen preset again writes nothing.
    m->settings()->setValue(key(SGroup::Pen, SKey::Size), 1);
    // If the repeated click copied the preset again, Size would go back to the preset's value
    // instead of staying 1.
    QTest::mouseClick(flyout.presetButton(id), Qt::LeftButton);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), 1);
}

// Runs every opacity from 10 to 100. Each value is stored in preset 2, and the flyout is reopened
// so it rereads the presets. Choosing preset 2 must then put exactly that value in Pen and on the
// slider. Switching back to preset 1 makes the next choice of 2 a real change.
void TestAnnotationOptions::everyOpacitySurvivesThePreview()
{
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->settings()->setValue(key(SGroup::Pen, SKey::Id), 1);
    for (int opacity = 10; opacity <= 100; ++opacity) {
        m->settings()->setValue(key(SGroup::PenPreset2, SKey::Opacity), opacity);
        m->reopen();
        QTest::mouseClick(flyout.presetButton(2), Qt::LeftButton);
        QCOMPARE(m->value(SGroup::Pen, SKey::Opacity).toInt(), opacity);
        QCOMPARE(flyout.opacitySlider()->value(), opacity);
        QTest::mouseClick(flyout.presetButton(1), Qt::LeftButton);
    }
}

// Showing the flyout loads the current preset from Pen and paints the other buttons from their own
// presets. The preset editor starts folded and folds again on reopen after being unfolded.
void TestAnnotationOptions::showLoadsStoredPresetAndFoldsEditor()
{
    m->settings()->setValue(key(SGroup::Pen, SKey::Id), 3);
    m->settings()->setValue(key(SGroup::Pen, SKey::Size), 20);
    m->settings()->setValue(key(SGroup::Pen, SKey::Opacity), 60);
    m->settings()->setValue(key(SGroup::Pen, SKey::Color), QColor(255, 0, 0));
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    QVERIFY(flyout.presetButton(3)->isChecked());
    QCOMPARE(flyout.sizeSlider()->value(), 20);
    QCOMPARE(flyout.opacitySlider()->value(), 60);
    QCOMPARE(flyout.findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(), QStringLiteral("20 pt"));
    // Button 2 shows preset 2's default colour, and button 4 shows preset 4's default size of 24.
    QCOMPARE(flyout.presetButton(2)->color().rgb(), QColor(255, 255, 0).rgb());
    QCOMPARE(flyout.presetButton(4)->value(), 24.0);
    // isVisibleTo(&flyout) checks whether the editor is shown relative to the flyout, apart from
    // whether the flyout itself is on screen.
    QVERIFY(!flyout.presetOptionsWidget()->isVisibleTo(&flyout));

    flyout.presetOptionsButton()->click();
    QVERIFY(flyout.presetOptionsWidget()->isVisibleTo(&flyout));
    // A preset changed in settings while the flyout is shown appears on the button after the
    // reopen.
    m->settings()->setValue(key(SGroup::PenPreset4, SKey::Size), 5);
    m->reopen();
    QCOMPARE(flyout.presetButton(4)->value(), 5.0);
    QVERIFY(!flyout.presetOptionsWidget()->isVisibleTo(&flyout));
    QVERIFY(!flyout.presetOptionsButton()->isChecked());
}

void TestAnnotationOptions::editingChangesChosenPresetAndNextStroke_data()
{
    QTest::addColumn<SliderInput>("input");
    QTest::newRow("arrow key") << SliderInput::Key;
    QTest::newRow("page step") << SliderInput::PageStep;
    QTest::newRow("wheel") << SliderInput::Wheel;
}

// Edits preset 3 through the unfolded editor using a palette cell, the size slider and the opacity
// slider, moved by the given input. Each change must reach both Pen and PenPreset3 and the preset
// button. Preset 1 must stay as it was, and the next stroke must use the edits.
void TestAnnotationOptions::editingChangesChosenPresetAndNextStroke()
{
    QFETCH(SliderInput, input);
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    QTest::mouseClick(flyout.presetButton(3), Qt::LeftButton);
    flyout.presetOptionsButton()->click();

    SelectColorButton* cell = flyout.colorPalette()->cells().at(5);
    cell->click();
    const QColor picked = flyout.colorPalette()->color();
    QCOMPARE(m->value(SGroup::Pen, SKey::Color).value<QColor>(), picked);
    QCOMPARE(m->value(SGroup::PenPreset3, SKey::Color).value<QColor>(), picked);
    QCOMPARE(flyout.presetButton(3)->color().rgb(), picked.rgb());
    // The button shows the new colour at the preset's opacity as alpha: alphaF of 0.6 times 100
    // rounds to 60.
    QCOMPARE(qRound(flyout.presetButton(3)->color().alphaF() * 100), 60);

    const int size = moveUp(flyout.sizeSlider(), input);
    // Confirms the input really moved the slider away from preset 3's stored 20, so the
    // comparisons that follow test an actual change.
    QVERIFY(size != 20);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), size);
    QCOMPARE(m->value(SGroup::PenPreset3, SKey::Size).toInt(), size);
    QCOMPARE(flyout.presetButton(3)->value(), double(size));
    const int opacity = moveUp(flyout.opacitySlider(), input);
    QVERIFY(opacity != 60);
    QCOMPARE(m->value(SGroup::Pen, SKey::Opacity).toInt(), opacity);
    QCOMPARE(m->value(SGroup::PenPreset3, SKey::Opacity).toInt(), opacity);
    QCOMPARE(m->value(SGroup::PenPreset1, SKey::Size).toInt(), 8);

    ItemInterface* stroke = m->drawStroke([](EngineClient& c) { emit c.penSelected(0); });
    QVERIFY(stroke);
    QCOMPARE(stroke->penItem().color().rgb(), picked.rgb());
    QCOMPARE(stroke->penItem().color().alpha(), int(opacity * 2.55));
    QCOMPARE(stroke->penItem().widthF(), size * 5.0);
}

// While the handle is dragged, the label and the preset button follow the slider, but the settings
// keep the old size. sizeChanged fires once, on release, and 25 is then written to Pen and to
// preset 1, the preset current by default.
void TestAnnotationOptions::mouseDragWritesOnceAtRelease()
{
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    flyout.presetOptionsButton()->click();
    const int stored = m->value(SGroup::Pen, SKey::Size).toInt();
    int writes = 0;
    connect(&flyout, &PenOptionsFlyout::sizeChanged, this, [&] { ++writes; });
    drag(flyout.sizeSlider(), 25);
    QCOMPARE(flyout.findChild<QLabel*>(QStringLiteral("sizeLabel"))->text(), QStringLiteral("25 pt"));
    QCOMPARE(flyout.presetButton(1)->value(), 25.0);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), stored);
    release(flyout.sizeSlider());
    QCOMPARE(writes, 1);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), 25);
    QCOMPARE(m->value(SGroup::PenPreset1, SKey::Size).toInt(), 25);
}

// A stored Id of 7 checks none of the four buttons. Edits still go to preset 1 and to Pen, while
// the Id stays 7 and the other presets keep their values.
void TestAnnotationOptions::storedIdOutsideRangeEditsPresetOne()
{
    m->settings()->setValue(key(SGroup::Pen, SKey::Id), 7);
    PenOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    for (int id = 1; id <= 4; ++id)
        QVERIFY(!flyout.presetButton(id)->isChecked());
    flyout.presetOptionsButton()->click();
    const int size = moveUp(flyout.sizeSlider(), SliderInput::Key);
    QCOMPARE(m->value(SGroup::PenPreset1, SKey::Size).toInt(), size);
    QCOMPARE(m->value(SGroup::Pen, SKey::Size).toInt(), size);
    flyout.colorPalette()->cells().at(2)->click();
    QCOMPARE(m->value(SGroup::PenPreset1, SKey::Color).value<QColor>(), flyout.colorPalette()->color());
    QCOMPARE(m->value(SGroup::Pen, SKey::Id).toInt(), 7);
    QCOMPARE(m->value(SGroup::PenPreset2, SKey::Size).toInt(), 18);
}

// Expected dot diameters on a 44-pixel button: 4.4 and 35.2 are 0.1 and 0.8 of 44. An empty or
// reversed range gives the smallest dot.
void TestAnnotationOptions::presetDot_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("diameter");
    QTest::newRow("thinnest") << 1.0 << 1.0 << 30.0 << 4.4;
    QTest::newRow("thickest") << 30.0 << 1.0 << 30.0 << 35.2;
    QTest::newRow("no range yet") << 5.0 << 0.0 << 0.0 << 4.4;
    QTest::newRow("reversed range") << 5.0 << 30.0 << 1.0 << 4.4;
}

void TestAnnotationOptions::presetDot()
{
    QFETCH(double, value);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, diameter);
    // The radius is doubled and compared with the diameter within 1e-9.
    QVERIFY(qAbs(2 * PenPresetButton::dotRadius(value, minValue, maxValue, 44) - diameter) < 1e-9);

    // Painted: the dot's colour sits in the middle, the chequerboard at the corner.
    PenPresetButton button;
    button.setFixedSize(44, 44);
    button.setColor(Qt::red);
    button.setMinValue(minValue);
    button.setMaxValue(maxValue);
    button.setValue(value);
    const QImage painted = button.grab().toImage();
    QCOMPARE(painted.pixelColor(22, 22).rgb(), QColor(Qt::red).rgb());
    // A small dot has a radius under 5, so the pixel 6 to the right of centre lies outside it and
    // must not be the dot's colour.
    if (diameter < 10)
        QVERIFY(painted.pixelColor(22 + 6, 22).rgb() != QColor(Qt::red).rgb());
}

void TestAnnotationOptions::highlighterOptionsReachNextStroke_data()
{
    QTest::addColumn<SliderInput>("input");
    QTest::newRow("arrow key") << SliderInput::Key;
    QTest::newRow("wheel") << SliderInput::Wheel;
}

// Building the flyout already replaces the stored opacity of 20 with 65, before it is shown. Arrow
// key and wheel write the size at once, while a drag writes only on release. The stroke then uses
// the palette colour, opacity 65, and the released size 3.
void TestAnnotationOptions::highlighterOptionsReachNextStroke()
{
    QFETCH(SliderInput, input);
    m->settings()->setValue(key(SGroup::Hilighter, SKey::Opacity), 20);
    HighlighterOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    QCOMPARE(m->value(SGroup::Hilighter, SKey::Opacity).toInt(), 65);
    m->open();
    QCOMPARE(flyout.thickness().slider->value(), 8);

    flyout.palette()->cells().at(2)->click();
    const QColor picked = flyout.palette()->color();
    QCOMPARE(m->value(SGroup::Hilighter, SKey::Color).value<QColor>(), picked);
    const int size = moveUp(flyout.thickness().slider, input);
    QVERIFY(size != 8);
    QCOMPARE(m->value(SGroup::Hilighter, SKey::Size).toInt(), size);

    // Dragging to 3 updates the label at once but leaves the stored size unchanged until release.
    drag(flyout.thickness().slider, 3);
    QCOMPARE(flyout.thickness().label->text(), QStringLiteral("3 pt"));
    QCOMPARE(m->value(SGroup::Hilighter, SKey::Size).toInt(), size);
    release(flyout.thickness().slider);
    QCOMPARE(m->value(SGroup::Hilighter, SKey::Size).toInt(), 3);

    ItemInterface* stroke = m->drawStroke([](EngineClient& c) { emit c.highlighterSelected(0); });
    QVERIFY(stroke);
    QCOMPARE(stroke->penItem().color().rgb(), picked.rgb());
    QCOMPARE(stroke->penItem().color().alpha(), int(65 * 2.55));
    // A width of 15 is five times the released size of 3, the same scale the pen uses.
    QCOMPARE(stroke->penItem().widthF(), 15.0);
}

void TestAnnotationOptions::eraserSizeIsStoredByEveryInput_data()
{
    // Reuses the pen test's three inputs as this test's rows.
    editingChangesChosenPresetAndNextStroke_data();
}

// The eraser flyout follows its own visibility action, separate from the tool action. After the
// moved size is written, a stored size of 0 makes the reopened flyout hide the thickness slider
// and its caption.
void TestAnnotationOptions::eraserSizeIsStoredByEveryInput()
{
    QFETCH(SliderInput, input);
    QAction visibility;
    visibility.setCheckable(true);
    EraserOptionsFlyout flyout(m->action, &visibility, &m->toolbar, m->settings());
    visibility.setChecked(true);
    QVERIFY(flyout.isVisible());
    // 15 is the built-in eraser size the flyout loads.
    QCOMPARE(flyout.thickness().slider->value(), 15);
    const int size = moveUp(flyout.thickness().slider, input);
    QVERIFY(size > 15);
    QCOMPARE(m->value(SGroup::Eraser, SKey::Size).toInt(), size);

    m->settings()->setValue(key(SGroup::Eraser, SKey::Size), 0);
    visibility.setChecked(false);
    visibility.setChecked(true);
    QVERIFY(!flyout.thickness().slider->isVisibleTo(&flyout));
    QVERIFY(!flyout.thickness().caption->isVisibleTo(&flyout));
}

// The laser flyout sends LaserProperties to the engine on each slider value change, even mid-drag.
// A drag from 10 to 13 sends 11, 12 and 13, three in all, and the release adds none. The first
// show sends the stored size once, and a reopen with nothing changed sends nothing.
void TestAnnotationOptions::laserFollowsSliderLive()
{
    LaserProperties properties;
    QSignalSpy sent(&m->rig.client, &EngineInterface::setLaserProperties);
    LaserOptionsFlyout flyout(m->action, &m->toolbar, &properties, m->settings(), &m->rig.client);
    m->open();
    // The stored size 10 moves the slider from its initial 2: stored and sent once.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<LaserProperties>().size, 10);
    m->reopen();
    QCOMPARE(sent.count(), 1);

    sent.clear();
    drag(flyout.thickness().slider, 13);
    QCOMPARE(sent.count(), 3);
    QCOMPARE(m->value(SGroup::Laser, SKey::Size).toInt(), 13);
    release(flyout.thickness().slider);
    QCOMPARE(sent.count(), 3);

    flyout.palette()->cells().at(1)->click();
    const LaserProperties last = sent.last().at(0).value<LaserProperties>();
    QCOMPARE(last.color, flyout.palette()->color());
    QCOMPARE(last.size, 13);
    // The flyout keeps its properties object equal to the last one it sent.
    QCOMPARE(properties, last);
    QCOMPARE(m->value(SGroup::Laser, SKey::Color).value<QColor>(), last.color);
}

// The defaults are black, size 14, not bold and opacity 100. A bold click and one Left arrow on
// the opacity slider (100 to 99) are written at once and are still shown after a reopen.
void TestAnnotationOptions::textOptionsLoadDefaultsAndWriteChanges()
{
    TextOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    const TextStyleForm& form = flyout.form();
    QCOMPARE(form.fontColorSelect->color(), QColor(Qt::black));
    QCOMPARE(form.fontSizeSlider->value(), 14);
    QCOMPARE(form.sizeLabel->text(), QStringLiteral("14"));
    QVERIFY(!form.boldButton->isChecked());
    QCOMPARE(form.opacitySlider->value(), 100);
    QCOMPARE(m->value(SGroup::Text, SKey::Size).toInt(), 14);

    form.boldButton->click();
    QCOMPARE(m->value(SGroup::Text, SKey::Bold).toBool(), true);
    QTest::keyClick(form.opacitySlider, Qt::Key_Left);
    QCOMPARE(m->value(SGroup::Text, SKey::Opacity).toInt(), 99);
    m->reopen();
    QVERIFY(form.boldButton->isChecked());
    QCOMPARE(form.opacitySlider->value(), 99);
}

// A stored size above the slider's maximum, the largest standard font size, is clamped by the
// slider on reopen. The clamped value is then written back to settings.
void TestAnnotationOptions::textOptionsWriteBackWhatSliderHolds()
{
    const int largest = QFontDatabase::standardSizes().last();
    TextOptionsFlyout flyout(m->action, &m->toolbar, m->settings());
    m->open();
    QCOMPARE(flyout.form().fontSizeSlider->value(), 14);
    m->settings()->setValue(key(SGroup::Text, SKey::Size), largest + 28);
    m->reopen();
    QCOMPARE(flyout.form().fontSizeSlider->value(), largest);
    QCOMPARE(m->value(SGroup::Text, SKey::Size).toInt(), largest);
}

// A size of 0 hides the size row in both tabs. A nonzero size shows it again, and the pen tab
// emits the new size.
void TestAnnotationOptions::tabsHideSizeRowAtZero()
{
    PenTab pen;
    QSignalSpy sizes(&pen, &PenTab::sizeChanged);
    pen.setSize(0);
    QVERIFY(!pen.sizeSlider()->isVisibleTo(&pen));
    pen.setSize(12);
    QVERIFY(pen.sizeSlider()->isVisibleTo(&pen));
    QCOMPARE(sizes.last().at(0).toInt(), 12);

    TextTab text;
    text.setSize(0);
    QVERIFY(!text.form().fontSizeSlider->isVisibleTo(&text));
    QVERIFY(!text.form().labelTextSize->isVisibleTo(&text));
    text.setSize(20);
    QVERIFY(text.form().sizeLabel->isVisibleTo(&text));
    QCOMPARE(text.form().sizeLabel->text(), QStringLiteral("20"));
}

// An unknown family leaves the combo box as it was and emits no fontFamilyChanged.
void TestAnnotationOptions::textTabIgnoresUnknownFamily()
{
    TextTab text;
    const QString before = text.form().fontFamilyCombo->currentText();
    QSignalSpy families(&text, &TextTab::fontFamilyChanged);
    text.setFont(QStringLiteral("No Such Family 1234"));
    QCOMPARE(families.count(), 0);
    QCOMPARE(text.form().fontFamilyCombo->currentText(), before);
}

LUMORA_TEST_MAIN(TestAnnotationOptions)
#include "tst_annotationoptions.moc"
