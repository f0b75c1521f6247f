/*
 * Drives the object edit toolbar end to end against the real engine. ToolBarRig connects a
 * SceneViewport to the hub's bus and settings and installs a factory so the view builds
 * EditObjectOptionsFlyout panels. init gives each test a fresh rig, and cleanup drops it and
 * clears the clipboard. Tests either emit showObjectToolBar on the GUI client or draw and select a
 * real stroke, then read the bar's geometry, the flyout's pages and sliders, composed pictures and
 * history entry counts. CommandLog records the engine commands the flyout emits, so tests can
 * check what setConfig and user edits send back; some tests build a standalone flyout on a private
 * QToolBar that shares only the engine client.
 */
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "engine/drawenginescene.h"
#include "engine/historymanager.h"
#include "engine/iteminterface.h"
#include "ui/colorpalette.h"
#include "ui/editobjectoptionsflyout.h"
#include "ui/pentab.h"
#include "ui/texttab.h"
#include "view/editobjecttoolbar.h"
#include "view/sceneviewport.h"
#include "view/selectcolorbutton.h"

#include "support/hubfixtures.h"
#include "support/messageboxanswer.h"
#include "support/scalefactorrun.h"
#include "support/testmain.h"

#include <QAction>
#include <QClipboard>
#include <QFontComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using testsupport::HubRig;

namespace {

// Fixed logical size of the view; the placement tests build the expected view rectangle from it,
// so it must equal what the bar reports as viewRect.
constexpr QSize ViewSize(600, 400);

// The real engine on the bus, with a live view of its own in a main window; the view builds the
// object toolbars with the program's options flyout.
struct ToolBarRig
{
    // hub is declared before window, so the window and the view inside it are destroyed before the
    // bus they are connected to.
    HubRig hub;
    QMainWindow window;
    // Owned by window once it is set as the central widget; the rig only keeps the pointer.
    SceneViewport* view;

    ToolBarRig()
        : view(new SceneViewport)
    {
        UiServices services;
        services.bus = {&hub.client, &hub.server, &hub.guiClient, &hub.guiServer};
        services.settings = hub.settings.get();
        view->setServices(services);
        // flyout() casts the bar's options panel to this type, so without this factory it would
        // return null.
        view->setObjectOptionsFactory([](QAction* options, QToolBar* toolBar, EngineClient* engine) {
            return new EditObjectOptionsFlyout(options, toolBar, engine);
        });
        // A fixed size keeps the view's rectangle equal to ViewSize whatever size the window
        // picks.
        view->setFixedSize(ViewSize);
        window.setCentralWidget(view);
        // Shown here so init can wait for exposure before any test maps view coordinates to global
        // ones.
        window.show();
    }

    DrawEngineScene* scene() const { return hub.scene(); }
    // The toolbar with id 0, the id that every showObjectToolBar call in these tests uses; null
    // when no bar is open, which the close and move tests check.
    EditObjectToolBar* toolBar() const { return view->objectToolBar(0); }
    EditObjectOptionsFlyout* flyout() const
    {
        // Null both when no bar is open and when the bar's panel is not an
        // EditObjectOptionsFlyout.
        return toolBar() ? dynamic_cast<EditObjectOptionsFlyout*>(toolBar()->optionsPanel()) : nullptr;
    }
    // Tests compare this count before and after an edit rather than checking absolute values.
    int historyEntries() const { return hub.hub->historyManager()->entryCount(); }

    // A pen stroke from (100,100) to (300,160), selected with the selection tool; the item.
    ItemInterface* drawAndSelectStroke()
    {
        // Pen 0 is chosen first so that the drag draws instead of selecting.
        emit hub.client.penSelected(0);
        scene()->mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier);
        // Twenty moves along y = 100 + x/5: x = 110 gives 122 and x = 300 gives 160, which ends at
        // the release point.
        for (int x = 110; x <= 300; x += 10)
            scene()->mouseMove(QPointF(x, 100 + x / 5), Qt::LeftButton, Qt::NoModifier);
        scene()->mouseRelease(QPointF(300, 160), Qt::LeftButton, Qt::NoModifier);
        // The stroke can appear later, so the helper waits for exactly one item; null tells the
        // caller the drawing failed.
        if (!QTest::qWaitFor([this] { return scene()->sceneItems().size() == 1; }))
            return nullptr;
        // A click at (200,140) lies on the line (100 + 200/5 = 140), so the selection tool picks
        // the stroke; callers then expect the object toolbar to be open.
        emit hub.client.selectionTools(0);
        scene()->mousePress(QPointF(200, 140), Qt::LeftButton, Qt::NoModifier);
        scene()->mouseRelease(QPointF(200, 140), Qt::LeftButton, Qt::NoModifier);
        // front() is the single item waited for above.
        return scene()->sceneItems().front();
    }
};

