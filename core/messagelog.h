#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

// The plain-text log of one run: "lumora_yyMMdd-hhmmss.txt" in a folder, named after the
// local time of the first message, truncated when a file of that name exists. Each line
// is a level prefix, the message, the source location in parentheses and CR LF, flushed at
// once. A file that cannot be opened drops every message of the run; the open is tried once.
class MessageLog
{
public:
    explicit MessageLog(const QString& folder);

    void write(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Empty until the first message fixed it.
    QString fileName() const;

    static QString formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message);

private:
    // Guards everything below: messages arrive from the capture and encoder threads too,
    // and a line must never be split by another thread's line.
    mutable QMutex _mutex;
    const QString _folder;
    QString _fileName;
    QFile _file;
    QTextStream _stream;
    bool _openAttempted = false;
};

// True when an argument (the program path included) equals "--log" in any case, or the
// environment variable LUMORA_ENABLE_LOG is exactly "1".
bool isLogRequested(int argc, const char* const* argv);

// The Qt message handler that writes the log into the user's documents folder.
void txtMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
