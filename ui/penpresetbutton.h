#pragma once

#include <QColor>
#include <QRadioButton>

// A pen preset shown as a dot on a chequerboard: the dot's colour and alpha are the preset's
// colour and opacity, its size grows with the thickness between minValue and maxValue.
class PenPresetButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit PenPresetButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double value() const { return m_value; }
    void setColor(const QColor& color);
    void setMinValue(double value);
    void setMaxValue(double value);
    void setValue(double value);

    // The dot's radius on a button of width `width`; the smallest dot while the range is empty.
    static double dotRadius(double value, double minValue, double maxValue, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_value = 0;
};