// The command of each kind the flyout sent, as "kind value id".
struct CommandLog
{
    explicit CommandLog(EngineClient* engine)
    {
        // Every connection uses context as its receiver, so all of them end when the log is
        // destroyed.
        QObject::connect(engine, &EngineInterface::colorChange, &context, [this](const QColor& c, int id) {
            lines << QStringLiteral("color %1 %2").arg(c.name()).arg(id);
        });
        QObject::connect(engine, &EngineInterface::penWidthChange, &context, [this](double w, int id) {
            // Widths and opacities use QString::arg's default number format, so 30.0 is written as
            // 30.
            lines << QStringLiteral("width %1 %2").arg(w).arg(id);
        });
        QObject::connect(engine, &EngineInterface::opacityChanged, &context, [this](double o, int id) {
            lines << QStringLiteral("opacity %1 %2").arg(o).arg(id);
        });
        QObject::connect(engine, &EngineInterface::fontChange, &context, [this](const QFont& f, int id) {
            // Font lines carry only the family, point size, weight and id, so an italic or
            // underline toggle shows up as a repeat of the same fields.
            lines << QStringLiteral("font %1 %2 %3 %4").arg(f.family()).arg(f.pointSize()).arg(f.weight()).arg(id);
        });
    }
    QObject context;
    QStringList lines;
};

// Expected placement of the bar: across, centred on the item or flush with a view edge; down,
// below the item or flush with the view bottom.
enum class Across { Centred, ViewLeft, ViewRight };
enum class Down { BelowItem, ViewBottom };

int ratio()
{
    // showObjectToolBar takes device pixels, so the tests multiply logical rectangles by this
    // rounded ratio.
    return qRound(qApp->devicePixelRatio());
}

// Share of the picture's pixels of about `color`: the stored colours carry an alpha just below
// opaque, so the composed ones differ from them by a unit or two.
double shareOf(const QImage& picture, const QColor& color)
{
    // Converting to RGB32 drops alpha, so only the colour channels are compared.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 near = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            near += qAbs(qRed(line[x]) - color.red()) + qAbs(qGreen(line[x]) - color.green()) +
                        qAbs(qBlue(line[x]) - color.blue()) <= 6;
    }
    // A null image gives 0 instead of dividing by zero; the width is widened to 64 bits before the
    // multiplication.
    return rgb.isNull() ? 0.0 : double(near) / (qint64(rgb.width()) * rgb.height());
}

// Returns the first fully opaque palette cell whose colour is not in avoid, or null if every cell
// is excluded.
SelectColorButton* cellOtherThan(ColorPalette* palette, const QList<QColor>& avoid)
{
    for (SelectColorButton* cell : palette->cells())
        if (!avoid.contains(cell->color()) && cell->color().alpha() == 255)
            return cell;
    return nullptr;
}

}  // namespace

// Registered so that QFETCH can carry the enums through the data tables.
Q_DECLARE_METATYPE(Across)
Q_DECLARE_METATYPE(Down)

class TestObjectEditToolBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void placementStaysInsideTheView_data();
    void placementStaysInsideTheView();
    void placementAtDeviceRatioTwo();
    void pagePerKind_data();
    void pagePerKind();
    void showingTheStyleSendsNothingBack_data();
    void showingTheStyleSendsNothingBack();
    void pagesShowTheItemsColour();
    void fontEditsCarryTheWholeFont();
    void liveEditsShowAndCloseRecordsOneStep();
    void toolbarCommands_data();
    void toolbarCommands();
    void movingTheWindowRemovesTheToolbarAndKeepsTheEdit();

