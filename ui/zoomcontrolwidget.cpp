/*
 * Maps slider position p to the zoom exp(k·p), where k = ln(minimum)/−steps, so position −steps is
 * the minimum and position 0 is zoom 1. Slider moves, button clicks and setValue all store the
 * factor, refresh the slider and tooltip through displayValue, and emit valueChanged. setupZoom
 * must run first; until then k is not finite and positionOf places every value at 0.
 */
#include "ui/zoomcontrolwidget.h"

#include "ui_zoomcontrolwidget.h"

#include <QtGlobal>

#include <cfloat>
#include <cmath>

ZoomControlWidget::ZoomControlWidget(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , ui(new Ui::ZoomControlWidget)
{
    ui->setupUi(this);
    applyThemeStyle();
}

ZoomControlWidget::~ZoomControlWidget()
{
    delete ui;
}

void ZoomControlWidget::setupZoom(double minimum, double maximum, double steps)
{
    // The flag mutes on_zoomSlider_valueChanged, because setMinimum, setMaximum and setValue can
    // each move the slider while the range changes.
    m_settingUp = true;
    m_minimumZoom = minimum;
    m_maximumZoom = maximum;
    m_steps = steps;
    ui->zoomSlider->setMinimum(static_cast<int>(-steps));
    // With minimum 0.1 and 10 steps, k ≈ 0.2303, so a maximum of 10 gives ln 10 / k = 10; the cast
    // truncates any fraction.
    ui->zoomSlider->setMaximum(static_cast<int>(std::log(maximum) / scaleFactor()));
    ui->zoomSlider->setValue(0);
    m_settingUp = false;
}

double ZoomControlWidget::scaleFactor() const
{
    return std::log(m_minimumZoom) / -m_steps;
}

int ZoomControlWidget::positionOf(double zoom) const
{
    const double k = scaleFactor();
    if (!std::isfinite(k) || k <= 0)
        return 0;  // not set up: everything sits at zoom 1
    // Out-of-range values sit at the slider's ends; the clamp also keeps the rounding defined.
    const double clamped = qBound(m_minimumZoom, zoom, qMax(m_minimumZoom, m_maximumZoom));
    // With k ≈ 0.2303, zoom 2 gives ln 2 / k ≈ 3.01, which rounds to position 3.
    return qRound(std::log(clamped) / k);
}

void ZoomControlWidget::displayValue()
{
    // If the position changes, the slider calls on_zoomSlider_valueChanged, which replaces m_value
    // with the exact factor of that step.
    ui->zoomSlider->setValue(positionOf(m_value));
    ui->zoomSlider->setToolTip(tr("Zoom: <b>%1</b>").arg(m_value, 0, 'f', 1));
}

void ZoomControlWidget::setValue(double value, const QPointF& anchorPoint)
{
    // An unreadable stored zoom arrives as 0 or NaN; it means "no zoom".
    if (!(value > 0) || !std::isfinite(value))
        value = 1.0;
    if (value == m_value)
        return;
    m_value = value;
    displayValue();  // snaps the value when the slider moves
    m_anchorPoint = anchorPoint;
    emit valueChanged();
}

void ZoomControlWidget::zoom(double steps, const QPointF& anchor)
{
    // The negated comparison also turns away NaN.
    if (!(std::fabs(steps) > DBL_EPSILON))
        return;
    const QSlider* slider = ui->zoomSlider;
    const double range = double(slider->maximum()) - slider->minimum() + 1;
    // Clamping to ±range keeps the product within int before rounding; with a page step of 10,
    // steps 0.04 gives 0.4, which rounds to 0 and becomes 1 below.
    int delta = qRound(qBound(-range, slider->pageStep() * steps, range));
    if (delta == 0)
        delta = steps > 0 ? 1 : -1;
    m_anchorPoint = anchor;
    // QSlider clamps the value to its range, and any change reaches on_zoomSlider_valueChanged,
    // which reports it with the anchor stored just above.
    ui->zoomSlider->setValue(slider->value() + delta);
}

void ZoomControlWidget::on_zoomSlider_valueChanged(int value)
{
    if (m_settingUp)
        return;
    // The inverse of positionOf, so the factor is always exactly that of a slider step.
    const double zoom = std::exp(scaleFactor() * value);
    if (zoom == m_value)
        return;
    m_value = zoom;
    displayValue();
    emit valueChanged();
}

void ZoomControlWidget::on_zoomOutButtonClicked()
{
    // Button zooms have no anchor, shown by a null point.
    m_anchorPoint = QPointF();
    zoom(-1, QPointF());
}

void ZoomControlWidget::on_zoomInButtonClicked()
{
    m_anchorPoint = QPointF();
    zoom(1, QPointF());
}
