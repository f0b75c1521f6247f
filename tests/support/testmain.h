#pragma once

#include "support/testenvironment.h"

#include <QApplication>
#include <QtTest>

// Like QTEST_MAIN, but every run gets its own temporary home folder first.
#define LUMORA_TEST_MAIN(TestObject)                \
    int main(int argc, char** argv)                 \
    {                                               \
        testsupport::isolateHome();                 \
        QApplication app(argc, argv);               \
        app.setAttribute(Qt::AA_Use96Dpi, true);    \
        TestObject tc;                              \
        QTEST_SET_MAIN_SOURCE_PATH                  \
        return QTest::qExec(&tc, argc, argv);       \
    }
