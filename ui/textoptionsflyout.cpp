#include "ui/textoptionsflyout.h"

#include "core/settingskeys.h"
#include "view/selectcolorbutton.h"

#include <QFontComboBox>
#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>

TextOptionsFlyout::TextOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings)
    : ToolBarFlyout(action, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TextOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(282, 150);
    m_form.setupUi(this, Margin);
    connect(m_form.fontColorSelect, &SelectColorButton::colorChanged, this, &TextOptionsFlyout::on_fontColorSelect_colorChanged);
    connect(m_form.boldButton, &QToolButton::toggled, this, &TextOptionsFlyout::on_boldButton_toggled);
    connect(m_form.italicButton, &QToolButton::toggled, this, &TextOptionsFlyout::on_italicButton_toggled);
    connect(m_form.underlineButton, &QToolButton::toggled, this, &TextOptionsFlyout::on_underlineButton_toggled);
    connect(m_form.fontFamilyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &TextOptionsFlyout::on_fontFamilyCombo_currentIndexChanged);
    connect(m_form.opacitySlider, &QSlider::valueChanged, this, &TextOptionsFlyout::on_opacitySlider_valueChanged);
    connect(m_form.fontSizeSlider, &QSlider::valueChanged, this, &TextOptionsFlyout::on_fontSizeSlider_valueChanged);
    applyThemeStyle();
    m_form.useStandardSizes();
    m_loading = false;
}

void TextOptionsFlyout::setSize(int n) { m_form.showSize(n); }
void TextOptionsFlyout::setOpacity(int n) { m_form.showOpacity(n); }
void TextOptionsFlyout::setColor(const QColor& color) { m_form.fontColorSelect->setColor(color); }
void TextOptionsFlyout::setFont(const QString& family) { selectComboBoxText(m_form.fontFamilyCombo, family); }
void TextOptionsFlyout::setBold(bool on) { m_form.boldButton->setChecked(on); }
void TextOptionsFlyout::setItalic(bool on) { m_form.italicButton->setChecked(on); }
void TextOptionsFlyout::setUnderline(bool on) { m_form.underlineButton->setChecked(on); }

void TextOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    if (event->spontaneous() || !m_settings)
        return;
    setColor(read(SKey::Color).value<QColor>());
    setSize(read(SKey::Size).toInt());
    setFont(read(SKey::FontFamily).toString());
    setBold(read(SKey::Bold).toBool());
    setItalic(read(SKey::Italic).toBool());
    setUnderline(read(SKey::Underline).toBool());
    setOpacity(read(SKey::Opacity).toInt());
}

void TextOptionsFlyout::on_fontColorSelect_colorChanged() { write(SKey::Color, m_form.fontColorSelect->color()); }
void TextOptionsFlyout::on_boldButton_toggled(bool checked) { write(SKey::Bold, checked); }
void TextOptionsFlyout::on_italicButton_toggled(bool checked) { write(SKey::Italic, checked); }
void TextOptionsFlyout::on_underlineButton_toggled(bool checked) { write(SKey::Underline, checked); }

void TextOptionsFlyout::on_fontFamilyCombo_currentIndexChanged(int)
{
    write(SKey::FontFamily, m_form.fontFamilyCombo->currentText());
}

void TextOptionsFlyout::on_opacitySlider_valueChanged(int value)
{
    setOpacity(value);
    write(SKey::Opacity, value);
}

void TextOptionsFlyout::on_fontSizeSlider_valueChanged(int value)
{
    setSize(value);
    write(SKey::Size, value);
}

void TextOptionsFlyout::write(const QString& key, const QVariant& value)
{
    if (m_loading || !m_settings)
        return;
    m_settings->beginGroup(SGroup::Text);
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

QVariant TextOptionsFlyout::read(const QString& key) const
{
    return m_settings->value(SGroup::Text + QLatin1Char('/') + key);
}
