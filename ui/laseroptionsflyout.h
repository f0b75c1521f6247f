#pragma once

#include "ui/thicknessrow.h"
#include "view/laseroptions.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

class EngineClient;
class LaserColorPalette;
class QSettings;

// The laser pointer's colour and dot size. Each change is stored in group "laser", made in
// the presenter control's laser record and sent to the engine, so the dot follows the slider.
class LaserOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // properties is the presenter control's record and outlives the flyout; settings and
    // engine may be null.
    LaserOptionsFlyout(QAction* anchor, QToolBar* toolBar, LaserProperties* properties, QSettings* settings,
        EngineClient* engine);

    void setSize(int size);
    LaserColorPalette* palette() const { return m_palette; }
    const ThicknessRow& thickness() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_laserPaletteColorChanged();
    void on_sizeSlider_valueChanged(int value);

private:
    LaserOptions m_options;
    bool m_loading = true;
    LaserColorPalette* m_palette;
    ThicknessRow m_row;
};
