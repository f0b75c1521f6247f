#include "app/ufdebug.h"

UfDebug::UfDebug(QObject* parent)
    : QObject(parent)
{
}

bool UfDebug::isConsoleVisible() const
{
    return _isConsoleVisible;
}

void UfDebug::setIsConsoleVisible(bool visible)
{
    if (visible == _isConsoleVisible)
        return;
    _isConsoleVisible = visible;
    emit isConsoleVisibleChanged();
}
