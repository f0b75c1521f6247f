/*
 * Defines the core logging category, info and above on by default, and installs the log-file
 * message handler only when the log is on.
 */
#include "core/corelog.h"

#include "core/messagelog.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcCore, "lumora.core", QtInfoMsg)

namespace corelog {
namespace {

void logAndShowFatal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    txtMessageOutput(type, context, message);
    // A fatal message goes to stderr as well as to the log.
    if (type == QtFatalMsg)
        MessageLog::writeToStderr(message);
}

}  // namespace
}  // namespace corelog

void routeMessages(bool logOn)
{
    // With the log off, Qt's default handler and filter rules stay as they are.
    if (!logOn)
        return;
    qInstallMessageHandler(corelog::logAndShowFatal);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true"));
}
