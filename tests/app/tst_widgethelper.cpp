/*
 * Qt Test suite for widget helpers that apply theme style sheets, place floating toolbars, select
 * combo box items, swap toolbar widgets, clear stale button hover, block input, format sizes and
 * click once per run. Style sheets are read from the theme's resource tree and compared byte for
 * byte, so a test fails if the resource itself is missing. The hover tests depend on a filter
 * installed once on the application. Data-driven tests build fresh widgets for each row, so no
 * state carries from one row to the next.
 */
#include "support/testmain.h"

#include "app/patchbuttonhilightonhide.h"
#include "ui/mainwindow.h"
#include "ui/toolbarwidgetbase.h"
#include "view/conditionalclicker.h"
#include "view/focushelper.h"
#include "view/sizetostring.h"
#include "view/smarttoolbar.h"
#include "view/textblockeditor.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

namespace {

// A themed widget class for which the theme has no sheet.
class UnthemedPanel : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    // Setting a sheet before applyThemeStyle lets the test see that a theme with no sheet for this
    // class leaves the widget's existing sheet in place.
    UnthemedPanel()
        : WidgetHelper(this)
    {
        setStyleSheet(QStringLiteral("QWidget { color: red; }"));
        applyThemeStyle();
    }
};

// Returns an empty array when the file cannot be opened, so the callers' isEmpty checks catch a
// missing resource before any comparison.
QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestWidgetHelper : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetFollowsClassName();
    void missingSheetKeepsLookAndWarns();
    void textEditorHasItsSheet();
    void floatingToolbarSlotsStack();
    void comboSelection_data();
    void comboSelection();
    void comboDataOrFirstOnEmptyCombo();
    void toolBarWidgetReplacesPlaceholder();
    void eventFilterInstalledOnceAndNeverConsumes();
    void buttonsLoseTheirHover_data();
    void buttonsLoseTheirHover();
    void focusHelperSwallowsEverything();
    void sizeToString_data();
    void sizeToString();
    void conditionalClickerClicksOncePerRun();
};

// The window's sheet must match the resource named after its class; calling loadThemeQss with that
// name on a plain widget must give the same text.
void TestWidgetHelper::styleSheetFollowsClassName()
{
    const QByteArray sheet = resource(":/themeMetro/styles/MainWindow.qss");
    QVERIFY(!sheet.isEmpty());
    MainWindow window(UiServices{});
    QCOMPARE(window.styleSheet(), QString::fromUtf8(sheet));

    // A fixed name serves classes that share one sheet.
    QWidget plain;
    WidgetHelper helper(&plain);
    helper.loadThemeQss(QStringLiteral("MainWindow"));
    QCOMPARE(plain.styleSheet(), QString::fromUtf8(sheet));
}

