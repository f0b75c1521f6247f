#pragma once

#include "ui/thicknessrow.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

class HighlighterColorPalette;
class QSettings;

// The highlighter's colour and thickness, stored in group "hilighter" for the next stroke.
// Every construction sets the highlighter's opacity to 65 %; there is no opacity control.
class HighlighterOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // settings may be null: then nothing is read or written.
    HighlighterOptionsFlyout(QAction* anchor, QToolBar* toolBar, QSettings* settings);

    void setSize(int size);

    HighlighterColorPalette* palette() const { return m_palette; }
    const ThicknessRow& thickness() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_highlighterPaletteColorChanged();
    void on_sizeSlider_valueChanged(int value);
    void on_sizeSlider_sliderReleased();

private:
    void writeSize(int value);

    QSettings* m_settings;
    bool m_loading = true;
    HighlighterColorPalette* m_palette;
    ThicknessRow m_row;
};
