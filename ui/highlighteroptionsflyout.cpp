/*
 * Shows a colour palette above a thickness slider for the highlighter and keeps both in step with
 * group "hilighter" in the settings. showEvent loads the colour and size each time Qt shows the
 * flyout, with m_loading raised so the handlers do not write the loaded values back. The palette's
 * colorClicked and the slider's signals write the user's choices. The size is written at once for
 * keys and the wheel, and at release for a mouse drag. Construction also writes the fixed opacity.
 */
#include "ui/highlighteroptionsflyout.h"

#include "core/settingskeys.h"
#include "ui/highlightercolorpalette.h"

#include <QScopedValueRollback>
#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The opacity stored in "hilighter"/"opacity" on every construction, overwriting any earlier
// value.
constexpr int HighlighterOpacity = 65;
}

HighlighterOptionsFlyout::HighlighterOptionsFlyout(QAction* anchor, QToolBar* toolBar, QSettings* settings)
    : ToolBarFlyout(anchor, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("HighlighterOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(176, 135);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(Margin + 8, Margin, Margin + 8, Margin + 8);
    m_palette = new HighlighterColorPalette(this);
    m_palette->setObjectName(QStringLiteral("highlighterColorPalette"));
    outer->addWidget(m_palette);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    // The row goes into an inner layout, which is then added below the palette.
    m_row = ThicknessRow::create(this, inner, 30);
    outer->addLayout(inner);
    applyThemeStyle();
    connect(m_palette, &HighlighterColorPalette::colorClicked, this,
        &HighlighterOptionsFlyout::on_highlighterPaletteColorChanged);
    connect(m_row.slider, &QSlider::valueChanged, this, &HighlighterOptionsFlyout::on_sizeSlider_valueChanged);
    connect(m_row.slider, &QSlider::sliderReleased, this, &HighlighterOptionsFlyout::on_sizeSlider_sliderReleased);
    // Written only when settings exist; nothing in this flyout reads it back.
    if (m_settings)
        m_settings->setValue(SGroup::Hilighter + QLatin1Char('/') + SKey::Opacity, HighlighterOpacity);
    // Until here the handlers ignore signals, so building the palette and slider stores nothing.
    m_loading = false;
}

void HighlighterOptionsFlyout::setSize(int size)
{
    m_row.show(size);
}

void HighlighterOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    // Only Qt's own show reloads; spontaneous window-system shows and null settings skip it.
    if (event->spontaneous() || !m_settings)
        return;
    QScopedValueRollback<bool> loading(m_loading, true);
    // A missing colour key gives an invalid QColor, which is handed to the palette as it is.
    m_palette->selectCurrentColor(m_settings->value(SGroup::Hilighter + QLatin1Char('/') + SKey::Color).value<QColor>());
    setSize(m_settings->value(SGroup::Hilighter + QLatin1Char('/') + SKey::Size).toInt());
}

void HighlighterOptionsFlyout::on_highlighterPaletteColorChanged()
{
    // A colour picked while loading, or with no settings, is not stored.
    if (m_loading || !m_settings)
        return;
    m_settings->setValue(SGroup::Hilighter + QLatin1Char('/') + SKey::Color, m_palette->color());
}

void HighlighterOptionsFlyout::on_sizeSlider_valueChanged(int value)
{
    if (m_loading)
        return;
    setSize(value);
    // A mouse drag is stored once, at its release; keys, page steps and the wheel at once.
    if (!m_row.slider->isSliderDown())
        writeSize(value);
}

void HighlighterOptionsFlyout::on_sizeSlider_sliderReleased()
{
    writeSize(m_row.slider->value());
}

// The key is "hilighter"/"size", spelled as the settings keys give it.
void HighlighterOptionsFlyout::writeSize(int value)
{
    if (m_settings)
        m_settings->setValue(SGroup::Hilighter + QLatin1Char('/') + SKey::Size, value);
}
