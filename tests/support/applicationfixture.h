#pragma once

#include "support/applicationtestmain.h"
#include "view/uiservices.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <memory>

class CorvantaApplication;
class QAbstractButton;
class QSettings;

namespace testsupport {

// The program's application object as a test's child process runs it: the virtual devices
// listed, the program's names, no arguments.
std::unique_ptr<CorvantaApplication> createApplication();

// The visible, enabled button of that object name, or null.
QAbstractButton* visibleButton(const char* name);

// Lists the virtual devices and marks the what's-new dialog as seen; called at the start of a
// test run inside the application object (support/applicationtestmain.h).
void prepareApplication();

// The application's settings file.
QSettings* appSettings();

// What the application hands its windows.
UiServices uiServices();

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

