#include "ui/pentab.h"

#include "ui/colorpalette.h"

#include <QGridLayout>
#include <QLabel>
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
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    auto* opacityCaption = new QLabel(tr("Opacity"), this);
    opacityCaption->setObjectName(QStringLiteral("labelOpacity"));
    m_opacitySlider = new QSlider(Qt::Horizontal, this);
    m_opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    m_opacitySlider->setRange(10, 100);
    m_opacitySlider->setValue(100);
    m_opacityLabel = new QLabel(QStringLiteral("100%"), this);
    m_opacityLabel->setObjectName(QStringLiteral("opacityLabel"));
    m_opacityLabel->setMinimumWidth(30);
    m_sizeCaption = new QLabel(tr("Thickness"), this);
    m_sizeCaption->setObjectName(QStringLiteral("labelPenSize"));
    m_sizeSlider = new QSlider(Qt::Horizontal, this);
    m_sizeSlider->setObjectName(QStringLiteral("sizeSlider"));
    m_sizeSlider->setRange(1, 30);
    m_sizeSlider->setPageStep(3);
    m_sizeSlider->setValue(2);
    m_sizeLabel = new QLabel(QStringLiteral("2 pt"), this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_sizeLabel->setMinimumWidth(30);
    grid->addWidget(opacityCaption, 0, 0);
    grid->addWidget(m_opacitySlider, 0, 1);
    grid->addWidget(m_opacityLabel, 0, 2);
    grid->addWidget(m_sizeCaption, 1, 0);
    grid->addWidget(m_sizeSlider, 1, 1);
    grid->addWidget(m_sizeLabel, 1, 2);
    outer->addLayout(grid);
    connect(m_palette, &ColorPalette::colorClicked, this, &PenTab::on_colorPaletteClicked);
    connect(m_sizeSlider, &QSlider::valueChanged, this, &PenTab::on_sizeSlider_valueChanged);
    connect(m_opacitySlider, &QSlider::valueChanged, this, &PenTab::on_opacitySlider_valueChanged);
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
    m_sizeLabel->setText(tr("%1 pt").arg(n));
    m_sizeSlider->setValue(n);
    const bool shown = n != 0;
    m_sizeCaption->setVisible(shown);
    m_sizeSlider->setVisible(shown);
    m_sizeLabel->setVisible(shown);
}

void PenTab::setOpacity(int n)
{
    m_opacityLabel->setText(tr("%1%").arg(n));
    m_opacitySlider->setValue(n);
}

void PenTab::on_colorPaletteClicked()
{
    emit colorChanged(m_palette->color());
}

void PenTab::on_sizeSlider_valueChanged(int value)
{
    setSize(value);
    emit sizeChanged(value);
}

void PenTab::on_opacitySlider_valueChanged(int value)
{
    setOpacity(value);
    emit opacityChanged(value);
}
