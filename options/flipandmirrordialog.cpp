#include "options/flipandmirrordialog.h"

FlipAndMirrorDialog::FlipAndMirrorDialog(QWidget* parent)
    : QWidget(parent)
{
    hide();
}
