#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

#include <functional>
#include <mutex>

// The plain-text log of one run: "lumora_yyMMdd-hhmmss.txt", named after the local time of the
// first message; when a file of that name exists, "-2", "-3" ... goes before ".txt", so that no
// log is ever truncated by a run that started in the same second. Each line is a level prefix, the
// message, the source location in parentheses and CR LF, flushed at once; the first line says
// where the log is. The folder is created when missing; when no log can be opened there, the log
// goes to the fallback folder, and every line is also handed to the echo (stderr by default), so
// that messages are never lost without a word. The open is tried once per run.
class MessageLog
{
public:
    using Echo = std::function<void(const QString& line)>;

    MessageLog(const QString& folder, const QString& fallbackFolder, Echo echo = writeToStderr);

    void write(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // The file being written; empty before the first message and when no file could be opened.
    QString fileName() const;

    static QString formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void writeToStderr(const QString& line);

private:
    // Runs starting within one second: more than that is no run anyone asked for.
    static constexpr int MaxNamesPerSecond = 100;

    void open();
    // name without ".txt"
    bool openIn(const QString& folder, const QString& name, QString* error);
    void writeLine(const QString& line);

    // Guards everything below: messages arrive from the capture and encoder threads too, and a
    // line must never be split by another thread's line.
    mutable std::mutex _mutex;
    const QString _folder;
    const QString _fallbackFolder;
    const Echo _echo;
    QString _fileName;
    QFile _file;
    QTextStream _stream;
    bool _openAttempted = false;
    bool _echoing = false;  // the log is not where it was asked for
};

// True when an argument (the program path included) equals "--log" in any case, or the
// environment variable LUMORA_ENABLE_LOG is exactly "1".
bool isLogRequested(int argc, const char* const* argv);

// The Qt message handler that writes the log into the user's documents folder, or else into
// the application's data folder.
void txtMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