private:
    // Rebuilt in init and destroyed in cleanup, so every row starts with a new engine, view and
    // history.
    std::unique_ptr<ToolBarRig> m_rig;
};

void TestObjectEditToolBar::init()
{
    m_rig = std::make_unique<ToolBarRig>();
    QVERIFY(QTest::qWaitForWindowExposed(&m_rig->window));
}

void TestObjectEditToolBar::cleanup()
{
    m_rig.reset();
    // Clearing the clipboard keeps the copy check in one row from seeing data left by an earlier
    // row.
    QGuiApplication::clipboard()->clear();
}

void TestObjectEditToolBar::placementStaysInsideTheView_data()
{
    QTest::addColumn<QRect>("item");  // logical pixels of the view
    QTest::addColumn<int>("boundsWidth");  // 0: the view's width
    QTest::addColumn<Across>("across");
    QTest::addColumn<Down>("down");

    // Item x spans 250..350 inclusive, so the bar centres at x 300 and sits 10 pixels below the
    // item's bottom.
    QTest::newRow("middle") << QRect(250, 100, 101, 80) << 0 << Across::Centred << Down::BelowItem;
    QTest::newRow("top edge") << QRect(250, 0, 100, 30) << 0 << Across::Centred << Down::BelowItem;
    QTest::newRow("right edge") << QRect(560, 100, 40, 40) << 0 << Across::ViewRight << Down::BelowItem;
    QTest::newRow("left edge, item narrower than the bar")
        << QRect(0, 100, 20, 20) << 0 << Across::ViewLeft << Down::BelowItem;
    QTest::newRow("bottom edge: the bar covers the item")
        << QRect(250, 300, 100, 96) << 0 << Across::Centred << Down::ViewBottom;
    QTest::newRow("bottom right corner") << QRect(570, 370, 30, 30) << 0 << Across::ViewRight << Down::ViewBottom;
    // The bounds shrink to 60 pixels after the view has placed the bar, so locate runs again; a
    // bar wider than its bounds is pinned to their right edge.
    QTest::newRow("bounds narrower than the bar") << QRect(20, 100, 40, 40) << 60 << Across::ViewRight
                                                  << Down::BelowItem;
}

void TestObjectEditToolBar::placementStaysInsideTheView()
{
    QFETCH(QRect, item);
    QFETCH(int, boundsWidth);
    QFETCH(Across, across);
    QFETCH(Down, down);

    const int r = ratio();
    // The logical rectangle is scaled to device pixels for the request, and the bar must report it
    // back in logical global coordinates.
    emit m_rig->hub.guiClient.showObjectToolBar(QRectF(item.x() * r, item.y() * r, item.width() * r,
                                                       item.height() * r),
                                                AnnotationTextProperties(), 0, 0);
    EditObjectToolBar* bar = m_rig->toolBar();
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    const QPoint origin = m_rig->view->mapToGlobal(QPoint(0, 0));
    const QRect itemGlobal = item.translated(origin);
    QRect bounds(origin, ViewSize);
    // Both rectangles must convert back to logical global pixels for the checks below to hold at
    // any ratio.
    QCOMPARE(bar->objectRect(), itemGlobal);
    QCOMPARE(bar->viewRect(), bounds);
    // Only the narrow row re-places the bar, against a 60 pixel wide copy of the view's bounds.
    if (boundsWidth) {
        bounds.setWidth(boundsWidth);
        bar->locate(itemGlobal, bounds);
    }

    const QRect placed = bar->geometry();
    QVERIFY(placed.width() > boundsWidth);
    switch (across) {
    case Across::Centred:
        // Centring uses QRect's inclusive right edge: the item 250..350 gives a centre of 300, and
        // the bar's left edge is 300 minus half the bar's width.
        QCOMPARE(placed.left(), (itemGlobal.left() + itemGlobal.right()) / 2 - placed.width() / 2);
        break;
    case Across::ViewLeft: QCOMPARE(placed.left(), bounds.left()); break;
    case Across::ViewRight: QCOMPARE(placed.right(), bounds.right()); break;
    }
    // BelowItem means a 10 pixel gap under the item's inclusive bottom edge.
    if (down == Down::BelowItem)
        QCOMPARE(placed.top(), itemGlobal.bottom() + 10);
    else
        QCOMPARE(placed.bottom(), bounds.bottom());
    // Containment is checked only when the bar fits, which it cannot do in the 60 pixel row.
    if (placed.width() <= bounds.width())
        QVERIFY2(bounds.contains(placed), qPrintable(QStringLiteral("bar %1,%2 %3x%4")
                                                        .arg(placed.x()).arg(placed.y())
                                                        .arg(placed.width()).arg(placed.height())));
}

