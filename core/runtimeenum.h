#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <unordered_map>

// A closed set of named values, each known by a string id. The values are registered once
// by static initialisation, the settings store a value as its id, and every id that is not
// registered reads as the one undefined value.
//
// T is a value type with `const QString& id() const` and a constructor whose first argument
// is the id and whose other arguments have defaults (the undefined value is built from the
// id alone). The helpers at the end need `name()` and `suffix()` as well; they are only
// instantiated for the types that have them.
template <typename T>
class RuntimeEnum {
public:
    using Registry = std::unordered_map<QString, std::unique_ptr<T>>;

    static const QString& undefinedId()
    {
        static const QString id = QStringLiteral("{A582439F-E5EF-45E5-BB79-4B26C50F5E6B}");
        return id;
    }

    // id -> the registered copy; created on first use, alive until the program ends.
    // Walking it follows the hash order, which means nothing.
    static Registry& values()
    {
        static Registry registry;
        return registry;
    }

    static const T& undefined()
    {
        static const T value(undefinedId());
        return value;
    }

    // Keeps a copy of `value` and returns it. Registering an id again overwrites the stored
    // copy in place, so references handed out before stay valid.
    static const T& registerValue(const T& value)
    {
        auto& slot = values()[value.id()];
        if (slot)
            *slot = value;
        else
            slot = std::make_unique<T>(value);
        return *slot;
    }

    static const T& fromId(const QString& id)
    {
        const auto it = values().find(id);
        return it == values().end() ? undefined() : *it->second;
    }

    static bool isUndefined(const T& value)
    {
        return &value == &undefined() || value.id() == undefinedId();
    }

    // The registered value whose suffix equals `suffix` without one leading "." and in lower
    // case; `fallback` when there is none.
    static const T& fromSuffix(const QString& suffix, const T& fallback)
    {
        const QString wanted = (suffix.startsWith(QLatin1Char('.')) ? suffix.mid(1) : suffix).toLower();
        for (const auto& entry : values()) {
            if (entry.second->suffix() == wanted)
                return *entry.second;
        }
        return fallback;
    }

    // "Name (*.suffix)" per value, joined by ";;", in list order: a file dialog's filter list.
    static QString fileDialogFilter(const QList<T>& list)
    {
        QString filter;
        for (const T& value : list) {
            if (!filter.isEmpty())
                filter += QLatin1String(";;");
            filter += value.name() + QLatin1String(" (*.") + value.suffix() + QLatin1Char(')');
        }
        return filter;
    }
};
