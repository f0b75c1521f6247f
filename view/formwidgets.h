#pragma once

#include <QLabel>
#include <QString>

// Small helpers for the pages and dialogs that lay out their widgets in code.
namespace formwidgets {

// `widget`, given the object name the tests and the style sheets look for.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A named label, at least `minimumWidth` wide when that is positive.
inline QLabel* label(const QString& text, const char* name, QWidget* parent, int minimumWidth = 0)
{
    auto* label = named(new QLabel(text, parent), name);
    if (minimumWidth > 0)
        label->setMinimumWidth(minimumWidth);
    return label;
}

}  // namespace formwidgets
