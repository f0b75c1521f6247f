#pragma once

#include <QString>

namespace testsupport {

// The name of a change of a shared list recorded beside `settingsFile`, as a copy of the program
// that could not have the list's lock names it.
inline QString listRecordName(const QString& settingsFile, qint64 stamp)
{
    return QStringLiteral("%1.%2-%3-%4.listedit")
        .arg(settingsFile)
        .arg(stamp, 20, 10, QLatin1Char('0'))
        .arg(4242, 10, 10, QLatin1Char('0'))
        .arg(1, 10, 10, QLatin1Char('0'));
}

}  // namespace testsupport
