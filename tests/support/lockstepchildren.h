#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// Copies of this test executable run as children that take their steps together, so that what
// each does in a step overlaps with what the others do. A child says a word on a line of its
// standard output when it is ready for its next step (childIsReady) and starts the step when the
// parent sends a line (go). Children still running at the end are killed.
class LockstepChildren
{
public:
    LockstepChildren(int count, const std::function<QStringList(int index)>& arguments);
    ~LockstepChildren();
    LockstepChildren(const LockstepChildren&) = delete;
    LockstepChildren& operator=(const LockstepChildren&) = delete;

    // Waits, for at most a minute, until every child has said `word`; false, with what they said
    // in `transcript`, when one did not.
    bool allSaid(const QByteArray& word, QString* transcript);
    // Lets every child take its next step.
    void go();
    // Waits until every child has ended; true when each ended by itself with exit code 0.
    bool allSucceeded();

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
    std::vector<QByteArray> m_said;
};

// In the child: says `word` and waits for the parent to let it go on; false when the parent is gone.
bool childIsReady(const char* word);

}  // namespace testsupport