void TestObjectEditToolBar::placementAtDeviceRatioTwo()
{
    // A child run at ratio 2 exercises the scaling, so this test only makes sense when started at
    // ratio 1.
    if (ratio() != 1)
        QSKIP("already running at another ratio");
    QString output;
    // Runs placementStaysInsideTheView again at scale factor 2 through the support helper and
    // collects its output for failure messages.
    const int result = testsupport::runAtScaleFactor(2, {"placementStaysInsideTheView"}, &output);
    QVERIFY2(result == 0, qPrintable(output));
    // A zero result is not enough on its own: the output must show that the function passed, so a
    // run that skipped it or ran nothing fails here.
    QVERIFY2(output.contains(QStringLiteral("PASS   : TestObjectEditToolBar::placementStaysInsideTheView")),
             qPrintable(output));
}

void TestObjectEditToolBar::pagePerKind_data()
{
    QTest::addColumn<QList<int>>("kinds");  // shown one after the other
    QTest::addColumn<QString>("page");

    // Kind 0 selects the pen page, 1 the picture page and 2 the text page; an unknown kind such as
    // 7 falls back to the pen page.
    QTest::newRow("line or shape") << QList<int>{0} << QStringLiteral("penTab");
    QTest::newRow("picture") << QList<int>{1} << QStringLiteral("picturePage");
    QTest::newRow("text") << QList<int>{2} << QStringLiteral("textTab");
    QTest::newRow("unknown kind") << QList<int>{7} << QStringLiteral("penTab");
    QTest::newRow("text after a shape") << QList<int>{0, 2} << QStringLiteral("textTab");
    // The flyout never shrinks when the kind changes, so the test tracks the largest size seen and
    // expects that size at the end.
    QTest::newRow("shape after text keeps the text page's room") << QList<int>{2, 0} << QStringLiteral("penTab");
}

void TestObjectEditToolBar::pagePerKind()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QString, page);

    AnnotationTextProperties style;
    // Opacity 40 is checked on all three pages afterwards, whichever page is current.
    style.opacity = 40;
    QSize largest;
    for (int kind : kinds) {
        emit m_rig->hub.guiClient.showObjectToolBar(QRectF(100, 100, 50, 50), style, kind, 0);
        EditObjectOptionsFlyout* flyout = m_rig->flyout();
        QVERIFY(flyout);
        // typeOpt echoes the raw kind, even the unknown 7.
        QCOMPARE(flyout->typeOpt(), kind);
        // expandedTo keeps the larger width and the larger height separately.
        largest = largest.expandedTo(flyout->size());
    }
    EditObjectOptionsFlyout* flyout = m_rig->flyout();
    QCOMPARE(flyout->stackedWidget()->currentWidget()->objectName(), page);
    QCOMPARE(flyout->size(), largest);
    // Every page shows the item's opacity.
    QCOMPARE(flyout->penTab()->opacitySlider()->value(), 40);
    QCOMPARE(flyout->pictureOpacitySlider()->value(), 40);
    QCOMPARE(flyout->pictureOpacityLabel()->text(), QStringLiteral("40%"));
    QCOMPARE(flyout->textTab()->form().opacitySlider->value(), 40);
}

void TestObjectEditToolBar::showingTheStyleSendsNothingBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("font");

    QTest::newRow("pen") << 0 << QString();
    QTest::newRow("picture") << 1 << QString();
    // With weight 63 the bold button is expected checked, because the check below treats weights
    // above 57 as bold.
    QFont semiBold(QStringLiteral("DejaVu Sans"), 14, 63, true);
    semiBold.setUnderline(true);
    QTest::newRow("text, semi-bold italic underlined") << 2 << semiBold.toString();
}

