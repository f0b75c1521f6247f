/*
 * Starts copies of this executable as children and moves them in step: allSaid reads each child's
 * standard output until the ready word shows on a line, go writes one line to every child's
 * standard input, and allSucceeded closes those inputs and collects the exit statuses. m_said
 * keeps each child's output at the same index as its process and is never cleared, so a word said
 * before an earlier allSaid is still found later.
 */
#include "support/lockstepchildren.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

namespace testsupport {

namespace {
// One minute, the bound for each wait on the children; allSaid spends it once across all children
// through one deadline.
constexpr int WaitMs = 60000;
}  // namespace

LockstepChildren::LockstepChildren(int count, const std::function<QStringList(int index)>& arguments)
{
    for (int index = 0; index < count; ++index) {
        auto child = std::make_unique<QProcess>();
        // A child's errors go straight to this process's error output, so m_said holds only its
        // standard output.
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), arguments(index));
        m_children.push_back(std::move(child));
        // Keeps m_said the same length as m_children, indexed alike.
        m_said.emplace_back();
    }
}

LockstepChildren::~LockstepChildren()
{
    for (const auto& child : m_children) {
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(WaitMs);
        }
    }
}

bool LockstepChildren::allSaid(const QByteArray& word, QString* transcript)
{
    const QByteArray line = word + '\n';
    const QDeadlineTimer deadline(WaitMs);
    bool all = true;
    for (size_t index = 0; index < m_children.size(); ++index) {
        QProcess& child = *m_children[index];
        // Once the shared deadline has run out, later children get only a wait of zero, so a slow
        // first child can leave little time for the rest.
        while (!m_said[index].contains(line) && child.waitForReadyRead(int(deadline.remainingTime())))
            m_said[index] += child.readAllStandardOutput();
        all = all && m_said[index].contains(line);
    }
    if (!all && transcript) {
        transcript->clear();
        for (size_t index = 0; index < m_children.size(); ++index)
            *transcript += QStringLiteral("child %1 said: %2\n").arg(index).arg(QString::fromLocal8Bit(m_said[index]));
    }
    return all;
}

void LockstepChildren::go()
{
    for (const auto& child : m_children)
        child->write("go\n");
    for (const auto& child : m_children)
        child->waitForBytesWritten(WaitMs);
}

bool LockstepChildren::allSucceeded()
{
    bool all = true;
    for (const auto& child : m_children) {
        // The end of input makes childIsReady return false in a child still waiting, instead of
        // leaving it blocked.
        child->closeWriteChannel();
        // `all` comes last so that every child is still waited for after one has failed.
        all = child->waitForFinished(WaitMs) && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0
              && all;
    }
    return all;
}

bool childIsReady(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
    // Discards the rest of the line; end of input means the parent has closed it or is gone.
    for (int c = std::getchar(); c != '\n'; c = std::getchar()) {
        if (c == EOF)
            return false;
    }
    return true;
}

}  // namespace testsupport
