#include "ui/laseroptionsflyout.h"

#include "core/engineclient.h"
#include "core/settingskeys.h"
#include "ui/lasercolorpalette.h"
#include "ui/uilog.h"

#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

LaserOptionsFlyout::LaserOptionsFlyout(QAction* anchor, QToolBar* toolBar, LaserProperties* properties,
    QSettings* settings, EngineClient* engine)
    : ToolBarFlyout(anchor, toolBar)
    , WidgetHelper(this)
    , m_properties(properties)
    , m_settings(settings)
    , m_engine(engine)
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
    m_row = ThicknessRow::create(this, inner, 40);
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
    if (event->spontaneous() || !m_settings)
        return;
    m_properties->size = m_settings->value(SGroup::Laser + QLatin1Char('/') + SKey::Size).toInt();
    m_properties->color = m_settings->value(SGroup::Laser + QLatin1Char('/') + SKey::Color).value<QColor>();
    // A size other than the slider's runs the slider's handler, which stores and sends it.
    setSize(m_properties->size);
    m_palette->selectCurrentColor(m_properties->color);
}

void LaserOptionsFlyout::on_laserPaletteColorChanged()
{
    if (m_loading)
        return;
    qCDebug(lcUi) << "WWWWWWW" << m_palette->color();
    m_properties->color = m_palette->color();
    if (m_settings)
        m_settings->setValue(SGroup::Laser + QLatin1Char('/') + SKey::Color, m_properties->color);
    send();
}

void LaserOptionsFlyout::on_sizeSlider_valueChanged(int value)
{
    if (m_loading)
        return;
    setSize(value);
    m_properties->size = value;
    if (m_settings)
        m_settings->setValue(SGroup::Laser + QLatin1Char('/') + SKey::Size, value);
    send();
}

void LaserOptionsFlyout::send()
{
    if (m_engine)
        emit m_engine->setLaserProperties(*m_properties);
}
