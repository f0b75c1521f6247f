/*
 * Keeps the debug console's visibility as a notifying property and creates the console window on
 * the first call to console().
 */
#include "app/ufdebug.h"

#include "app/ufdebugconsole.h"

UfDebug::UfDebug(QObject* parent)
    : QObject(parent)
{
}

UfDebug::~UfDebug() = default;

bool UfDebug::isConsoleVisible() const
{
    return _isConsoleVisible;
}

void UfDebug::setIsConsoleVisible(bool visible)
{
    // Equal values return early, so the signal fires only when the value really changes.
    if (visible == _isConsoleVisible)
        return;
    _isConsoleVisible = visible;
    emit isConsoleVisibleChanged();
    if (visible)
        console()->show();
    else
        console()->hide();
}

UfDebugConsole* UfDebug::console()
{
    if (!_console)
        _console = std::make_unique<UfDebugConsole>();
    return _console.get();
}
