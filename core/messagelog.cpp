#include "core/messagelog.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

MessageLog::MessageLog(const QString& folder)
    : _folder(folder)
{
}

void MessageLog::write(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&_mutex);
    if (!_openAttempted) {
        _openAttempted = true;
        _fileName = _folder + QStringLiteral("/lumora_")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss")) + QStringLiteral(".txt");
        _file.setFileName(_fileName);
        if (_file.open(QIODevice::WriteOnly))
            _stream.setDevice(&_file);
    }
    if (!_file.isOpen())
        return;
    _stream << formatLine(type, context, message);
    _stream.flush();
}

QString MessageLog::fileName() const
{
    QMutexLocker lock(&_mutex);
    return _fileName;
}

QString MessageLog::formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QString line;
    switch (type) {
    case QtDebugMsg:
        line = QStringLiteral("Debug   : ");
        break;
    case QtWarningMsg:
        line = QStringLiteral("Warning : ");
        break;
    case QtCriticalMsg:
        line = QStringLiteral("Critical: ");
        break;
    case QtFatalMsg:
        line = QStringLiteral("Error   : ");
        break;
    case QtInfoMsg:
        break;
    }
    line += message;
    line += QLatin1Char('(');
    line += context.file ? QString::fromUtf8(context.file) : QStringLiteral("?");
    line += QLatin1Char(',');
    line += QString::number(context.line);
    line += QLatin1Char(',');
    line += context.function ? QString::fromUtf8(context.function) : QStringLiteral("?");
    line += QStringLiteral(")\r\n");
    return line;
}

bool isLogRequested(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && qstricmp(argv[i], "--log") == 0)
            return true;
    }
    const char* value = std::getenv("LUMORA_ENABLE_LOG");
    return value && std::strcmp(value, "1") == 0;
}

void txtMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Never destroyed: messages may still come from static destructors at exit.
    static MessageLog* const log =
        new MessageLog(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    log->write(type, context, message);
}