void TestObjectEditToolBar::showingTheStyleSendsNothingBack()
{
    QFETCH(int, kind);
    QFETCH(QString, font);

    // A flyout on a private toolbar with its own checkable options action, independent of the
    // view's bar.
    QToolBar bar;
    QAction* options = bar.addAction(QStringLiteral("Options"));
    options->setCheckable(true);
    EditObjectOptionsFlyout flyout(options, &bar, &m_rig->hub.client);
    CommandLog log(&m_rig->hub.client);
    AnnotationTextProperties style;
    style.color = QColor(0x20, 0x80, 0x40);
    style.opacity = 60;
    style.size = 7;
    style.font = font;
    // The style is applied twice unchanged, then once with opacity 70 and size 0; none of these
    // calls may send a command.
    flyout.setConfig(style, kind, 5);
    flyout.setConfig(style, kind, 5);
    style.opacity = 70;
    style.size = 0;
    flyout.setConfig(style, kind, 5);
    QCOMPARE(log.lines, QStringList());
    // color and toolBarId keep what setConfig was given, and toolbar id 5 ends every logged
    // command.
    QCOMPARE(flyout.color(), style.color);
    QCOMPARE(flyout.toolBarId(), 5);

    if (kind == 2) {
        QFont expected;
        QVERIFY(expected.fromString(font));
        const TextStyleForm& form = flyout.textTab()->form();
        QCOMPARE(form.boldButton->isChecked(), expected.weight() > 57);
        QCOMPARE(form.italicButton->isChecked(), expected.italic());
        QCOMPARE(form.underlineButton->isChecked(), expected.underline());
        QCOMPARE(flyout.font().family(), expected.family());
        QCOMPARE(flyout.font().pointSize(), expected.pointSize());
        // A single italic toggle must send exactly one font command, with the family, the slider's
        // size, the flyout's weight and id 5.
        form.italicButton->toggle();
        QCOMPARE(log.lines, QStringList{QStringLiteral("font %1 %2 %3 5")
                                            .arg(expected.family())
                                            .arg(form.fontSizeSlider->value())
                                            .arg(flyout.font().weight())});
    } else if (kind == 1) {
        // A picture opacity edit updates the percent label and sends the value unchanged.
        flyout.pictureOpacitySlider()->setValue(30);
        QCOMPARE(flyout.pictureOpacityLabel()->text(), QStringLiteral("30%"));
        QCOMPARE(log.lines, QStringList{QStringLiteral("opacity 30 5")});
    } else {
        // Thickness 0: the item has no line to thicken.
        QVERIFY(flyout.penTab()->sizeSlider()->isHidden());
        // The pen page's opacity slider sends its value with the toolbar id even while the width
        // slider is hidden.
        flyout.penTab()->opacitySlider()->setValue(20);
        QCOMPARE(log.lines, QStringList{QStringLiteral("opacity 20 5")});
    }
}

void TestObjectEditToolBar::pagesShowTheItemsColour()
{
    QToolBar bar;
    QAction* options = bar.addAction(QStringLiteral("Options"));
    options->setCheckable(true);
    EditObjectOptionsFlyout flyout(options, &bar, &m_rig->hub.client);
    AnnotationTextProperties style;
    // A table colour at 99 % opacity, as a stroke's style carries it.
    style.color = QColor(0x00, 0x70, 0xC0, 254);
    // Opacity 99 goes with the alpha-254 colour above.
    style.opacity = 99;
    // Kind 0 brings the pen page forward, but the text page is also loaded with the colour.
    flyout.setConfig(style, 0, 1);
    auto* palette = flyout.penTab()->findChild<ColorPalette*>();
    QVERIFY(palette);
    // Exactly one palette cell must be checked: the one whose colour matches once alpha is
    // ignored.
    QStringList checked;
    for (SelectColorButton* cell : palette->cells()) {
        if (cell->isChecked())
            checked << cell->objectName();
    }
    QCOMPARE(checked, QStringList{QStringLiteral("color13Button")});
    // The text page reports the colour fully opaque, with the alpha dropped.
    QCOMPARE(flyout.textTab()->color(), QColor(0x00, 0x70, 0xC0));
}

