#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// The bytes this process has passed to write() and its kin so far; -1 when unknown.
inline qint64 bytesWrittenByThisProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^wchar: (\\d+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(io.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

}  // namespace testsupport
