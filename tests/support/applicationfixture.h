#pragma once

#include "support/testenvironment.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

#include <memory>

class CorvantaApplication;
class QSettings;

namespace testsupport {

// The real application object (settings, message bus, engine hub, managers) in a temporary
// home, with the virtual devices listed. Call before anything else in main.
std::unique_ptr<CorvantaApplication> createApplication();

// The application's settings file.
QSettings* appSettings();

// Writes the settings of a chosen main camera: the virtual document camera by default.
void chooseMainCamera(const QString& identifier);

// Records the camera, recording and view commands sent on the engine bus, one line each,
// such as "main <camera id>", "releasePip <key>" or "rotate 1".
class EngineCommandLog : public QObject
{
    Q_OBJECT

public:
    EngineCommandLog();

    QStringList lines;
    // Only the lines that start with prefix.
    QStringList linesStartingWith(const QString& prefix) const;
};

}  // namespace testsupport

// Like LUMORA_TEST_MAIN, with the application object alive for the whole run.
#define LUMORA_APPLICATION_TEST_MAIN(TestObject)                          \
    int main(int argc, char** argv)                                      \
    {                                                                    \
        auto application = testsupport::createApplication();             \
        int result = 0;                                                  \
        {                                                                \
            TestObject tc;                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                   \
            result = QTest::qExec(&tc, argc, argv);                      \
        }                                                                \
        application.reset();                                             \
        return result;                                                   \
    }
