/*
 * Turns a string list into a C-style argc/argv pair: each argument is encoded to UTF-8 once, and
 * argv points into those byte arrays, all kept in the heap Private record so the addresses survive
 * moves of the holder.
 */
#include "app/appargsholder.h"

#include <QByteArray>
#include <QVector>

struct AppArgsHolder::Private
{
    int argc = 0;
    char** argv = nullptr;
    QVector<QByteArray> utf8Arguments;
    QVector<char*> pointers;
    QStringList arguments;
};

AppArgsHolder::AppArgsHolder(const QStringList& arguments)
    : d(std::make_unique<Private>())
{
    d->arguments = arguments;
    // Reserving the full count keeps both vectors from reallocating while pointers into their
    // elements are taken.
    d->utf8Arguments.reserve(arguments.size());
    d->pointers.reserve(arguments.size() + 1);
    for (const QString& argument : arguments) {
        d->utf8Arguments.append(argument.toUtf8());
        d->pointers.append(d->utf8Arguments.last().data());
    }
    // argc counts only the arguments: with three strings argc is 3 while the pointer vector ends
    // up with four entries.
    d->argc = d->pointers.size();
    // argv[argc] is a null pointer, as in the vector main() receives.
    d->pointers.append(nullptr);
    d->argv = d->pointers.data();
}

AppArgsHolder::AppArgsHolder(AppArgsHolder&& other) noexcept = default;
AppArgsHolder& AppArgsHolder::operator=(AppArgsHolder&& other) noexcept = default;
AppArgsHolder::~AppArgsHolder() = default;

// A reference, because QApplication's constructor takes argc as int&.
int& AppArgsHolder::argc()
{
    return d->argc;
}

char** AppArgsHolder::argv()
{
    return d->argv;
}

const QStringList& AppArgsHolder::arguments() const
{
    return d->arguments;
}
