#pragma once

#include <QLabel>

// The running recording time, "hh:mm:ss" or its blinking "--:--:--". It asks for the room of the
// widest time its font can show, so that the bar holding it, and the window holding the bar,
// keep their width while the time runs and blinks.
class RecordTimeLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize widestTimeSize() const;
};
