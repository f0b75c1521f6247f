#pragma once

#include "ui/penstylegrid.h"

#include <QColor>
#include <QWidget>

class ColorPalette;

// Colour, opacity and thickness of a line or shape. Stores nothing: it shows what it is given
// and reports the user's changes; setSize and setOpacity report too when the slider moves.
class PenTab : public QWidget
{
    Q_OBJECT

public:
    explicit PenTab(QWidget* parent = nullptr);

    QColor color() const;
    // Marks the palette cell of that colour; reports nothing.
    void setColor(const QColor& color);
    void setSize(int n);
    void setOpacity(int n);

    ColorPalette* palette() const { return m_palette; }
    QSlider* sizeSlider() const { return m_grid.sizeSlider; }
    QSlider* opacitySlider() const { return m_grid.opacitySlider; }

signals:
    void colorChanged(const QColor& value);
    void sizeChanged(int value);
    void opacityChanged(int value);

private slots:
    void on_colorPaletteClicked();
    void on_sizeSlider_valueChanged(int value);
    void on_opacitySlider_valueChanged(int value);

private:
    ColorPalette* m_palette;
    PenStyleGrid m_grid;
};
