#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

// The page count pdfinfo reads from a PDF file; -1 when it cannot read the file. `complaints`
// receives what pdfinfo says about a damaged file it could read all the same.
inline int pdfPageCount(const QString& path, QString* complaints = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {path});
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return -1;
    if (complaints)
        *complaints = QString::fromLocal8Bit(tool.readAllStandardError());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(tool.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

}  // namespace testsupport
