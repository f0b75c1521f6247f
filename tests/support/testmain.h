#pragma once

#include "support/qtwarningcheck.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QTest>

namespace testsupport {

// What QTEST_MAIN does, but every run gets its own temporary home folder first, and Qt's reports
// of painter and object misuse fail the test (see QtWarningCheck). A test executable that also
// serves as a child process of its own tests calls it from its own main() after the child's branch;
// main() sets the source path (QTEST_SET_MAIN_SOURCE_PATH names the file it stands in).
template <typename TestObject>
int runTests(int argc, char** argv)
{
    isolateHome();
    QtWarningCheck warningCheck;
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TestObject tc;
        result = warningCheck.exec(&tc, argc, argv);
    }
    return warningCheck.exitCode(result);
}

}  // namespace testsupport

#define LUMORA_TEST_MAIN(TestObject)                              \
    int main(int argc, char** argv)                               \
    {                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                \
        return testsupport::runTests<TestObject>(argc, argv);     \
    }
