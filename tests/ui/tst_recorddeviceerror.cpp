/*
 * Runs the full CorvantaApplication, whose live view feeds the encoder, to record from the virtual
 * document camera. It then injects a runtime error for that camera through the GUI server's device
 * status signal. It checks that an error box is queued, that recording stops and announces its
 * file exactly once, and that the toolbar is back in its start state. The file left on disk must
 * hold packets and decode without error in an external ffmpeg run. Timed waits use QTRY because
 * recording only counts once the encoder takes a frame.
 */
#include "support/applicationfixture.h"
#include "support/encodingfixture.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/devicestatus.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "recording/recordmanager.h"
#include "ui/devicestatusqueue.h"
#include "ui/mainwindow.h"
#include "ui/maintoolbarwidget.h"

#include <QAbstractButton>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QFileInfo>

using testsupport::appSettings;

// The camera failing in the middle of a recording, under the running program with its live view
// feeding the encoder.
class TestRecordDeviceError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void deviceErrorStopsRecordingAndKeepsAPlayableFile();
};

void TestRecordDeviceError::deviceErrorStopsRecordingAndKeepsAPlayableFile()
{
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    // Writes a setting under the recording group, joining group and name with a slash.
    const auto setRecording = [](const QString& name, const QVariant& value) {
        appSettings()->setValue(SGroup::Recording + QLatin1Char('/') + name, value);
    };
    setRecording(SKey::ShowFlyout, false);
    setRecording(SKey::PromptName, false);

    // Uses the application's own window and record manager rather than test services, so frames
    // really reach the encoder.
    CorvantaApplication* app = CorvantaApplication::instance();
    app->createMainWindow();
    MainWindow* window = app->_mainWindow.get();
    RecordManager* recorder = app->_recordManager;
    QVERIFY(recorder);
    recorder->recordOptions().countdown = std::chrono::seconds(0);
    QSignalSpy added(recorder, &RecordManager::videoAdded);
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    MainToolBarWidget* toolBar = window->mainToolBar();
    // The button is found by its idle name before the click; it is renamed while recording, so the
    // same pointer is used to check both names.
    auto* button = toolBar->findChild<QAbstractButton*>(QStringLiteral("startRecordButton"));
    // The picture-in-picture button must be enabled again once the recording stops.
    auto* pip = toolBar->findChild<QAbstractButton*>(QStringLiteral("picture_in_PictureButton"));
    QVERIFY(button);
    QVERIFY(pip);
    QTest::qWait(500);  // the camera starts after its debounce
    button->click();
    // Recording counts from the first frame the encoder took.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->isRecording(), 20000);
    QVERIFY(toolBar->isRecording());
    QCOMPARE(button->objectName(), QStringLiteral("stopRecordButton"));
    // Records for 1.5 s so the file holds frames before the failure.
    QTest::qWait(1500);

    // The device id in the status signal is the camera name, an underscore, then the camera id.
    const QString camera = VirtualDevices::DocumentCameraName + QLatin1Char('_') + VirtualDevices::DocumentCameraId;
    emit app->_guiServer->videoDeviceStatus(camera, nsVideoLM::DeviceKind::Camera,
        nsVideoLM::DeviceStatus::RuntimeError, QStringLiteral("Capture error code5"));
    // The error must be queued as the current device status box.
    QTRY_VERIFY(window->deviceStatusQueue()->currentBox());
    // The stop finishes asynchronously; QTRY waits up to 20 s for the file to be announced.
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 20000);
    QVERIFY(!recorder->isRecording());
    QVERIFY(!toolBar->isRecording());
    QCOMPARE(button->objectName(), QStringLiteral("startRecordButton"));
    QVERIFY(pip->isEnabled());

    const QString file = added.first().first().toStringList().value(0);
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    const QJsonObject video = testsupport::probeStream(testsupport::probeMedia(file), QStringLiteral("video"));
    // A positive packet count from the probe shows frames were written before the stop.
    QVERIFY2(video.value("nb_read_packets").toVariant().toInt() > 0, qPrintable(file));
    QProcess player;
    // ffmpeg decodes the whole file to the null output; -xerror makes it exit nonzero on the first
    // error, and -v error prints only errors, which are shown if the check fails.
    player.start(QStringLiteral("ffmpeg"), {"-v", "error", "-xerror", "-i", file, "-f", "null", "-"});
    QVERIFY(player.waitForFinished(30000));
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QVERIFY2(player.exitCode() == 0, player.readAllStandardError().constData());

    QTest::qWait(200);  // a late second stop status would announce the file again
    QCOMPARE(added.count(), 1);
}

LUMORA_APPLICATION_TEST_MAIN(TestRecordDeviceError)
#include "tst_recorddeviceerror.moc"
