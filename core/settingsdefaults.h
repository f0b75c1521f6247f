#pragma once

#include <QString>
#include <QVariant>

class AppSettings;

// Writes the built-in default of every setting that has one, then synchronises the file. Most
// defaults are written only where the key is absent; the layout version and the mask's size and
// switch are written at every start. A stored value that cannot be read as the default's type
// (a word where a number belongs) is replaced by the default, with a warning.
void setSettingsDefaults(AppSettings* settings);

// The built-in default of group/key, or an invalid QVariant when the key has none.
QVariant builtInSettingDefault(const QString& group, const QString& key);

// Whether value can be read as the type of defaultValue (int, double, bool, colour, point,
// text). Empty text fits every type: it stands for "no value" and readers use their fallback.
bool settingValueFits(const QVariant& value, const QVariant& defaultValue);
