#pragma once

class QObject;

namespace testsupport {

// Turns Qt's reports of painter and object misuse (a painter on a null image, a connection to a
// signal that does not exist, a timer or a child made from the wrong thread, a recursive repaint)
// into test failures; the messages still reach the test log as they are.
// - In the test's thread, the message fails the running test function; Qt Test names it.
// - From another thread, it fails the function running when the test's thread next handles events.
// - Outside every test function (start-up, shut-down), it is listed at the end and makes the
//   exit code non-zero.
// QTest::ignoreMessage does not excuse these messages: each one is a fault in the code.
// One check per process, made at the top of main.
class QtWarningCheck
{
public:
    QtWarningCheck();
    ~QtWarningCheck();
    QtWarningCheck(const QtWarningCheck&) = delete;
    QtWarningCheck& operator=(const QtWarningCheck&) = delete;

    // QTest::qExec, with the check placed over Qt Test's own message handler.
    int exec(QObject* testObject, int argc, char** argv);

    // The exit code of a run whose tests returned `result`; prints the messages that came
    // outside every test function. Call once everything the run made is destroyed.
    int exitCode(int result) const;
};

}  // namespace testsupport
