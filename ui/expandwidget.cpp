/*
 * Builds a frame with a one-letter title over an expand button, and turns a press on the frame or
 * a click on the button into expandClicked. The expandedMode property both restyles the frame and
 * makes it ignore the mouse.
 */
#include "ui/expandwidget.h"

#include "view/widgethelper.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ExpandWidget::ExpandWidget(QWidget* parent)
    : QFrame(parent)
    , _label(new QLabel(this))
    , _button(new QToolButton(this))
{
    // A name set beforehand, for example by the owner, is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExpandWidget"));
    resize(26, 50);
    setMinimumSize(0, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 6, 2);
    _label->setObjectName(QStringLiteral("label"));
    _label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _label->setMinimumSize(19, 19);
    _label->setAlignment(Qt::AlignCenter);
    _label->setText(QStringLiteral("X"));
    _button->setObjectName(QStringLiteral("expButton"));
    _button->setIconSize(QSize(13, 13));
    _button->setIcon(WidgetHelper::themeIcon(QStringLiteral("expandToolbar")));
    layout->addWidget(_label);
    layout->addWidget(_button);
    connect(_button, &QToolButton::clicked, this, &ExpandWidget::on_expButton_clicked);
}

// This constructor shows the whole title, while setTitle keeps only its first character. Expanded
// mode is set before the title.
ExpandWidget::ExpandWidget(const QString& title, QWidget* parent)
    : ExpandWidget(parent)
{
    setExpandedMode(true);
    _label->setText(title);
}

void ExpandWidget::setTitle(const QString& title)
{
    // An empty title leaves the label empty.
    _label->setText(title.left(1));
}

QString ExpandWidget::shownTitle() const
{
    return _label->text();
}

QToolButton* ExpandWidget::expandButton() const
{
    return _button;
}

void ExpandWidget::setExpandedMode(bool value)
{
    if (value == _expandedMode)
        return;
    _expandedMode = value;
    // Qt's WA_TransparentForMouseEvents stops mouse delivery to this widget, so mousePressEvent no
    // longer fires in expanded mode.
    setAttribute(Qt::WA_TransparentForMouseEvents, value);
    // Style sheet rules that test the expandedMode property are only evaluated at polish time, so
    // the widget is re-polished to pick up the new value.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ExpandWidget::on_expButton_clicked()
{
    emit expandClicked();
}

void ExpandWidget::mousePressEvent(QMouseEvent*)
{
    emit expandClicked();
}
