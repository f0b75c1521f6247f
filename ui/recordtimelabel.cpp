#include "ui/recordtimelabel.h"

#include <QFontMetrics>

#include <algorithm>

QSize RecordTimeLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(widestTimeSize());
}

QSize RecordTimeLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().expandedTo(widestTimeSize());
}

QSize RecordTimeLabel::widestTimeSize() const
{
    const QFontMetrics metrics = fontMetrics();
    // Digits are as wide as each other in most fonts, but not in all.
    QChar widest = QLatin1Char('-');
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    const QString time = QString(2, widest) + QLatin1Char(':') + QString(2, widest) + QLatin1Char(':') + QString(2, widest);
    const QMargins margins = contentsMargins();
    // Measured as the label measures its text, which may round up past the advance.
    const QSize text = metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::TextSingleLine, time).size();
    return text + QSize(margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin());
}
