/*
 * Shows a colour palette above a shared PenStyleGrid. Palette clicks and slider moves are passed
 * on as signals. The setters only change what is shown. Because setSize and setOpacity move the
 * slider, its valueChanged reports the new value as well.
 */
#include "ui/pentab.h"

#include "ui/colorpalette.h"

#include <QGridLayout>
#include <QSlider>
#include <QVBoxLayout>

PenTab::PenTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PenTab"));
    setWindowTitle(QStringLiteral("Form"));
    resize(198, 164);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(12);
    outer->setContentsMargins(6, 8, 4, 8);
    m_palette = new ColorPalette(this);
    m_palette->setObjectName(QStringLiteral("colorPalette"));
    outer->addWidget(m_palette);
    m_grid = PenStyleGrid::create(this);
    m_grid.layout->setHorizontalSpacing(8);
    outer->addLayout(m_grid.layout);
    connect(m_palette, &ColorPalette::colorClicked, this, &PenTab::on_colorPaletteClicked);
    // The sliders are connected after create(), so their starting values of 2 and 100 are not
    // reported.
    connect(m_grid.sizeSlider, &QSlider::valueChanged, this, &PenTab::on_sizeSlider_valueChanged);
    connect(m_grid.opacitySlider, &QSlider::valueChanged, this, &PenTab::on_opacitySlider_valueChanged);
}

QColor PenTab::color() const
{
    return m_palette->color();
}

void PenTab::setColor(const QColor& color)
{
    m_palette->selectCurrentColor(color);
}

void PenTab::setSize(int n)
{
    m_grid.showSize(n);
}

void PenTab::setOpacity(int n)
{
    m_grid.showOpacity(n);
}

void PenTab::on_colorPaletteClicked()
{
    emit colorChanged(m_palette->color());
}

void PenTab::on_sizeSlider_valueChanged(int value)
{
    // Calling setSize again keeps the label in step. Its setValue does not re-emit, because the
    // slider already holds that value.
    setSize(value);
    emit sizeChanged(value);
}

void PenTab::on_opacitySlider_valueChanged(int value)
{
    setOpacity(value);
    emit opacityChanged(value);
}
