/*
 * Builds a row of checkable colour buttons from the fixed Cells table and keeps exactly one of
 * them marked once a cell is clicked. A click first records that cell's colour and emits
 * colorClicked, then makes the cell the only checked one. The two connections run in the order
 * they were made, so listeners see the new colour before the marks move.
 */
#include "ui/shortcolorpalette.h"

#include "view/selectcolorbutton.h"

#include <QHBoxLayout>
#include <QVariant>

namespace {

struct Cell
{
    const char* name;
    const char* color;
};

// Left to right; the names keep the numbering the style sheets know.
const Cell Cells[] = {
    {"color1ButtonHL", "#FFFF00"},
    {"color5ButtonHL", "#FF00FF"},
    {"color2ButtonHL", "#00FF00"},
    {"color3ButtonHL", "#FF4C00"},
    {"color4ButtonHL", "#00CAFF"},
};

}  // namespace

ShortColorPalette::ShortColorPalette(const QString& objectName, const QSize& size, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
{
    setObjectName(objectName);
    resize(size);
    setWindowTitle(QStringLiteral("Form"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Cell& entry : Cells) {
        auto* cell = new SelectColorButton(this);
        cell->setObjectName(QLatin1String(entry.name));
        cell->setMaximumSize(25, 25);
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setCheckable(true);
        cell->setProperty("color", QColor(QLatin1String(entry.color)));
        cell->setProperty("editOnClick", false);
        row->addWidget(cell);
        connect(cell, &QPushButton::clicked, this, &ShortColorPalette::on_colorSelectClicked);
        connect(cell, &QPushButton::clicked, this, &ShortColorPalette::on_cellClicked);
        m_cells.append(cell);
    }
}

void ShortColorPalette::selectCurrentColor(const QColor& c)
{
    for (SelectColorButton* cell : qAsConst(m_cells)) {
        // Only exact QColor equality counts, so a stored colour that differs slightly from every
        // cell marks none.
        if (cell->color() == c) {
            checkOnly(cell);
            return;
        }
    }
}

void ShortColorPalette::checkOnly(SelectColorButton* chosen)
{
    for (SelectColorButton* cell : qAsConst(m_cells))
        cell->setChecked(cell == chosen);
}

void ShortColorPalette::on_colorSelectClicked()
{
    // Without a sending cell, for example when the slot is called directly, the old colour stays
    // but colorClicked is still emitted.
    if (auto* cell = qobject_cast<SelectColorButton*>(sender()))
        m_color = cell->color();
    emit colorClicked();
}

void ShortColorPalette::on_cellClicked(bool checked)
{
    auto* clicked = qobject_cast<SelectColorButton*>(sender());
    if (!clicked)
        return;
    // A checkable button unchecks itself when clicked while checked, so a click on the marked cell
    // checks it again; clicking can never clear the row.
    if (checked)
        checkOnly(clicked);
    else
        clicked->setChecked(true);
}
