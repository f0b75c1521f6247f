#pragma once

#include <QObject>

#include <memory>

class UfDebugConsole;

// The switchable debug console. The console window is made on the first change to visible and
// then only shown and hidden; closing it with its window button leaves the property alone.
class UfDebug : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConsoleVisible READ isConsoleVisible WRITE setIsConsoleVisible NOTIFY isConsoleVisibleChanged)

public:
    explicit UfDebug(QObject* parent);
    ~UfDebug() override;

    bool isConsoleVisible() const;
    void setIsConsoleVisible(bool visible);

    // The console window, made without a parent on the first call.
    UfDebugConsole* console();

signals:
    void isConsoleVisibleChanged();

private:
    bool _isConsoleVisible = false;
    std::unique_ptr<UfDebugConsole> _console;
};
