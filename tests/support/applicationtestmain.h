#pragma once

#include "support/testenvironment.h"

#include "app/corvantaapplication.h"

#include <QtTest>

// Like LUMORA_TEST_MAIN, but the run gets the program's own application object (settings,
// message bus, engine hub and managers) in a temporary home folder, for widgets that reach
// them through the application.
#define LUMORA_APPLICATION_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char** argv)                                                               \
    {                                                                                             \
        testsupport::isolateHome();                                                               \
        QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));                     \
        QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));                 \
        std::unique_ptr<CorvantaApplication> app = CorvantaApplication::createSingle(argc, argv); \
        app->setAttribute(Qt::AA_Use96Dpi, true);                                                 \
        int result = 0;                                                                           \
        {                                                                                         \
            TestObject tc;                                                                        \
            QTEST_SET_MAIN_SOURCE_PATH                                                            \
            result = QTest::qExec(&tc, argc, argv);                                               \
        }                                                                                         \
        return result;                                                                            \
    }
