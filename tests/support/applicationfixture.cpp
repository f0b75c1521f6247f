/*
 * Helpers for tests that run inside the program's application object: they build that object as
 * the test main does, reach its settings and services through CorvantaApplication::instance(), and
 * record engine commands. Settings written by prepareApplication and chooseMainCamera go straight
 * into the shared QSettings, so they take effect only for code that reads them afterwards.
 * EngineCommandLog connects to the engine client when it is constructed, so it records only
 * commands emitted after that, and Qt drops its connections when it is destroyed.
 */
#include "support/applicationfixture.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/cameracfg.h"
#include "core/engineclient.h"
#include "core/settingskeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>

namespace testsupport {

std::unique_ptr<CorvantaApplication> createApplication()
{
    // Set before createSingle, so the application object already sees it while it starts.
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    QCoreApplication::setOrganizationName(QStringLiteral("CorvantaUSA"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora HD Viewer"));
    // Static because QCoreApplication needs argc and argv to stay valid for the application's
    // whole life; locals of this function would be gone once it returns.
    static char program[] = "lumora";
    static char* arguments[] = {program, nullptr};
    static int count = 1;
    return CorvantaApplication::createSingle(count, arguments);
}

QAbstractButton* visibleButton(const char* name)
{
    // Walks every widget of the application and returns the first match in allWidgets order, so if
    // several buttons share the name, which one is found is not fixed.
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->objectName() == QLatin1String(name) && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

void prepareApplication()
{
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    // The key is built as group, slash, key, the same path a beginGroup followed by setValue would
    // give.
    appSettings()->setValue(SGroup::Update + QLatin1Char('/') + SKey::WhatsNewVersion, 1);
}

UiServices uiServices()
{
    return CorvantaApplication::instance()->uiServices();
}

QSettings* appSettings()
{
    // Reads the application's own settings member, so an application object must exist.
    return CorvantaApplication::instance()->_settings->settings();
}

void chooseMainCamera(const QString& identifier)
{
    QSettings* settings = appSettings();
    settings->beginGroup(SGroup::MainCamera);
    settings->setValue(SKey::CameraIdentifier, identifier);
    // Only the virtual document camera gets a name; any other identifier is stored with an empty
    // one.
    settings->setValue(SKey::CameraName,
        identifier == VirtualDevices::DocumentCameraId ? VirtualDevices::DocumentCameraName : QString());
    // The same 1280 by 720 resolution is written whatever camera is chosen.
    settings->setValue(SKey::Resolution, QSize(1280, 720));
    settings->endGroup();
}

EngineCommandLog::EngineCommandLog()
{
    EngineClient* engine = CorvantaApplication::instance()->_engineClient;
    // Every handler appends through this one lambda, so the lines keep the order in which the
    // signals were emitted.
    auto add = [this](const QString& line) { lines.append(line); };
    connect(engine, &EngineInterface::setTextMirrorWriteMode, this,
        [add](const TextMirrorWriteMode& mode) { add(QStringLiteral("mirrorText %1").arg(mode.value())); });
    connect(engine, &EngineInterface::setMainCamera, this,
        [add](const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg&, const record::RecordOptions&) {
            add(QStringLiteral("main ") + camera.devUniqueID);
        });
    connect(engine, &EngineInterface::releaseMainCamera, this, [add] { add(QStringLiteral("releaseMain")); });
    connect(engine, &EngineInterface::setPipCamera, this, [add](const nsVideoLM::CameraCfg& camera) {
        // The line carries the camera's key and its rotate-and-mirror value.
        add(QStringLiteral("pip %1 mirror=%2").arg(nsVideoLM::cameraCfgKey(camera)).arg(camera.rotateAndMirrorPipCam));
    });
    connect(engine, &EngineInterface::releasePipCamera, this,
        [add](const QString& key) { add(QStringLiteral("releasePip ") + key); });
    connect(engine, &EngineInterface::setPipGeometry, this,
        [add](const QString& key, const nsVideoLM::PipGeometry&) { add(QStringLiteral("pipGeometry ") + key); });
    connect(engine, &EngineInterface::stopRecord, this, [add] { add(QStringLiteral("stopRecord")); });
    connect(engine, &EngineInterface::setSceneRotation, this,
        [add](const OrthogonalRotation& rotation) { add(QStringLiteral("rotate %1").arg(rotation.value())); });
    connect(engine, &EngineInterface::setMirrorScene, this,
        [add](bool on) { add(QStringLiteral("mirror %1").arg(on)); });
}

// Keeps the recorded order; an empty prefix matches every line.
QStringList EngineCommandLog::linesStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

}  // namespace testsupport
