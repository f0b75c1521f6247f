/*
 * Paints a radio button as a rounded chequered tile with a coloured dot. Each setter repaints only
 * when its value actually changes. dotRadius maps the thickness onto a dot between SmallestDot and
 * LargestDot of half the width.
 */
#include "ui/penpresetbutton.h"

#include "ui/uilog.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// SmallestDot and LargestDot are fractions of half the button width.
constexpr double SmallestDot = 0.1;  // of half the width
constexpr double LargestDot = 0.8;
}  // namespace

PenPresetButton::PenPresetButton(QWidget* parent)
    : QRadioButton(parent)
{
    qCDebug(lcUi) << "PenPresetButton constructed";
}

void PenPresetButton::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PenPresetButton::setMinValue(double value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    update();
}

void PenPresetButton::setMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    update();
}

void PenPresetButton::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

double PenPresetButton::dotRadius(double value, double minValue, double maxValue, int width)
{
    const double range = maxValue - minValue;
    // For width 44, range 1 to 30: value 30 gives fraction 1 and radius (0.1 + 0.7) * 22 = 17.6.
    // Value 1 gives 0.1 * 22 = 2.2. The defaults, min and max both 0, give the smallest dot.
    const double fraction = range > 0 ? (value - minValue) / range : 0;
    return (SmallestDot + (LargestDot - SmallestDot) * fraction) * width / 2;
}

void PenPresetButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A checked tile gets a 2-pixel outline; an unchecked one gets none.
    painter.setPen(isChecked() ? QPen(QColor(0x2A, 0xA5, 0xC3), 2) : QPen(Qt::NoPen));
    painter.setBrush(QBrush(QPixmap(QStringLiteral(":/themeMetro/cparts/transparent-background.svg"))));
    painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);

    const double r = dotRadius(m_value, m_minValue, m_maxValue, w);
    // Integer halves: a 44 by 44 button centres the dot at (22, 22).
    const QPointF centre(w / 2, h / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
}
