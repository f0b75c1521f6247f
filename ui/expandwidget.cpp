#include "ui/expandwidget.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ExpandWidget::ExpandWidget(QWidget* parent)
    : QFrame(parent)
    , _label(new QLabel(this))
    , _button(new QToolButton(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExpandWidget"));
    resize(26, 50);
    setMinimumSize(0, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 6, 2);
    _label->setObjectName(QStringLiteral("label"));
    _label->setMinimumSize(19, 19);
    _label->setAlignment(Qt::AlignCenter);
    _label->setText(QStringLiteral("X"));
    _button->setObjectName(QStringLiteral("expButton"));
    _button->setIconSize(QSize(13, 13));
    layout->addWidget(_label);
    layout->addWidget(_button);
    connect(_button, &QToolButton::clicked, this, &ExpandWidget::expandClicked);
}

void ExpandWidget::setTitle(const QString& title)
{
    _label->setText(title.left(1));
}

QToolButton* ExpandWidget::expandButton() const
{
    return _button;
}

void ExpandWidget::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    emit expandClicked();
}