void TestObjectEditToolBar::fontEditsCarryTheWholeFont()
{
    QToolBar bar;
    QAction* options = bar.addAction(QStringLiteral("Options"));
    options->setCheckable(true);
    EditObjectOptionsFlyout flyout(options, &bar, &m_rig->hub.client);
    AnnotationTextProperties style;
    // No installed font has this family, so the combo shows another one, yet the commands below
    // still carry this family.
    style.font = QFont(QStringLiteral("NoSuchFamilyAnywhere"), 12, 63).toString();
    flyout.setConfig(style, 2, 0);
    const TextStyleForm& form = flyout.textTab()->form();
    QVERIFY(form.boldButton->isChecked());
    QVERIFY(form.fontFamilyCombo->currentText() != QStringLiteral("NoSuchFamilyAnywhere"));
    // A size beyond the slider moves it to its end, and that is what the next edit sends.
    style.font = QFont(QStringLiteral("NoSuchFamilyAnywhere"), 500, 63).toString();
    flyout.setConfig(style, 2, 0);
    const int largest = form.fontSizeSlider->maximum();
    QCOMPARE(form.fontSizeSlider->value(), largest);

    // The log starts after both setConfig calls, so it holds only the three edits below.
    CommandLog log(&m_rig->hub.client);
    // Unchecking bold sends weight 50 and rechecking it sends 75; underline is not part of a
    // logged line, so its command repeats 75 and the flyout's font is checked instead.
    form.boldButton->setChecked(false);
    form.boldButton->setChecked(true);
    form.underlineButton->setChecked(true);
    // %1 is filled with the slider maximum now, which leaves %2 for the weight added in each
    // expected line.
    const QString sent = QStringLiteral("font NoSuchFamilyAnywhere %1 %2 0").arg(largest);
    QCOMPARE(log.lines, (QStringList{sent.arg(50), sent.arg(75), sent.arg(75)}));
    QVERIFY(flyout.font().underline());
}

void TestObjectEditToolBar::liveEditsShowAndCloseRecordsOneStep()
{
    ItemInterface* item = m_rig->drawAndSelectStroke();
    QVERIFY(item);
    const QColor before = item->defaultColor();
    EditObjectToolBar* bar = m_rig->toolBar();
    QVERIFY(bar);
    EditObjectOptionsFlyout* flyout = m_rig->flyout();
    QCOMPARE(flyout->stackedWidget()->currentWidget(), flyout->penTab());
    // The slider shows the item's width divided by the scene's pen width multiplier, truncated to
    // an int.
    QCOMPARE(flyout->penTab()->sizeSlider()->value(), int(item->defaultSize() / DrawEngineScene::PenWidthMultipayer));

    const QImage original = m_rig->hub.composeNow();
    // The baseline picture must contain the stroke's colour, so any later change in the share
    // comes from the edit.
    const double beforeShare = shareOf(original, before);
    QVERIFY(beforeShare > 0);
    SelectColorButton* cell = cellOtherThan(flyout->penTab()->palette(), {before, Qt::black, Qt::white});
    QVERIFY(cell);
    const QColor after = cell->color();
    QCOMPARE(shareOf(original, after), 0.0);
    const int entries = m_rig->historyEntries();

    // With the options open, the colour click and the tripled thickness repaint the item at once
    // but add no history entry.
    bar->optionsAction()->trigger();
    QVERIFY(flyout->isVisible());
    QTest::mouseClick(cell, Qt::LeftButton);
    QSlider* thickness = flyout->penTab()->sizeSlider();
    thickness->setValue(thickness->value() * 3);
    // The new colour must cover more than twice the old colour's share, because the line is now
    // both recoloured and thicker.
    QTRY_VERIFY(shareOf(m_rig->hub.composeNow(), after) > 2 * beforeShare);
    QCOMPARE(shareOf(m_rig->hub.composeNow(), before), 0.0);
    QCOMPARE(m_rig->historyEntries(), entries);

    bar->optionsAction()->trigger();
    QVERIFY(!flyout->isVisible());
    // Closing the options adds two history entries, yet the single undo below reverts both the
    // colour and the thickness.
    QCOMPARE(m_rig->historyEntries(), entries + 2);
    // Opening and closing without an edit records nothing.
    bar->optionsAction()->trigger();
    bar->optionsAction()->trigger();
    QCOMPARE(m_rig->historyEntries(), entries + 2);

    // One undo brings back the original colour and width.
    emit m_rig->hub.client.undoCommand(0);
    // The same line again, up to a few pixels of its antialiased rim.
    QTRY_VERIFY(qAbs(shareOf(m_rig->hub.composeNow(), before) - beforeShare) < beforeShare / 20);
    QCOMPARE(shareOf(m_rig->hub.composeNow(), after), 0.0);
}

