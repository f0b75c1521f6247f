#pragma once

#include "ui/textstyleform.h"
#include "view/toolbarflyout.h"
#include "view/widgethelper.h"

class QSettings;

// The default style of new text items, kept in group "text": each control writes its key as
// soon as it changes, and every show by the program reloads the group (a stored value a control
// cannot hold is written back as the value it shows).
class TextOptionsFlyout : public ToolBarFlyout, public WidgetHelper
{
    Q_OBJECT

public:
    // settings may be null: then nothing is read or written.
    TextOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings);

    void setSize(int n);
    void setOpacity(int n);
    void setColor(const QColor& color);
    void setFont(const QString& family);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);

    const TextStyleForm& form() const { return m_form; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_fontColorSelect_colorChanged();
    void on_boldButton_toggled(bool checked);
    void on_italicButton_toggled(bool checked);
    void on_underlineButton_toggled(bool checked);
    void on_fontFamilyCombo_currentIndexChanged(int index);
    void on_opacitySlider_valueChanged(int value);
    void on_fontSizeSlider_valueChanged(int value);

private:
    void write(const QString& key, const QVariant& value);
    QVariant read(const QString& key) const;

    QSettings* m_settings;
    bool m_loading = true;
    TextStyleForm m_form;
};
