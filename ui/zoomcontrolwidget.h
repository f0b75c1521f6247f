#pragma once

#include "view/widgethelper.h"

#include <QPointF>
#include <QWidget>

namespace Ui {
class ZoomControlWidget;
}

// The zoom slider of the main toolbar. It holds the view's zoom factor and shows it on a
// logarithmic scale, so that every slider step multiplies the zoom by the same factor;
// position 0 is zoom 1. Every change of the factor is reported with valueChanged().
class ZoomControlWidget : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit ZoomControlWidget(QWidget* parent = nullptr);
    ~ZoomControlWidget() override;

    // The slider runs from minimum (steps steps below zoom 1) up to maximum.
    void setupZoom(double minimum, double maximum, double steps);
    // Moves the slider by steps page steps, at least one slider step.
    void zoom(double steps, const QPointF& anchor);

    double value() const { return m_value; }
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF& anchor) { m_anchorPoint = anchor; }

public slots:
    // Snaps value to the nearest slider step unless that step is the current one.
    void setValue(double value, const QPointF& anchorPoint = QPointF());

signals:
    void valueChanged();

private slots:
    void on_zoomSlider_valueChanged(int value);
    void on_zoomOutButtonClicked();
    void on_zoomInButtonClicked();

private:
    void displayValue();
    double scaleFactor() const;  // ln(zoom) per slider step
    int positionOf(double zoom) const;

    Ui::ZoomControlWidget* ui;
    double m_minimumZoom = 0;
    double m_maximumZoom = 0;
    double m_steps = 0;
    double m_value = 1.0;
    QPointF m_anchorPoint;
    bool m_settingUp = false;
};
