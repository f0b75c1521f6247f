/*
 * Exercises the colour swatch button and the palettes built from it: the style sheet built from a
 * colour, the colorChanged signal, the modal colour dialog a click opens, and which palette cells
 * end up checked. A dialog is answered either directly through colorDialog() or through
 * answerNextColorDialog, which queues a zero-delay timer that runs inside the dialog's own modal
 * loop. checkedCells reads the checked state back as object names, so each case can compare the
 * marked cell by name.
 */
#include "support/testmain.h"

#include "core/colorstylesheet.h"
#include "ui/colorpalette.h"
#include "ui/highlightercolorpalette.h"
#include "ui/lasercolorpalette.h"
#include "view/selectcolorbutton.h"

#include <QColorDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

// Answers the next modal colour dialog: accepts it with colour, or rejects it when colour is
// invalid.
void answerNextColorDialog(const QColor& colour, QColor* offered = nullptr)
{
    // A zero timeout fires only when an event loop runs again, which here is the modal loop the
    // following click starts. The lambda therefore finds the dialog already shown, so the caller
    // must arm this before the click.
    QTimer::singleShot(0, [colour, offered] {
        // qobject_cast gives null when the active modal widget is not a colour dialog, and the
        // check below then fails.
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        // Inside the lambda QVERIFY returns only from the lambda: a missing dialog is recorded as
        // a failure, and the dialog is left unanswered.
        QVERIFY(dialog);
        if (offered)
            *offered = dialog->currentColor();
        // An invalid QColor, such as a default-constructed one, takes the cancel path.
        if (colour.isValid()) {
            // The colour is set before accept, so the accepted value is the one passed in.
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Collects the objectName of each checked cell in list order; an empty list means no cell is
// marked.
QStringList checkedCells(const QList<SelectColorButton*>& cells)
{
    QStringList names;
    for (SelectColorButton* cell : cells) {
        if (cell->isChecked())
            names << cell->objectName();
    }
    return names;
}

}  // namespace

// Each slot is one Qt Test function; each _data slot feeds its namesake row by row through QFETCH.
class TestColorSwatch : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetCarriesTheWholeColour_data();
    void styleSheetCarriesTheWholeColour();
    void setColorAnnouncesOnlyChanges();
    void dialogAnswerReachesTheSwatch_data();
    void dialogAnswerReachesTheSwatch();
    void cellWithoutEditingOpensNoDialog();
    void destroyedWhileTheDialogIsOpen();
    void paletteMarksThePickedCell();
    void paletteCustomColourCell_data();
    void paletteCustomColourCell();
    void paletteShowsAStoredColour_data();
    void paletteShowsAStoredColour();
    void fiveColourPalettesMarkThePickedCell();
};

// Each row pairs a colour with the exact style-sheet text expected. Alpha is always written as the
// fourth rgba component, from 0 to 255, even for an opaque colour.
void TestColorSwatch::styleSheetCarriesTheWholeColour_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("opaque red") << QColor(255, 0, 0) << "background-color:rgba(255,0,0,255)";
    QTest::newRow("half transparent") << QColor(10, 200, 30, 128) << "background-color:rgba(10,200,30,128)";
    QTest::newRow("fully transparent") << QColor(0, 0, 0, 0) << "background-color:rgba(0,0,0,0)";
}

void TestColorSwatch::styleSheetCarriesTheWholeColour()
{
    QFETCH(QColor, color);
    QFETCH(QString, sheet);
    // The free function and the button's own style sheet must give the same text for every row.
    QCOMPARE(colorStyleSheet(QStringLiteral("background-color"), color), sheet);
    SelectColorButton button;
    button.setColor(color);
    QCOMPARE(button.styleSheet(), sheet);
}

void TestColorSwatch::setColorAnnouncesOnlyChanges()
{
    SelectColorButton button;
    // A fresh button starts black and already carries the opaque-black sheet.
    QCOMPARE(button.color(), QColor(Qt::black));
    QCOMPARE(button.styleSheet(), QStringLiteral("background-color:rgba(0,0,0,255)"));
    QSignalSpy changed(&button, &SelectColorButton::colorChanged);
    // Clearing the sheet first makes any rewrite by setColor visible: setting the colour the
    // button already has must leave the sheet empty.
    button.setStyleSheet(QString());
    button.setColor(Qt::black);
    QCOMPARE(changed.count(), 0);
    QVERIFY2(button.styleSheet().isEmpty(), "the same colour leaves the style sheet alone");
    // Going through the property system checks that color is a declared, writable property that
    // reaches the same setter and signal; setProperty returns false for an undeclared name.
    QVERIFY(button.setProperty("color", QColor(Qt::blue)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(button.styleSheet(), QStringLiteral("background-color:rgba(0,0,255,255)"));
}

// emitted counts colorChanged. Accepting the starting colour 200,10,10 emits nothing, and a
// cancelled dialog keeps that colour whatever was chosen in it.
void TestColorSwatch::dialogAnswerReachesTheSwatch_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("emitted");
    QTest::newRow("accepted new colour") << true << QColor(20, 140, 60) << QColor(20, 140, 60) << 1;
    QTest::newRow("accepted same colour") << true << QColor(200, 10, 10) << QColor(200, 10, 10) << 0;
    QTest::newRow("cancelled") << false << QColor(20, 140, 60) << QColor(200, 10, 10) << 0;
}

void TestColorSwatch::dialogAnswerReachesTheSwatch()
{
    QFETCH(bool, accept);
    QFETCH(QColor, chosen);
    QFETCH(QColor, expected);
    QFETCH(int, emitted);

    // The button gets a parent that is shown, so the simulated click reaches a visible widget.
    QWidget owner;
    auto* button = new SelectColorButton(&owner);
    button->setColor(QColor(200, 10, 10));
    owner.show();
    QSignalSpy changed(button, &SelectColorButton::colorChanged);
    // The test goes on right after the click, so the dialog must open without a blocking loop;
    // colorDialog() then hands it out.
    QTest::mouseClick(button, Qt::LeftButton);
    // A QPointer turns null when the dialog is deleted, which the last check waits for.
    QPointer<QColorDialog> dialog = button->colorDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The checks require the non-native Qt dialog, which code can drive, and no alpha channel in
    // it.
    QVERIFY(dialog->testOption(QColorDialog::DontUseNativeDialog));
    QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
    QCOMPARE(dialog->currentColor(), QColor(200, 10, 10));
    QCOMPARE(QApplication::activeModalWidget(), dialog.data());

    dialog->setCurrentColor(chosen);
    if (accept)
        dialog->accept();
    else
        dialog->reject();
    // The answer is handled at once: count, colour and sheet are final right after accept or
    // reject.
    QCOMPARE(changed.count(), emitted);
    QCOMPARE(button->color(), expected);
    QCOMPARE(button->styleSheet(), colorStyleSheet(QStringLiteral("background-color"), expected));
    // The button drops its reference at once, while the dialog object may be deleted later, hence
    // QTRY on the QPointer.
    QVERIFY(!button->colorDialog());
    QTRY_VERIFY2(!dialog, "the answered dialog goes away");
}

void TestColorSwatch::cellWithoutEditingOpensNoDialog()
{
    SelectColorButton button;
    // With editOnClick false the button behaves as a plain checkable cell: one click toggles it
    // and emits clicked once, and no dialog appears.
    button.setProperty("editOnClick", false);
    button.setCheckable(true);
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QSignalSpy toggled(&button, &QPushButton::toggled);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(!button.colorDialog());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(toggled.count(), 1);
}

// Deleting the button while its dialog is open must not emit colorChanged with the colour picked
// in the dialog, and the dialog must go away with the button.
void TestColorSwatch::destroyedWhileTheDialogIsOpen()
{
    QWidget owner;
    auto* button = new SelectColorButton(&owner);
    owner.show();
    QSignalSpy changed(button, &SelectColorButton::colorChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<QColorDialog> dialog = button->colorDialog();
    QVERIFY(dialog);
    dialog->setCurrentColor(Qt::green);
    delete button;
    QCOMPARE(changed.count(), 0);
    QTRY_VERIFY2(!dialog, "the dialog closes with its button");
    QVERIFY(!QApplication::activeModalWidget());
}

void TestColorSwatch::paletteMarksThePickedCell()
{
    ColorPalette palette;
    palette.show();
    // The 20 cells are named color1Button to color20Button for indices 0 to 19.
    QCOMPARE(palette.cells().size(), 20);
    QSignalSpy clicked(&palette, &ColorPalette::colorClicked);
    SelectColorButton* red = palette.cells().at(0);
    SelectColorButton* white = palette.cells().at(19);
    QCOMPARE(white->color(), QColor("#FFFFFF"));

    QTest::mouseClick(red, Qt::LeftButton);
    QCOMPARE(palette.color(), QColor("#FF0000"));
    // Picking a fixed cell also copies its colour onto the custom cell.
    QCOMPARE(palette.customColorButton()->color(), QColor("#FF0000"));
    QCOMPARE(checkedCells(palette.cells()), QStringList({"color1Button"}));
    QCOMPARE(clicked.count(), 1);

    QTest::mouseClick(white, Qt::LeftButton);
    QCOMPARE(checkedCells(palette.cells()), QStringList({"color20Button"}));
    QCOMPARE(palette.color(), QColor("#FFFFFF"));

    // Clicking the checked cell again keeps it checked and still emits colorClicked, hence three
    // signals for three clicks. The custom cell is never checkable.
    QTest::mouseClick(white, Qt::LeftButton);
    QCOMPARE(checkedCells(palette.cells()), QStringList({"color20Button"}));
    QCOMPARE(clicked.count(), 3);
    QVERIFY(!palette.customColorButton()->isCheckable());
}

// After any accepted answer no fixed cell stays checked, even when the answer equals a fixed
// cell's colour; only a cancel keeps color11Button checked.
void TestColorSwatch::paletteCustomColourCell_data()
{
    QTest::addColumn<QColor>("answer");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QStringList>("checkedAfter");
    QTest::newRow("new colour") << QColor(1, 2, 3) << QColor(1, 2, 3) << 1 << QStringList();
    QTest::newRow("the palette's own colour") << QColor("#00B050") << QColor("#00B050") << 1 << QStringList();
    QTest::newRow("cancelled") << QColor() << QColor("#00B050") << 0 << QStringList({"color11Button"});
}

void TestColorSwatch::paletteCustomColourCell()
{
    QFETCH(QColor, answer);
    QFETCH(QColor, expected);
    QFETCH(int, emitted);
    QFETCH(QStringList, checkedAfter);

    ColorPalette palette;
    palette.show();
    // Index 10 is color11Button, the cell the cancelled row expects still checked.
    QTest::mouseClick(palette.cells().at(10), Qt::LeftButton);
    // What the owner shows does not change what the dialog offers: the last pick does.
    palette.selectCurrentColor(QColor("#FF0000"));
    palette.selectCurrentColor(QColor("#00B050"));
    QSignalSpy clicked(&palette, &ColorPalette::colorClicked);

    QColor offered;
    // Armed before the click; offered receives the colour the dialog opens with.
    answerNextColorDialog(answer, &offered);
    QTest::mouseClick(palette.customColorButton(), Qt::LeftButton);
    // The dialog opens with the last picked colour, not with the one selectCurrentColor showed
    // last.
    QCOMPARE(offered, QColor("#00B050"));
    // Accepting #00B050 still emits once: any accepted answer counts as a pick.
    QCOMPARE(clicked.count(), emitted);
    QCOMPARE(palette.color(), expected);
    QCOMPARE(palette.customColorButton()->color(), expected);
    QCOMPARE(checkedCells(palette.cells()), checkedAfter);

    // A fixed cell picked afterwards shows on the custom cell.
    QTest::mouseClick(palette.cells().at(2), Qt::LeftButton);
    QCOMPARE(palette.customColorButton()->color(), QColor("#FFFF00"));
}

// selectCurrentColor marks only a cell whose colour matches exactly, alpha included. The first
// cell's colour with alpha 128 therefore marks no cell.
void TestColorSwatch::paletteShowsAStoredColour_data()
{
    QTest::addColumn<QColor>("stored");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("a table colour") << QColor("#0070C0") << QStringList({"color13Button"});
    QTest::newRow("half transparent red") << QColor(255, 0, 0, 128) << QStringList();
    QTest::newRow("outside the table") << QColor(1, 2, 3) << QStringList();
}

void TestColorSwatch::paletteShowsAStoredColour()
{
    QFETCH(QColor, stored);
    QFETCH(QStringList, checked);
    ColorPalette palette;
    // A first selection marks a cell, so each row also shows that a colour with no match clears
    // the old mark.
    palette.selectCurrentColor(QColor("#FF0000"));
    QSignalSpy clicked(&palette, &ColorPalette::colorClicked);
    palette.selectCurrentColor(stored);
    QCOMPARE(checkedCells(palette.cells()), checked);
    // Showing a stored colour emits nothing and leaves color() at its black default; only clicks
    // change it.
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(palette.color(), QColor(Qt::black));
}

// Both five-cell palettes share the ShortColorPalette interface and its cell names, so one loop
// checks both. Cell index 1 is named color5ButtonHL, so list order is not name order.
void TestColorSwatch::fiveColourPalettesMarkThePickedCell()
{
    HighlighterColorPalette highlighter;
    LaserColorPalette laser;
    for (ShortColorPalette* palette : {static_cast<ShortColorPalette*>(&highlighter), static_cast<ShortColorPalette*>(&laser)}) {
        palette->show();
        const QList<SelectColorButton*> cells = palette->cells();
        QCOMPARE(cells.size(), 5);
        QSignalSpy clicked(palette, &ShortColorPalette::colorClicked);

        QTest::mouseClick(cells.at(1), Qt::LeftButton);
        QCOMPARE(palette->color(), QColor("#FF00FF"));
        QCOMPARE(checkedCells(cells), QStringList({"color5ButtonHL"}));
        QTest::mouseClick(cells.at(1), Qt::LeftButton);
        QCOMPARE(checkedCells(cells), QStringList({"color5ButtonHL"}));
        QCOMPARE(clicked.count(), 2);

        // A matching colour moves the mark. A colour that no cell has leaves the previous mark in
        // place, unlike the 20-cell palette, which clears it.
        palette->selectCurrentColor(QColor("#00CAFF"));
        QCOMPARE(checkedCells(cells), QStringList({"color4ButtonHL"}));
        palette->selectCurrentColor(QColor(1, 2, 3));
        QCOMPARE(checkedCells(cells), QStringList({"color4ButtonHL"}));
        QCOMPARE(palette->color(), QColor("#FF00FF"));
        QCOMPARE(clicked.count(), 2);
    }
}

LUMORA_TEST_MAIN(TestColorSwatch)
#include "tst_colorswatch.moc"
