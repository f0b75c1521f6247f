#include "ui/recordflyout.h"

RecordFlyout::RecordFlyout(QWidget* parent)
    : QWidget(parent)
{
}

void RecordFlyout::showData()
{
}