// The ignore has to be registered before the panel is built, because the warning is raised inside
// its constructor.
void TestWidgetHelper::missingSheetKeepsLookAndWarns()
{
    QTest::ignoreMessage(QtWarningMsg, "Resource QSS not found");
    UnthemedPanel panel;
    QCOMPARE(panel.styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

void TestWidgetHelper::textEditorHasItsSheet()
{
    // Every text editor asks the theme for its class sheet when it opens.
    const QByteArray sheet = resource(":/themeMetro/styles/TextBlockEditor.qss");
    QVERIFY(!sheet.isEmpty());
    QWidget view;
    TextBlockEditor editor(&view);
    QCOMPARE(editor.styleSheet(), QString::fromUtf8(sheet));
}

// Each allocation returns the host's global top-left plus the height already handed out, then adds
// its own height to the host property. Here the first slot is at offset 0, the second at offset
// 40, and the property ends at 40 + 30 = 70. Both sides go through mapToGlobal, so the exact
// screen origin does not matter.
void TestWidgetHelper::floatingToolbarSlotsStack()
{
    QWidget host;
    host.setGeometry(120, 80, 600, 400);
    const QPoint first = WidgetHelper::allocateFloatingToolbarSlot(&host, 40);
    const QPoint second = WidgetHelper::allocateFloatingToolbarSlot(&host, 30);
    QCOMPARE(first, host.mapToGlobal(QPoint(0, 0)));
    QCOMPARE(second, host.mapToGlobal(QPoint(0, 40)));
    QCOMPARE(host.property(WidgetHelper::FloatingToolbarSlotProperty).toInt(), 70);
}

void TestWidgetHelper::comboSelection_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("selected");

    // The combo holds "Low"/1, "Medium"/2, "High"/3 with "Medium" selected.
    QTest::newRow("data found") << "data" << QVariant(3) << true << 2;
    // A value that is not in the combo returns false and leaves index 1 selected.
    QTest::newRow("data missing keeps selection") << "data" << QVariant(7) << false << 1;
    QTest::newRow("data or first found") << "dataOrFirst" << QVariant(3) << true << 2;
    // When the value is missing, the helper still returns false but falls back to index 0.
    QTest::newRow("data or first missing selects first") << "dataOrFirst" << QVariant(7) << false << 0;
    QTest::newRow("text found") << "text" << QVariant("High") << true << 2;
    QTest::newRow("text is case-sensitive") << "text" << QVariant("high") << false << 1;
    QTest::newRow("text matches exactly") << "text" << QVariant("Hig") << false << 1;
}

// The helper column picks which of the three selection functions runs, and every row starts from
// the same three-item combo.
void TestWidgetHelper::comboSelection()
{
    QFETCH(QString, helper);
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, selected);

    QComboBox combo;
    combo.addItem("Low", 1);
    combo.addItem("Medium", 2);
    combo.addItem("High", 3);
    // Starting at index 1 rather than 0 lets the rows tell a kept selection apart from the
    // fallback to the first item.
    combo.setCurrentIndex(1);

    bool result = false;
    if (helper == "data")
        result = WidgetHelper::selectComboBoxData(&combo, value);
    else if (helper == "dataOrFirst")
        result = WidgetHelper::selectComboBoxDataOrFirst(&combo, value);
    else
        result = WidgetHelper::selectComboBoxText(&combo, value.toString());
    QCOMPARE(result, found);
    QCOMPARE(combo.currentIndex(), selected);
}

// With no items there is nothing to fall back to, so the call returns false and the index stays at
// -1.
void TestWidgetHelper::comboDataOrFirstOnEmptyCombo()
{
    QComboBox combo;
    QVERIFY(!WidgetHelper::selectComboBoxDataOrFirst(&combo, 1));
    QCOMPARE(combo.currentIndex(), -1);
}

// The placeholder action is replaced in place by an action that carries the widget, and the new
// action is written back through the pointer. The QPointer shows the old action still exists right
// after the call and is deleted only later, once the event loop runs.
void TestWidgetHelper::toolBarWidgetReplacesPlaceholder()
{
    QToolBar toolBar;
    QAction* before = toolBar.addAction("before");
    QAction* placeholder = toolBar.addAction("placeholder");
    QAction* after = toolBar.addAction("after");
    QPointer<QAction> oldPlaceholder = placeholder;
    auto* zoom = new QWidget;

    WidgetHelper::installToolBarWidget(&toolBar, zoom, &placeholder);

    // After the call, placeholder holds the new action, which sits between before and after just
    // as the old one did.
    QCOMPARE(toolBar.actions(), (QList<QAction*>{before, placeholder, after}));
    QCOMPARE(toolBar.widgetForAction(placeholder), zoom);
    QVERIFY(oldPlaceholder);
    QTRY_VERIFY(!oldPlaceholder);
}

// Installing twice must leave exactly one filter as a child of the application.
void TestWidgetHelper::eventFilterInstalledOnceAndNeverConsumes()
{
    PatchButtonHilightOnHide::install();
    PatchButtonHilightOnHide::install();
    const auto filters = qApp->findChildren<PatchButtonHilightOnHide*>();
    QCOMPARE(filters.size(), 1);

    QWidget widget;
    // The filter returns false for each of these five event types, so the event still reaches the
    // widget.
    for (QEvent::Type type : {QEvent::Leave, QEvent::Hide, QEvent::WindowStateChange, QEvent::ActionChanged, QEvent::Paint}) {
        QEvent event(type);
        QVERIFY(!filters.first()->eventFilter(&widget, &event));
    }
}

