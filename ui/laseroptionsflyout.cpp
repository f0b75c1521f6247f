/*
 * Shows a colour palette above a size slider for the laser pointer and passes each change to
 * LaserOptions, which stores it, updates the laser record and sends it to the engine. Unlike the
 * other option flyouts, every slider step is forwarded with no wait for release, and showing the
 * flyout reloads the record without raising m_loading. m_loading only covers construction.
 */
#include "ui/laseroptionsflyout.h"

#include "ui/lasercolorpalette.h"
#include "ui/uilog.h"

#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

LaserOptionsFlyout::LaserOptionsFlyout(QAction* anchor, QToolBar* toolBar, LaserProperties* properties,
    QSettings* settings, EngineClient* engine)
    : ToolBarFlyout(anchor, toolBar)
    , WidgetHelper(this)
    , m_options(properties, settings, engine)
{
    setObjectName(QStringLiteral("LaserOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(175, 134);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(Margin + 8, Margin, Margin + 8, Margin + 8);
    m_palette = new LaserColorPalette(this);
    m_palette->setObjectName(QStringLiteral("laserColorPalette"));
    outer->addWidget(m_palette);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    // The slider's upper end is the size limit LaserOptions defines, so the slider and the stored
    // value agree on the range.
    m_row = ThicknessRow::create(this, inner, LaserOptions::SizeMaximum);
    outer->addLayout(inner);
    applyThemeStyle();
    connect(m_palette, &LaserColorPalette::colorClicked, this, &LaserOptionsFlyout::on_laserPaletteColorChanged);
    connect(m_row.slider, &QSlider::valueChanged, this, &LaserOptionsFlyout::on_sizeSlider_valueChanged);
    m_loading = false;
}

void LaserOptionsFlyout::setSize(int size)
{
    m_row.show(size);
}

void LaserOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    // With no laser record there is nothing to show, so the flyout keeps its current controls.
    const LaserProperties* record = m_options.record();
    if (event->spontaneous() || !record)
        return;
    // The record is refreshed from LaserOptions before its size and colour are put into the
    // controls.
    m_options.load();
    // A size other than the slider's runs the slider's handler, which stores and sends it.
    setSize(record->size);
    m_palette->selectCurrentColor(record->color);
}

void LaserOptionsFlyout::on_laserPaletteColorChanged()
{
    if (m_loading)
        return;
    qCDebug(lcUi) << "WWWWWWW" << m_palette->color();
    m_options.setColor(m_palette->color());
}

void LaserOptionsFlyout::on_sizeSlider_valueChanged(int value)
{
    // Slider moves during construction are not forwarded.
    if (m_loading)
        return;
    setSize(value);
    m_options.setSize(value);
}
