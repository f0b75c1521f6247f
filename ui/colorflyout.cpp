/*
 * Builds the colour flyout: a grid of fixed swatches and then a custom swatch that opens a colour
 * dialog. Picking a fixed swatch, or a valid colour from the dialog, stores it as the current
 * colour, shows it on the custom swatch and emits colorClicked. The dialog is reached through
 * m_askColor, which defaults to QColorDialog::getColor.
 */
#include "ui/colorflyout.h"

#include "view/selectcolorbutton.h"

#include <QColorDialog>
#include <QGridLayout>

namespace {

struct FixedColor
{
    const char* name;
    QRgb rgb;
};

// Row by row, four to a row; the custom button takes the last place.
constexpr FixedColor FixedColors[] = {
    {"color1Button", 0x0000FF}, {"color2Button", 0xFF0000}, {"color3Button", 0xFFFF00}, {"color4Button", 0x00FF00},
    {"color5Button", 0x000000}, {"color6Button", 0xFFFFFF}, {"color7Button", 0x808080},
};
constexpr int Columns = 4;

SelectColorButton* swatch(const QString& name, QWidget* parent)
{
    auto* button = new SelectColorButton(parent);
    button->setObjectName(name);
    button->setMaximumSize(25, 25);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEditOnClick(false);
    return button;
}

}  // namespace

ColorFlyout::ColorFlyout(QAction* action, QToolBar* toolBar)
    : ToolBarFlyout(action, toolBar)
    , WidgetHelper(this)
    , m_askColor([](const QColor& initial, QWidget* parent) { return QColorDialog::getColor(initial, parent); })
{
    setObjectName(QStringLiteral("ColorFlyout"));
    setWindowTitle(tr("Annotation color"));
    resize(145, 59);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(15);
    grid->setContentsMargins(Margin, Margin, Margin, Margin);
    const QFont small(QStringLiteral("Roboto"), 9);
    int index = 0;
    for (const FixedColor& fixed : FixedColors) {
        SelectColorButton* button = swatch(QLatin1String(fixed.name), this);
        button->setProperty("color", QColor(fixed.rgb));
        if (index < 2)
            button->setFont(small);
        grid->addWidget(button, index / Columns, index % Columns);
        connect(button, &QPushButton::clicked, this, &ColorFlyout::on_colorSelectClicked);
        ++index;
    }
    m_customButton = swatch(QStringLiteral("customColorButton"), this);
    m_customButton->setFont(small);
    // After seven fixed swatches, index is 7, so the custom swatch lands at row 1, column 3.
    grid->addWidget(m_customButton, index / Columns, index % Columns);
    connect(m_customButton, &QPushButton::clicked, this, &ColorFlyout::on_customColorButton_clicked);
    applyThemeStyle();
}

void ColorFlyout::setColor(const QColor& color)
{
    // An unchanged colour returns early and leaves the custom swatch as it is.
    if (color == m_color)
        return;
    m_color = color;
    m_customButton->setColor(color);
}

void ColorFlyout::on_colorSelectClicked()
{
    // If the sender is not a SelectColorButton, the colour stays the same, but colorClicked is
    // still emitted.
    if (auto* button = qobject_cast<SelectColorButton*>(sender()))
        setColor(button->color());
    emit colorClicked();
}

void ColorFlyout::on_customColorButton_clicked()
{
    // An invalid colour, from a cancelled dialog or an empty asker, keeps the colour and emits
    // nothing.
    const QColor chosen = m_askColor ? m_askColor(m_customButton->color(), parentWidget()) : QColor();
    if (!chosen.isValid())
        return;
    setColor(chosen);
    emit colorClicked();
}
