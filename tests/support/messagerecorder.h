#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

// Collects the Qt messages sent while it lives, in place of every other handler (so the test
// main's painter check is off meanwhile). For messages of the test's own thread.
class MessageRecorder
{
public:
    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    MessageRecorder()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&MessageRecorder::handle);
    }
    ~MessageRecorder() { qInstallMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QList<Line>& lines() const { return s_lines; }

    QStringList warnings() const
    {
        QStringList texts;
        for (const Line& line : s_lines) {
            if (line.type == QtWarningMsg)
                texts << line.text;
        }
        return texts;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        s_lines.append({type, QString::fromLatin1(context.category), text});
    }

    static inline QList<Line> s_lines;
    QtMessageHandler m_previous;
};

}  // namespace testsupport