void TestObjectEditToolBar::toolbarCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");  // to the delete question; -1: none asked
    QTest::addColumn<int>("itemsLeft");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("toolBarLeft");

    // Copy keeps the item and the bar and puts one matching format on the clipboard; delete asks
    // first and on yes removes both; close removes only the bar.
    QTest::newRow("copy") << QStringLiteral("copy") << -1 << 1 << true << true;
    QTest::newRow("delete, yes") << QStringLiteral("delete") << int(QMessageBox::Yes) << 0 << false << false;
    QTest::newRow("delete, no") << QStringLiteral("delete") << int(QMessageBox::No) << 1 << false << true;
    QTest::newRow("close") << QStringLiteral("close") << -1 << 1 << false << false;
}

void TestObjectEditToolBar::toolbarCommands()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(int, itemsLeft);
    QFETCH(bool, copied);
    QFETCH(bool, toolBarLeft);

    QVERIFY(m_rig->drawAndSelectStroke());
    // A QPointer lets the test watch the bar after the toolbar has deleted it.
    QPointer<EditObjectToolBar> bar = m_rig->toolBar();
    QVERIFY(bar);
    QString question;
    // The answer must be queued before the click that raises the question; the helper also stores
    // the question's text.
    if (answer >= 0)
        testsupport::answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    QAction* action = command == QLatin1String("copy")     ? bar->copyAction()
                      : command == QLatin1String("delete") ? bar->deleteAction()
                                                           : bar->exitAction();
    // Clicking the button the toolbar made for the action covers the path through the widget, not
    // only the action.
    QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);

    if (answer >= 0)
        QCOMPARE(question, QStringLiteral("Delete Object?"));
    QCOMPARE(int(m_rig->scene()->sceneItems().size()), itemsLeft);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // Exactly one clipboard format must contain the program's own MIME prefix.
    const bool onClipboard = clipboard && clipboard->formats().filter(QStringLiteral("application/Corvanta-")).size() == 1;
    QCOMPARE(onClipboard, copied);
    if (toolBarLeft) {
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(m_rig->toolBar(), bar.data());
    } else {
        QVERIFY(!m_rig->toolBar());
        // The view forgets the bar at once, but the widget is deleted later, so the test waits for
        // the QPointer to clear.
        QTRY_VERIFY(!bar);
    }
}

void TestObjectEditToolBar::movingTheWindowRemovesTheToolbarAndKeepsTheEdit()
{
    ItemInterface* item = m_rig->drawAndSelectStroke();
    QVERIFY(item);
    QPointer<EditObjectToolBar> bar = m_rig->toolBar();
    QVERIFY(bar);
    const int entries = m_rig->historyEntries();
    // Opens the options and changes opacity live; the item takes 50 immediately.
    bar->optionsAction()->trigger();
    m_rig->flyout()->penTab()->opacitySlider()->setValue(50);
    QCOMPARE(item->defaultOpacity(), 50);

    // A synthetic move event with the new position first and the old one second, so the test does
    // not depend on the window manager.
    QMoveEvent move(m_rig->window.pos() + QPoint(30, 20), m_rig->window.pos());
    QApplication::sendEvent(&m_rig->window, &move);
    // Right after the event the bar is hidden and unregistered but still alive; its deletion
    // follows later.
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QVERIFY(!m_rig->toolBar());
    QTRY_VERIFY(!bar);
    // The open options closed with the bar: the edit is one undo step.
    QCOMPARE(m_rig->historyEntries(), entries + 2);
    emit m_rig->hub.client.undoCommand(0);
    // One undo restores opacity 100.
    QCOMPARE(item->defaultOpacity(), 100);
}

LUMORA_TEST_MAIN(TestObjectEditToolBar)
#include "tst_objectedittoolbar.moc"
