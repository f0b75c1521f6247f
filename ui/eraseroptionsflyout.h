#pragma once

#include "ui/thicknessrow.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

class QSettings;

// The path eraser's thickness, stored in "eraser"/"size" for the next erase stroke.
class EraserOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // settings may be null: then nothing is read or written.
    EraserOptionsFlyout(QAction* anchor, QAction* visibility, QToolBar* toolBar, QSettings* settings);

    void setSize(int size);
    const ThicknessRow& thickness() const { return m_row; }

signals:
    void sizeChanged(int value);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_sizeSlider_valueChanged(int value);
    void on_sizeSlider_sliderReleased();

private:
    void writeSize(int value);

    QSettings* m_settings;
    bool m_loading = true;
    ThicknessRow m_row;
};
