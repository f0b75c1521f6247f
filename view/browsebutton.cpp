/*
 * Makes the button flat and gives it a translatable horizontal-ellipsis label.
 */
#include "view/browsebutton.h"

BrowseButton::BrowseButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setText(tr("\u2026"));
}
