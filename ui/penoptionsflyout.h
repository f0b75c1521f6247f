#pragma once

#include "ui/penstylegrid.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

#include <QColor>
#include <QMap>

class ColorPalette;
class PenPresetButton;
class QButtonGroup;
class QPushButton;
class QSettings;
class QSlider;

// The pen tool's flyout: four presets, exactly one chosen, and an editor (palette, opacity,
// thickness) that changes the chosen preset in place. Group "pen" holds the current pen that
// the engine reads when the next stroke starts; "penPreset1" to "penPreset4" hold the presets.
class PenOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // settings may be null: then nothing is read or written.
    PenOptionsFlyout(QAction* anchor, QToolBar* toolBar, QSettings* settings);
    ~PenOptionsFlyout() override;

    void setOpacity(int value);
    void setSize(int size);

    PenPresetButton* presetButton(int id) const { return m_presetButtons.value(id); }
    ColorPalette* colorPalette() const { return m_palette; }
    QSlider* sizeSlider() const { return m_grid.sizeSlider; }
    QSlider* opacitySlider() const { return m_grid.opacitySlider; }
    QPushButton* presetOptionsButton() const { return m_optionsButton; }
    QWidget* presetOptionsWidget() const { return m_optionsWidget; }
    int currentId() const { return m_currentId; }

signals:
    void sizeChanged(int value);
    void opacityChanged(int value);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_penColorChanged(QColor value);
    void on_penSizeChanged(int value);
    void on_penOpacityChanged(int value);
    void on_colorPaletteClicked();
    void on_sizeSlider_valueChanged(int value);
    void on_opacitySlider_valueChanged(int value);
    void on_presetOptionsButtonToggled(bool checked);
    void on_idToggled(int id, bool checked);
    void on_opacitySlider_sliderReleased();
    void on_sizeSlider_sliderReleased();

private:
    void buildForm();
    // The preset the editor changes: the current one, or preset 1 while the stored id is
    // none of the four (the stored id is left as it is).
    int editedId() const;
    QString editedGroup() const;
    void write(const QString& group, const QString& key, const QVariant& value);
    QVariant read(const QString& group, const QString& key) const;

    QSettings* m_settings;
    bool m_loading = true;
    QButtonGroup* m_presetGroup;
    QMap<int, PenPresetButton*> m_presetButtons;
    QMap<int, QString> m_presetGroups;
    int m_currentId = 1;

    ColorPalette* m_palette = nullptr;
    PenStyleGrid m_grid;
    QPushButton* m_optionsButton = nullptr;
    QWidget* m_optionsWidget = nullptr;
};
