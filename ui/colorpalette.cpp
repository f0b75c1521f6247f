/*
 * Builds a grid of checkable colour cells from the fixed table, adds one custom cell after them,
 * and keeps the colour picked last. A click on a fixed cell sets the colour, reports colorClicked
 * and leaves that cell as the only checked one. The custom cell asks the colour dialog instead
 * and, unless the dialog is cancelled, does the same with every fixed cell unchecked.
 */
#include "ui/colorpalette.h"

#include "view/selectcolorbutton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QVariant>

namespace {

constexpr int PaletteColumns = 7;
constexpr QSize CellMaximumSize(25, 25);

const char* const PaletteColors[] = {
    "#FF0000", "#E26B0A", "#FFFF00", "#92D050", "#00B0F0", "#0000FF", "#7030A0",
    "#C00000", "#974706", "#FFC000", "#00B050", "#008080", "#0070C0", "#002060",
    "#000000", "#323232", "#646464", "#969696", "#C8C8C8", "#FFFFFF",
};

SelectColorButton* makeCell(QWidget* parent, const QString& name)
{
    auto* cell = new SelectColorButton(parent);
    cell->setObjectName(name);
    cell->setMaximumSize(CellMaximumSize);
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setProperty("editOnClick", false);
    return cell;
}

}  // namespace

ColorPalette::ColorPalette(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorPalette"));
    resize(240, 104);
    setWindowTitle(QStringLiteral("Form"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);

    int index = 0;
    for (const char* color : PaletteColors) {
        SelectColorButton* cell = makeCell(this, QStringLiteral("color%1Button").arg(index + 1));
        cell->setCheckable(true);
        cell->setProperty("color", QColor(QLatin1String(color)));
        // Row and column come from the running index. The last colour, index 19, goes to row 2,
        // column 5, and the custom cell after it, index 20, goes to row 2, column 6.
        grid->addWidget(cell, index / PaletteColumns, index % PaletteColumns);
        connect(cell, &QPushButton::clicked, this, &ColorPalette::on_colorButtonClicked);
        m_cells.append(cell);
        ++index;
    }
    // The custom cell is not made checkable, so only fixed cells ever show as checked.
    m_customColorButton = makeCell(this, QStringLiteral("customColorButton"));
    grid->addWidget(m_customColorButton, index / PaletteColumns, index % PaletteColumns);
    connect(m_customColorButton, &QPushButton::clicked, this, &ColorPalette::on_customColorButton_clicked);
}

void ColorPalette::setColor(const QColor& c)
{
    if (c == m_color)
        return;
    m_color = c;
    // Every picked colour, fixed ones included, shows on the custom cell, and the colour dialog
    // starts from it the next time.
    m_customColorButton->setColor(c);
}

void ColorPalette::selectCurrentColor(const QColor& c)
{
    for (SelectColorButton* cell : qAsConst(m_cells))
        cell->setChecked(cell->color() == c);
}

void ColorPalette::uncheckButtons(SelectColorButton* except)
{
    for (SelectColorButton* cell : qAsConst(m_cells)) {
        if (cell != except)
            cell->setChecked(false);
    }
}

void ColorPalette::on_colorButtonClicked(bool checked)
{
    auto* cell = qobject_cast<SelectColorButton*>(sender());
    if (!cell)
        return;
    setColor(cell->color());
    emit colorClicked();
    // A click on the cell that is already checked toggles it off, so it is checked again to keep
    // the picked cell marked.
    if (checked)
        uncheckButtons(cell);
    else
        cell->setChecked(true);
}

void ColorPalette::on_customColorButton_clicked()
{
    const QColor chosen = QColorDialog::getColor(m_customColorButton->color(), parentWidget());
    // An invalid colour means the dialog was cancelled: the colour, the cells and the signal all
    // stay as they were.
    if (!chosen.isValid())
        return;
    setColor(chosen);
    emit colorClicked();
    uncheckButtons();
}
