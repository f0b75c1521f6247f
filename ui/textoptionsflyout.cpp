/*
 * Wraps a TextTab in a toolbar flyout and ties its controls to the "text" settings group. Every
 * change the tab reports is written under its key, and each show caused by the program reads all
 * seven keys back into the tab. Because the tab also reports changes its own setters cause,
 * loading on show writes back the values the controls actually end up holding. m_loading blocks
 * writes only until construction ends, and a null settings pointer turns off both loading and
 * writing.
 */
#include "ui/textoptionsflyout.h"

#include "core/settingskeys.h"
#include "ui/texttab.h"

#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>

TextOptionsFlyout::TextOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings)
    : ToolBarFlyout(action, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
    , m_tab(new TextTab(this))
{
    setObjectName(QStringLiteral("TextOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(282, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->addWidget(m_tab);
    // These connections are made while m_loading is still true. So anything the tab emits before
    // construction ends, including during applyThemeStyle, is never written; clearing the flag
    // last opens the writes.
    connect(m_tab, &TextTab::colorChanged, this, [this](const QColor& color) { write(SKey::Color, color); });
    connect(m_tab, &TextTab::boldChanged, this, [this](bool on) { write(SKey::Bold, on); });
    connect(m_tab, &TextTab::italicChanged, this, [this](bool on) { write(SKey::Italic, on); });
    connect(m_tab, &TextTab::underlineChanged, this, [this](bool on) { write(SKey::Underline, on); });
    connect(m_tab, &TextTab::fontFamilyChanged, this, [this](const QString& family) { write(SKey::FontFamily, family); });
    connect(m_tab, &TextTab::opacityChanged, this, [this](int value) { write(SKey::Opacity, value); });
    connect(m_tab, &TextTab::fontSizeChanged, this, [this](int value) { write(SKey::Size, value); });
    applyThemeStyle();
    m_loading = false;
}

void TextOptionsFlyout::setSize(int n) { m_tab->setSize(n); }
void TextOptionsFlyout::setOpacity(int n) { m_tab->setOpacity(n); }
void TextOptionsFlyout::setColor(const QColor& color) { m_tab->setColor(color); }
void TextOptionsFlyout::setFont(const QString& family) { m_tab->setFont(family); }
void TextOptionsFlyout::setBold(bool on) { m_tab->setBold(on); }
void TextOptionsFlyout::setItalic(bool on) { m_tab->setItalic(on); }
void TextOptionsFlyout::setUnderline(bool on) { m_tab->setUnderline(on); }

const TextStyleForm& TextOptionsFlyout::form() const
{
    return m_tab->form();
}

void TextOptionsFlyout::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, for example a restore from minimised. They
    // skip the reload, so only a show by the program refreshes the controls from storage.
    ToolBarFlyout::showEvent(event);
    if (event->spontaneous() || !m_settings)
        return;
    // Each setter can make the tab emit, and the lambdas above then write the value back. If the
    // stored size is beyond the slider's range, the slider clamps it and the clamped value
    // replaces the stored one. A setter that finds its value already shown emits nothing and
    // writes nothing.
    setColor(read(SKey::Color).value<QColor>());
    setSize(read(SKey::Size).toInt());
    setFont(read(SKey::FontFamily).toString());
    setBold(read(SKey::Bold).toBool());
    setItalic(read(SKey::Italic).toBool());
    setUnderline(read(SKey::Underline).toBool());
    setOpacity(read(SKey::Opacity).toInt());
}

void TextOptionsFlyout::write(const QString& key, const QVariant& value)
{
    // Only construction sets m_loading, so after that every reported change is stored at once.
    if (m_loading || !m_settings)
        return;
    // The group is opened and closed around the single key, so it always lands under the text
    // group, whatever group the shared settings object had open before.
    m_settings->beginGroup(SGroup::Text);
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

QVariant TextOptionsFlyout::read(const QString& key) const
{
    return readSetting(m_settings, SGroup::Text, key);
}
