/*
 * Puts a TextStyleForm into this widget and turns each control change into one of the tab's own
 * signals. The setters act directly on the controls, so any setter that changes a button or slider
 * emits the matching signal just as a user change does. Setting a button or slider to the value it
 * already has emits nothing, because Qt sends those signals only on change. The two slider
 * handlers also refresh their value label before emitting.
 */
#include "ui/texttab.h"

#include "view/selectcolorbutton.h"

#include <QFontComboBox>
#include <QSlider>
#include <QToolButton>

TextTab::TextTab(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
{
    setObjectName(QStringLiteral("TextTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(280, 150);
    // The form must be built first: every connection below dereferences a pointer that setupUi
    // fills in.
    m_form.setupUi(this);
    connect(m_form.fontColorSelect, &SelectColorButton::colorChanged, this, &TextTab::on_fontColorSelect_colorChanged);
    connect(m_form.boldButton, &QToolButton::toggled, this, &TextTab::on_boldButton_toggled);
    connect(m_form.italicButton, &QToolButton::toggled, this, &TextTab::on_italicButton_toggled);
    connect(m_form.underlineButton, &QToolButton::toggled, this, &TextTab::on_underlineButton_toggled);
    // QOverload selects the int form of currentIndexChanged, so the connection names one signal
    // unambiguously.
    connect(m_form.fontFamilyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &TextTab::on_fontFamilyCombo_currentIndexChanged);
    connect(m_form.opacitySlider, &QSlider::valueChanged, this, &TextTab::on_opacitySlider_valueChanged);
    connect(m_form.fontSizeSlider, &QSlider::valueChanged, this, &TextTab::on_fontSizeSlider_valueChanged);
    applyThemeStyle();
    // This runs after the connections. If the standard sizes end below the initial 100, the slider
    // clamps its value and the size handler fires once, updating the label and emitting
    // fontSizeChanged before any owner has connected.
    m_form.useStandardSizes();
}

QColor TextTab::color() const { return m_form.fontColorSelect->color(); }
void TextTab::setColor(const QColor& color) { m_form.fontColorSelect->setColor(color); }
void TextTab::setSize(int n) { m_form.showSize(n); }
void TextTab::setOpacity(int n) { m_form.showOpacity(n); }
void TextTab::setFont(const QString& family) { selectComboBoxText(m_form.fontFamilyCombo, family); }
void TextTab::setBold(bool on) { m_form.boldButton->setChecked(on); }
void TextTab::setItalic(bool on) { m_form.italicButton->setChecked(on); }
void TextTab::setUnderline(bool on) { m_form.underlineButton->setChecked(on); }

void TextTab::on_fontColorSelect_colorChanged() { emit colorChanged(m_form.fontColorSelect->color()); }
void TextTab::on_boldButton_toggled(bool checked) { emit boldChanged(checked); }
void TextTab::on_italicButton_toggled(bool checked) { emit italicChanged(checked); }
void TextTab::on_underlineButton_toggled(bool checked) { emit underlineChanged(checked); }

void TextTab::on_fontFamilyCombo_currentIndexChanged(int)
{
    // The signal carries the family name shown in the combo rather than the index, so receivers
    // can store it and later pass it back to setFont.
    emit fontFamilyChanged(m_form.fontFamilyCombo->currentText());
}

void TextTab::on_opacitySlider_valueChanged(int value)
{
    // Re-setting the slider to the value it just reported emits nothing, so there is no loop; the
    // call only refreshes the label. For example, dragging to 40 shows "40%" and emits
    // opacityChanged(40).
    setOpacity(value);
    emit opacityChanged(value);
}

void TextTab::on_fontSizeSlider_valueChanged(int value)
{
    // As with opacity, this only refreshes the label, and it makes the size row visible again for
    // any non-zero value.
    setSize(value);
    emit fontSizeChanged(value);
}
