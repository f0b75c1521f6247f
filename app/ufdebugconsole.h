#pragma once

#include <QDialog>

// The debug console window: an empty dialog for now, shown and hidden by UfDebug.
class UfDebugConsole : public QDialog
{
    Q_OBJECT

public:
    explicit UfDebugConsole(QWidget* parent = nullptr);
};
