#pragma once

#include "app/corvantaapplication.h"
#include "support/qtwarningcheck.h"
#include "support/testenvironment.h"

#include <QTest>

#include <memory>

// Like LUMORA_TEST_MAIN, but the tests run inside the program's own application object, with
// its settings, message bus, engine hub and managers, and with the virtual devices listed.
#define LUMORA_APPLICATION_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        testsupport::isolateHome();                                                                \
        testsupport::QtWarningCheck warningCheck;                                                  \
        qputenv("LUMORA_VIRTUAL_DEVICES", "1");                                                    \
        QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));                      \
        QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));                  \
        char program[] = "lumora";                                                                 \
        char* arguments[] = {program, nullptr};                                                    \
        std::unique_ptr<CorvantaApplication> app = CorvantaApplication::createSingle(1, arguments); \
        app->setAttribute(Qt::AA_Use96Dpi, true);                                                  \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = warningCheck.exec(&tc, argc, argv);                                           \
        }                                                                                          \
        app.reset();                                                                               \
        return warningCheck.exitCode(result);                                                      \
    }
