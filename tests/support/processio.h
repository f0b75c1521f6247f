#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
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

// What another run of this test executable, started with `arguments`, wrote to its standard
// output, line by line. `ended` says whether it ended normally with status 0 within `limitMs`;
// one that did not (it waits on a FIFO, say) is killed, so it cannot stop the test.
struct ChildOutput {
    bool ended = false;
    QStringList lines;
};

inline ChildOutput runThisExecutable(const QStringList& arguments, int limitMs = 30000)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ChildOutput output;
    output.ended = child.waitForFinished(limitMs) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!output.ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    output.lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return output;
}

}  // namespace testsupport
