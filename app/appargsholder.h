#pragma once

#include <QStringList>

#include <memory>

// Keeps the argument count and vector handed to QApplication alive for the application's
// whole life. QApplication keeps a reference to argc and the pointer argv, so the record
// behind them lives on the heap and moves with the holder, never copied.
class AppArgsHolder
{
public:
    explicit AppArgsHolder(const QStringList& arguments);
    AppArgsHolder(AppArgsHolder&& other) noexcept;
    AppArgsHolder& operator=(AppArgsHolder&& other) noexcept;
    AppArgsHolder(const AppArgsHolder&) = delete;
    AppArgsHolder& operator=(const AppArgsHolder&) = delete;
    virtual ~AppArgsHolder();

    // Only valid on a holder that has not been moved from.
    int& argc();
    char** argv();
    const QStringList& arguments() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
