/*
 * Shows one thickness slider for the path eraser and keeps it in step with the "eraser"/"size"
 * setting. showEvent reloads the stored value each time Qt shows the flyout. While it does,
 * m_loading is raised so that the slider handler does not write the loaded value back. m_loading
 * is also true for the whole of construction. Changes the user makes are echoed to the row and
 * written at once, or at release for a mouse drag.
 */
#include "ui/eraseroptionsflyout.h"

#include "core/settingskeys.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QSettings>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

EraserOptionsFlyout::EraserOptionsFlyout(QAction* anchor, QAction* visibility, QToolBar* toolBar, QSettings* settings)
    : ToolBarFlyout(anchor, visibility, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("EraserOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(194, 60);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(1);
    outer->setContentsMargins(Margin + 8, Margin + 8, Margin + 8, Margin + 8);
    m_row = ThicknessRow::create(this, outer, 30);
    m_row.slider->setMinimumWidth(120);
    m_row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setStyleSheet(QStringLiteral("EraserOptionsFlyout { background: #ffffff; }"));
    adjustSize();
    connect(m_row.slider, &QSlider::valueChanged, this, &EraserOptionsFlyout::on_sizeSlider_valueChanged);
    connect(m_row.slider, &QSlider::sliderReleased, this, &EraserOptionsFlyout::on_sizeSlider_sliderReleased);
    m_loading = false;
}

void EraserOptionsFlyout::setSize(int size)
{
    m_row.show(size);
}

void EraserOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    // Window-system show events (spontaneous) do not reload; only a show Qt itself makes does.
    // Without settings there is nothing to load.
    if (event->spontaneous() || !m_settings)
        return;
    // The rollback restores the previous m_loading when the scope ends, even if a nested show
    // raised it already.
    QScopedValueRollback<bool> loading(m_loading, true);
    // A missing key yields an invalid QVariant, whose toInt() is 0.
    setSize(m_settings->value(SGroup::Eraser + QLatin1Char('/') + SKey::Size).toInt());
}

void EraserOptionsFlyout::on_sizeSlider_valueChanged(int value)
{
    if (m_loading)
        return;
    setSize(value);
    // A mouse drag is stored once, at its release; keys, page steps and the wheel at once.
    if (!m_row.slider->isSliderDown())
        writeSize(value);
}

void EraserOptionsFlyout::on_sizeSlider_sliderReleased()
{
    writeSize(m_row.slider->value());
}

// With null settings the size is shown but never stored.
void EraserOptionsFlyout::writeSize(int value)
{
    if (m_settings)
        m_settings->setValue(SGroup::Eraser + QLatin1Char('/') + SKey::Size, value);
}
