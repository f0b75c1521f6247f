#pragma once

#include <QObject>

// Stand-in for the switchable debug console: keeps the property, shows no window yet.
class UfDebug : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConsoleVisible READ isConsoleVisible WRITE setIsConsoleVisible NOTIFY isConsoleVisibleChanged)

public:
    explicit UfDebug(QObject* parent);

    bool isConsoleVisible() const;
    void setIsConsoleVisible(bool visible);

signals:
    void isConsoleVisibleChanged();

private:
    bool _isConsoleVisible = false;
};
