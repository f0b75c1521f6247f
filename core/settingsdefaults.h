#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class AppSettings;

// Writes the built-in default of every setting that has one, then synchronises the file. Most
// defaults are written only where the key is absent; the layout version and the mask's size and
// switch are written at every start. A stored value that cannot stand for its setting (a word
// where a number belongs, NaN, a size below 1) is replaced by the default, with a warning.
void setSettingsDefaults(AppSettings* settings);

// The built-in default of group/key, or an invalid QVariant when the key has none.
QVariant builtInSettingDefault(const QString& group, const QString& key);

// "group/key" of every setting that has a built-in default, in the order they are written.
QStringList builtInSettingKeys();

// Why value cannot stand for the setting group/key, as the end of a sentence ("is not a whole
// number from 1 to 1000"): not of the default's type, not a finite number, or out of range.
// Empty when it can, when the key has no built-in default, and for empty text, which stands
// for "no value" (readers then use their fallback).
QString settingValueProblem(const QString& group, const QString& key, const QVariant& value);

// value as text for a log line, cut short when long.
QString settingValueText(const QVariant& value);
