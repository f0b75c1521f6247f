/*
 * Reruns this executable with QT_SCALE_FACTOR and the offscreen platform for the given test
 * functions, with output and errors merged; -1 means it timed out or did not exit normally.
 */
#include "support/scalefactorrun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace testsupport {

int runAtScaleFactor(int factor, const QStringList& testFunctions, QString* output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(factor));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), testFunctions);
    // Output is read even after a timeout, so the caller sees what a hung child printed.
    const bool finished = child.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        // After the kill, the default wait of 30 seconds applies.
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

}  // namespace testsupport