// Each row names the container that holds two buttons, the event sent to it, and whether the
// buttons' hover flag should be cleared afterwards.
void TestWidgetHelper::buttonsLoseTheirHover_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("flyout hidden") << "flyout" << "hide" << true;
    QTest::newRow("toolbar hidden") << "toolbar" << "hide" << true;
    QTest::newRow("pointer leaves the toolbar") << "toolbar" << "leave" << true;
    QTest::newRow("pointer leaves the bar") << "bar" << "leave" << true;
    // Without the filter a hidden panel's buttons would keep their highlight: a plain widget
    // shows it, since nothing is done for it.
    QTest::newRow("plain widget hidden") << "plain" << "hide" << false;
}

// Hover is faked by sending Enter to each button; hiding the container or sending it Leave must
// then clear both flags, except on a plain widget.
void TestWidgetHelper::buttonsLoseTheirHover()
{
    QFETCH(QString, container);
    QFETCH(QString, event);
    QFETCH(bool, cleared);

    PatchButtonHilightOnHide::install();
    QMainWindow window;
    auto* toolbar = new SmartToolBar(&window);
    window.addToolBar(toolbar);
    // Without a matching container name, the toolbar itself holds the buttons.
    QWidget* panel = toolbar;
    if (container == QLatin1String("flyout"))
        panel = new ToolBarFlyout(toolbar);
    else if (container == QLatin1String("bar"))
        panel = new ToolBarWidgetBase(&window);
    else if (container == QLatin1String("plain"))
        panel = new QWidget(&window);
    auto* first = new QToolButton(panel);
    auto* second = new QToolButton(panel);
    window.show();
    // Shown explicitly so that the hide rows have a visible panel to hide.
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A direct Enter event sets the under-mouse state without moving the real pointer, which keeps
    // the test independent of the screen.
    for (QToolButton* button : {first, second}) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        QVERIFY(button->underMouse());
    }

    if (event == QLatin1String("hide")) {
        panel->hide();
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(panel, &leave);
    }
    QCOMPARE(first->underMouse(), !cleared);
    QCOMPARE(second->underMouse(), !cleared);
}

// While the helper filters the line edit, typed keys never reach it; once the filter is removed,
// the same keys come through.
void TestWidgetHelper::focusHelperSwallowsEverything()
{
    QLineEdit edit;
    FocusHelper helper;
    edit.installEventFilter(&helper);
    QTest::keyClicks(&edit, "abc");
    QCOMPARE(edit.text(), QString());
    edit.removeEventFilter(&helper);
    QTest::keyClicks(&edit, "abc");
    QCOMPARE(edit.text(), QStringLiteral("abc"));
}

// Text is width, then 'x', then height; a default QSize gives -1 for both sides.
void TestWidgetHelper::sizeToString_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("VGA") << QSize(640, 480) << "640x480";
    QTest::newRow("full HD") << QSize(1920, 1080) << "1920x1080";
    QTest::newRow("empty") << QSize(0, 0) << "0x0";
    QTest::newRow("invalid") << QSize() << "-1x-1";
}

void TestWidgetHelper::sizeToString()
{
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QCOMPARE(SizeToString(size), text);
}

// start emits clicked immediately only when the clicker is not running. A second start while it
// runs is ignored, and stop re-arms it. The 5 ms clicker shows that the run does not end on its
// own when the interval passes: after 30 ms, start still adds no click.
void TestWidgetHelper::conditionalClickerClicksOncePerRun()
{
    ConditionalClicker clicker(1000);
    QSignalSpy clicks(&clicker, &ConditionalClicker::clicked);
    clicker.start();
    QCOMPARE(clicks.count(), 1);
    QVERIFY(clicker.isRunning());
    clicker.start();
    QCOMPARE(clicks.count(), 1);
    clicker.stop();
    QVERIFY(!clicker.isRunning());
    clicker.start();
    QCOMPARE(clicks.count(), 2);

    // The timer keeps running after its interval has passed: still no second click.
    ConditionalClicker quick(5);
    QSignalSpy quickClicks(&quick, &ConditionalClicker::clicked);
    quick.start();
    QTest::qWait(30);
    quick.start();
    QCOMPARE(quickClicks.count(), 1);
}

LUMORA_TEST_MAIN(TestWidgetHelper)
#include "tst_widgethelper.moc"
