#include "support/testmain.h"

#include "app/patchbuttonhilightonhide.h"
#include "ui/mainwindow.h"
#include "view/textblockeditor.h"
#include "view/widgethelper.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QToolBar>

namespace {

// A themed widget class for which the theme has no sheet.
class UnthemedPanel : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    UnthemedPanel()
        : WidgetHelper(this)
    {
        setStyleSheet(QStringLiteral("QWidget { color: red; }"));
        applyThemeStyle();
    }
};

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
};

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
    QTest::newRow("data missing keeps selection") << "data" << QVariant(7) << false << 1;
    QTest::newRow("data or first found") << "dataOrFirst" << QVariant(3) << true << 2;
    QTest::newRow("data or first missing selects first") << "dataOrFirst" << QVariant(7) << false << 0;
    QTest::newRow("text found") << "text" << QVariant("High") << true << 2;
    QTest::newRow("text is case-sensitive") << "text" << QVariant("high") << false << 1;
    QTest::newRow("text matches exactly") << "text" << QVariant("Hig") << false << 1;
}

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

void TestWidgetHelper::comboDataOrFirstOnEmptyCombo()
{
    QComboBox combo;
    QVERIFY(!WidgetHelper::selectComboBoxDataOrFirst(&combo, 1));
    QCOMPARE(combo.currentIndex(), -1);
}

void TestWidgetHelper::toolBarWidgetReplacesPlaceholder()
{
    QToolBar toolBar;
    QAction* before = toolBar.addAction("before");
    QAction* placeholder = toolBar.addAction("placeholder");
    QAction* after = toolBar.addAction("after");
    QPointer<QAction> oldPlaceholder = placeholder;
    auto* zoom = new QWidget;

    WidgetHelper::installToolBarWidget(&toolBar, zoom, &placeholder);

    QCOMPARE(toolBar.actions(), (QList<QAction*>{before, placeholder, after}));
    QCOMPARE(toolBar.widgetForAction(placeholder), zoom);
    QVERIFY(oldPlaceholder);
    QTRY_VERIFY(!oldPlaceholder);
}

void TestWidgetHelper::eventFilterInstalledOnceAndNeverConsumes()
{
    PatchButtonHilightOnHide::install();
    PatchButtonHilightOnHide::install();
    const auto filters = qApp->findChildren<PatchButtonHilightOnHide*>();
    QCOMPARE(filters.size(), 1);

    QWidget widget;
    for (QEvent::Type type : {QEvent::Leave, QEvent::Hide, QEvent::WindowStateChange, QEvent::ActionChanged, QEvent::Paint}) {
        QEvent event(type);
        QVERIFY(!filters.first()->eventFilter(&widget, &event));
    }
}

LUMORA_TEST_MAIN(TestWidgetHelper)
#include "tst_widgethelper.moc"
