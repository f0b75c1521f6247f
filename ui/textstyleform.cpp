/*
 * Builds the text style controls into a given widget and provides two helpers that show a size or
 * an opacity in both its slider and its value label. setupUi must run before any other member,
 * because the others dereference the pointers it fills in. The form only creates and lays out
 * widgets and connects no signals; reacting to the controls is left to its owner. Every control is
 * given `widget` as its parent, either directly or through the layouts, so that widget owns them
 * all.
 */
#include "ui/textstyleform.h"

#include "view/selectcolorbutton.h"

#include <QCoreApplication>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Strings are looked up in the "TextTab" translation context, so they translate together with the
// tab that uses this form.
QString tr(const char* text)
{
    return QCoreApplication::translate("TextTab", text);
}

// Bold, italic and underline are checkable toggles whose letter captions are not translated.
// NoFocus lets a click on them leave keyboard focus where it was.
QToolButton* styleButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

void TextStyleForm::setupUi(QWidget* widget, int margin)
{
    auto* outer = new QVBoxLayout(widget);
    // The form adds 8 pixels left and right and 4 top and bottom to the caller's margin. For
    // example, margin 0 gives 8, 4, 8, 4, and margin 2 gives 10, 6, 10, 6.
    outer->setContentsMargins(margin + 8, margin + 4, margin + 8, margin + 4);
    auto* row = new QHBoxLayout;
    fontColorSelect = new SelectColorButton(widget);
    fontColorSelect->setObjectName(QStringLiteral("fontColorSelect"));
    fontColorSelect->setText(QString());
    fontColorSelect->setFocusPolicy(Qt::NoFocus);
    boldButton = styleButton(widget, "boldButton", "B");
    italicButton = styleButton(widget, "italicButton", "I");
    underlineButton = styleButton(widget, "underlineButton", "U");
    fontFamilyCombo = new QFontComboBox(widget);
    fontFamilyCombo->setObjectName(QStringLiteral("fontFamilyCombo"));
    // Being non-editable, the combo accepts only families from its own list; with NoFocus it
    // changes only through clicks or code.
    fontFamilyCombo->setEditable(false);
    fontFamilyCombo->setFixedWidth(112);
    fontFamilyCombo->setCursor(Qt::ArrowCursor);
    fontFamilyCombo->setFocusPolicy(Qt::NoFocus);
    fontFamilyCombo->setCurrentFont(QFont(QStringLiteral("Arial")));
    fontFamilyCombo->setItemDelegate(new QStyledItemDelegate(fontFamilyCombo));
    for (QWidget* w : {static_cast<QWidget*>(fontColorSelect), static_cast<QWidget*>(boldButton),
             static_cast<QWidget*>(italicButton), static_cast<QWidget*>(underlineButton),
             static_cast<QWidget*>(fontFamilyCombo)})
        row->addWidget(w);
    outer->addLayout(row);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    labelTextSize = label(widget, "labelTextSize", tr("Size"));
    fontSizeSlider = new QSlider(Qt::Horizontal, widget);
    fontSizeSlider->setObjectName(QStringLiteral("fontSizeSlider"));
    // The range 10 to 100 and the value 100 are only initial values; useStandardSizes replaces the
    // range, and showSize replaces the value and the label.
    fontSizeSlider->setRange(10, 100);
    fontSizeSlider->setValue(100);
    sizeLabel = label(widget, "sizeLabel", QStringLiteral("2 pt"));
    sizeLabel->setMinimumWidth(30);
    sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topOpacityLabel = label(widget, "topOpacityLabel", tr("Opacity"));
    opacitySlider = new QSlider(Qt::Horizontal, widget);
    opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    opacitySlider->setRange(10, 100);
    opacitySlider->setValue(100);
    opacityLabel = label(widget, "opacityLabel", QStringLiteral("100%"));
    opacityLabel->setMinimumWidth(30);
    opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The size value sits in column 3, and the opacity value spans columns 2 and 3. Both
    // right-aligned labels therefore end at the same right edge, leaving column 2 of the size row
    // empty.
    grid->addWidget(labelTextSize, 0, 0);
    grid->addWidget(fontSizeSlider, 0, 1);
    grid->addWidget(sizeLabel, 0, 3);
    grid->addWidget(topOpacityLabel, 1, 0);
    grid->addWidget(opacitySlider, 1, 1);
    grid->addWidget(opacityLabel, 1, 2, 1, 2);
    outer->addLayout(grid);
}

void TextStyleForm::useStandardSizes() const
{
    // If the list is empty, the range set up above stays in place. Otherwise its first and last
    // entries become the bounds, and the slider pulls its current value inside them.
    const QList<int> sizes = QFontDatabase::standardSizes();
    if (!sizes.isEmpty())
        fontSizeSlider->setRange(sizes.first(), sizes.last());
}

void TextStyleForm::showSize(int n) const
{
    // The label shows the bare number it is given, even when the slider clamps that number into
    // its range. Zero hides the caption, slider and label together, and any other value shows them
    // again.
    sizeLabel->setText(tr("%1").arg(n));
    fontSizeSlider->setValue(n);
    const bool shown = n != 0;
    labelTextSize->setVisible(shown);
    fontSizeSlider->setVisible(shown);
    sizeLabel->setVisible(shown);
}

void TextStyleForm::showOpacity(int n) const
{
    // For example, showOpacity(55) writes "55%" and moves the slider to 55; a value outside 10 to
    // 100 is shown as given while the slider clamps it.
    opacityLabel->setText(tr("%1%").arg(n));
    opacitySlider->setValue(n);
}
