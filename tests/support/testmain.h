#pragma once

#include "support/qtwarningcheck.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but every run gets its own temporary home folder first, and Qt's reports of
// painter and object misuse fail the test (see QtWarningCheck).
#define LUMORA_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv)                          \
    {                                                        \
        testsupport::isolateHome();                          \
        testsupport::QtWarningCheck warningCheck;            \
        int result = 0;                                      \
        {                                                    \
            QApplication app(argc, argv);                    \
            app.setAttribute(Qt::AA_Use96Dpi, true);         \
            TestObject tc;                                   \
            QTEST_SET_MAIN_SOURCE_PATH                       \
            result = warningCheck.exec(&tc, argc, argv);     \
        }                                                    \
        return warningCheck.exitCode(result);                \
    }
