/*
 * Runs external tools through QProcess and turns their output into what the tests check.
 */
#include "support/commandlinetool.h"

#include <QProcess>

namespace testsupport {

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

int tiffDirectoryCount(const QString& path)
{
    // Counts one directory header per page; a failed run gives an empty string and so 0.
    return runTool(QStringLiteral("tiffinfo"), {path}).count(QStringLiteral("TIFF Directory at offset"));
}

}  // namespace testsupport
