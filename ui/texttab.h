#pragma once

#include "ui/textstyleform.h"
#include "view/widgethelper.h"

#include <QColor>
#include <QWidget>

// Colour, bold, italic, underline, family, size and opacity of text. Stores nothing: it shows
// what it is given and reports changes, including those its setters cause.
class TextTab : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit TextTab(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);
    void setSize(int n);
    void setOpacity(int n);
    // Selects the family by its exact name; an unknown family changes nothing.
    void setFont(const QString& family);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);

    const TextStyleForm& form() const { return m_form; }

signals:
    void fontFamilyChanged(QString value);
    void fontSizeChanged(int value);
    void opacityChanged(int value);
    void colorChanged(const QColor& value);
    void boldChanged(bool checked);
    void italicChanged(bool checked);
    void underlineChanged(bool checked);

private slots:
    void on_fontColorSelect_colorChanged();
    void on_boldButton_toggled(bool checked);
    void on_italicButton_toggled(bool checked);
    void on_underlineButton_toggled(bool checked);
    void on_fontFamilyCombo_currentIndexChanged(int index);
    void on_opacitySlider_valueChanged(int value);
    void on_fontSizeSlider_valueChanged(int value);

private:
    TextStyleForm m_form;
};
