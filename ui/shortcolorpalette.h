#pragma once

#include "view/widgethelper.h"

#include <QColor>
#include <QList>
#include <QWidget>

class SelectColorButton;

// Five fixed colours in one row, shared by the highlighter and the laser palettes. The palette
// keeps the colour the user last picked and marks the picked cell; the owner reads color() on
// colorClicked() and shows a stored colour with selectCurrentColor().
class ShortColorPalette : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    QColor color() const { return m_color; }
    // Stores c as the palette's colour; marks nothing.
    void setColor(const QColor& c) { m_color = c; }
    // Marks the cell of colour c (alpha included) as the only checked one; without such a cell
    // the marks stay as they are.
    void selectCurrentColor(const QColor& c);

    // The cells from left to right.
    const QList<SelectColorButton*>& cells() const { return m_cells; }

signals:
    void colorClicked();

protected:
    ShortColorPalette(const QString& objectName, const QSize& size, QWidget* parent);

private slots:
    void on_colorSelectClicked();
    void on_cellClicked(bool checked);

private:
    void checkOnly(SelectColorButton* chosen);

    QColor m_color{Qt::black};
    QList<SelectColorButton*> m_cells;
};
