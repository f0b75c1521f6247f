#include "view/presentercontrol.h"

PresenterControl::PresenterControl(QObject* parent)
    : QObject(parent)
{
}
