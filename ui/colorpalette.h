#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class SelectColorButton;

// Twenty fixed colours in a grid of seven columns and a custom-colour cell that opens a colour
// dialog. The palette keeps the colour the user last picked and marks the picked cell; the
// owner reads color() on colorClicked() and shows a stored colour with selectCurrentColor().
class ColorPalette : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPalette(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Shows c on the custom cell when it differs from the palette's colour.
    void setColor(const QColor& c);
    // Checks the fixed cell of colour c (alpha included) and unchecks the others.
    void selectCurrentColor(const QColor& c);
    // Unchecks every fixed cell but except (none for null).
    void uncheckButtons(SelectColorButton* except = nullptr);

    // The fixed cells in their order, without the custom cell.
    const QList<SelectColorButton*>& cells() const { return m_cells; }
    SelectColorButton* customColorButton() const { return m_customColorButton; }

signals:
    void colorClicked();

private slots:
    void on_customColorButton_clicked();
    void on_colorButtonClicked(bool checked);

private:
    QColor m_color{Qt::black};
    QList<SelectColorButton*> m_cells;
    SelectColorButton* m_customColorButton;
};
