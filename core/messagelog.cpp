/*
 * Turns each Qt message into one line and writes it to this run's log file, with one mutex around
 * all of it. The file is opened lazily on the first message: the requested folder first, then the
 * fallback, with a numbered name when the plain one is taken. formatLine builds the text, and
 * writeLine sends it to the open file and, once the requested folder has failed, to the echo as
 * well. txtMessageOutput is the process-wide handler, holding a single log that lives until exit.
 */
#include "core/messagelog.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>

MessageLog::MessageLog(const QString& folder, const QString& fallbackFolder, Echo echo)
    : _folder(folder)
    , _fallbackFolder(fallbackFolder)
    , _echo(std::move(echo))
{
}

void MessageLog::write(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The flag is set before open() so that a failed open is not retried on later messages. open()
    // runs with the mutex already held and writes through writeLine, which takes no lock, so
    // nothing locks twice.
    if (!_openAttempted) {
        _openAttempted = true;
        open();
    }
    writeLine(formatLine(type, context, message));
}

void MessageLog::open()
{
    const QString name =
        QStringLiteral("lumora_") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss"));
    QString error;
    if (openIn(_folder, name, &error)) {
        writeLine(formatLine(QtInfoMsg, QMessageLogContext(), QStringLiteral("Log file: ") + _fileName));
        return;
    }
    // Set before the fallback is tried, so the line naming the reason and every later line also
    // reach the echo, whether or not the fallback opens.
    _echoing = true;
    const QString reason = QStringLiteral("No log could be written in %1 (%2)").arg(_folder, error);
    if (openIn(_fallbackFolder, name, &error)) {
        writeLine(formatLine(QtInfoMsg, QMessageLogContext(), reason + QStringLiteral("; log file: ") + _fileName));
        return;
    }
    // With neither folder usable, _file stays closed: writeLine then only echoes, and fileName()
    // stays empty.
    writeLine(formatLine(QtInfoMsg, QMessageLogContext(),
        reason + QStringLiteral(" nor in %1 (%2); messages go to stderr only").arg(_fallbackFolder, error)));
}

bool MessageLog::openIn(const QString& folder, const QString& name, QString* error)
{
    if (folder.isEmpty()) {
        *error = QStringLiteral("no such folder");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("the folder cannot be created");
        return false;
    }
    // Only a new file is opened: one of that name is the log of a run that started in the same
    // second, and may still be writing.
    for (int attempt = 1; attempt <= MaxNamesPerSecond; ++attempt) {
        const QString suffix = attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt);
        _file.setFileName(folder + QLatin1Char('/') + name + suffix + QStringLiteral(".txt"));
        if (_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        *error = _file.errorString();
        // Only a name that is already taken moves on to the next suffix ("name.txt", then
        // "name-2.txt", "name-3.txt" ...). Any other open failure, such as a folder without write
        // permission, gives up on this folder at once.
        if (!_file.exists())
            return false;
    }
    if (!_file.isOpen())
        return false;
    _fileName = _file.fileName();
    _stream.setDevice(&_file);
    return true;
}

void MessageLog::writeLine(const QString& line)
{
    if (_file.isOpen()) {
        _stream << line;
        _stream.flush();
    }
    // formatLine always ends a line with CR LF and the echo adds its own line end, so the two
    // characters are chopped first.
    if (_echoing && _echo)
        _echo(line.chopped(2));  // without CR LF
}

QString MessageLog::fileName() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _fileName;
}

void MessageLog::writeToStderr(const QString& line)
{
    std::fputs(line.toLocal8Bit().append('\n').constData(), stderr);
    std::fflush(stderr);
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
        // Info lines carry no prefix; the message starts the line.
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
    static MessageLog* const log = new MessageLog(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    log->write(type, context, message);
}
