/*
 * Tests how the main window starts its cameras and answers what the capture side reports. Each
 * test builds a MainWindow on the shared application and reads the commands it sends to the engine
 * through an EngineCommandLog. init stores a document main camera and an inset that is switched
 * off, and cleanup releases both engine cameras so that one test's reports never reach the next.
 * Device reports are raised by emitting the gui server's videoDeviceStatus signal from the test,
 * and the window's DeviceStatusQueue is checked for the box it shows and the reports it still
 * holds.
 */
#include "support/applicationfixture.h"

#include "app/corvantaapplication.h"
#include "camera/cameramanager.h"
#include "capture/virtualdevices.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "options/optionsdialog.h"
#include "ui/devicestatusqueue.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>

using nsVideoLM::DeviceKind;
using nsVideoLM::DeviceStatus;
using testsupport::appSettings;
using testsupport::EngineCommandLog;

namespace {

// Builds the inset camera's key, its name and id joined by an underscore, as it appears in the
// "pip <key>" and "releasePip <key>" lines the tests expect.
QString pipKey()
{
    return VirtualDevices::PipCameraName + QLatin1Char('_') + VirtualDevices::PipCameraId;
}

// One picture-in-picture setup to store; the default value is switched off with no camera, which
// init stores before every test.
struct PipChoice {
    bool enabled = false;
    QString identifier;
    bool mirror = false;
};

// Writes a PipChoice into the PiP settings group. An empty identifier also stores an empty camera
// name and writes no mirror entry, because that entry lives under a group named after the
// identifier.
void choosePip(const PipChoice& choice)
{
    QSettings* settings = appSettings();
    settings->beginGroup(SGroup::PiP);
    settings->setValue(SKey::Enabled, choice.enabled);
    settings->setValue(SKey::CameraIdentifier, choice.identifier);
    settings->setValue(SKey::CameraName, choice.identifier.isEmpty() ? QString() : VirtualDevices::PipCameraName);
    settings->endGroup();
    if (!choice.identifier.isEmpty())
        settings->setValue(choice.identifier + QLatin1Char('/') + SKey::MirrorAndRotate, choice.mirror);
}

// The document camera's key, built like pipKey; it is the default device id of emitDeviceStatus.
QString documentKey()
{
    return VirtualDevices::DocumentCameraName + QLatin1Char('_') + VirtualDevices::DocumentCameraId;
}

// Raises a device report as if the capture side sent it, by emitting the gui server's signal from
// the test; by default the report concerns the document camera as a camera.
void emitDeviceStatus(DeviceStatus code, const QString& message, DeviceKind kind = DeviceKind::Camera,
    const QString& id = documentKey())
{
    emit CorvantaApplication::instance()->_guiServer->videoDeviceStatus(id, kind, code, message);
}

// One device report as the capture side sends it.
struct Report {
    QString id;
    DeviceKind kind;
    DeviceStatus code;
    QString message;
};

// Waits for the window's cameras to start, then lets a recording run with a clean log.
void recordAfterStart(MainWindow& window, EngineCommandLog* log)
{
    // The first logged command shows the start has run; clearing the log afterwards leaves only
    // what the recording and later reports cause.
    QTRY_VERIFY(!log->lines.isEmpty());
    log->lines.clear();
    window.mainToolBar()->setRecordStatus(true);
}

}  // namespace

// Both types must be metatypes so that QTest::addColumn and QFETCH can carry them in the data
// tables.
Q_DECLARE_METATYPE(PipChoice)
Q_DECLARE_METATYPE(QList<Report>)

class TestCameraStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void init();
    void cleanup();
    void savedCameraStartsAfterDebounce();
    void noSavedCameraOpensOptions();
    void settingsMovedAsideAreToldBeforeTheOptions();
    void pictureInPictureRestart_data();
    void pictureInPictureRestart();
    void pictureInPictureWithoutCameraOpensOptions();
    void pipButtonShowsWhetherTheInsetIsOn();
    void deviceErrorShowsOneBoxStopsRecordingThenOpensOptions();
    void deviceErrorsQueueOneBoxAtATime();
    void repeatedReportsKnownByDeviceAndCode_data();
    void repeatedReportsKnownByDeviceAndCode();
    void cameraStartsWithoutAnOfferedSize_data();
    void cameraStartsWithoutAnOfferedSize();
    void sampleRateNoticeOnlyInforms();
    void mainCameraStartRestoresView_data();
    void mainCameraStartRestoresView();
};

// Resets the stored choice before every test; tests that need another choice change the settings
// before they build the window.
void TestCameraStartup::init()
{
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    choosePip({});
}

void TestCameraStartup::cleanup()
{
    // The engine outlives each test's window: its cameras go, and their last reports with them.
    EngineClient* engine = CorvantaApplication::instance()->_engineClient;
    emit engine->releasePipCamera(pipKey());
    emit engine->releaseMainCamera();
    // The short wait gives the event loop time to handle both releases before the next test's
    // window is built.
    QTest::qWait(50);
}

void TestCameraStartup::savedCameraStartsAfterDebounce()
{
    EngineCommandLog log;
    MainWindow window(testsupport::uiServices());
    QVERIFY2(log.lines.isEmpty(), "the cameras start from the event loop, after the window is built");
    // The start sends the text-mirroring command first, then the main camera with its stored id.
    QTRY_COMPARE(log.lines, QStringList({"mirrorText 0", "main " + VirtualDevices::DocumentCameraId}));
    // Twice the deferred-start delay gives a late options dialog time to appear; with a saved
    // camera none may.
    QTest::qWait(2 * MainWindow::DeferredStartDelayMs);
    QVERIFY(!window.findChild<OptionsDialog*>());
}

void TestCameraStartup::noSavedCameraOpensOptions()
{
    // With no main camera chosen, the start opens the options and sends no main command after the
    // mirroring one.
    testsupport::chooseMainCamera(QString());
    EngineCommandLog log;
    MainWindow window(testsupport::uiServices());
    QTRY_VERIFY(window.findChild<OptionsDialog*>());
    QPointer<OptionsDialog> options = window.findChild<OptionsDialog*>();
    QVERIFY(options->isVisible());
    QVERIFY2(!window.mainToolBar()->actionMainOptions()->isEnabled(), "one options dialog at a time");
    QTRY_COMPARE(log.lines, QStringList({"mirrorText 0"}));

    // Rejecting deletes the dialog, which turns the QPointer to null, and the options action is
    // enabled again.
    options->reject();
    QTRY_VERIFY(!options);
    QVERIFY(window.mainToolBar()->actionMainOptions()->isEnabled());
}

void TestCameraStartup::settingsMovedAsideAreToldBeforeTheOptions()
{
    // A settings file that could not be read leaves no camera chosen: the message says why
    // before the first start's options come up.
    testsupport::chooseMainCamera(QString());
    MainWindow window(testsupport::uiServices());
    window.show();
    window.reportSettingsMovedAside(QStringLiteral("/home/teacher/.config/config2.ini.bad"));
    QPointer<QMessageBox> box = window.findChild<QMessageBox*>(QStringLiteral("settingsMovedAsideMessage"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("The settings could not be read, so the program starts with its default "
                                         "settings. The old settings file was kept as "
                                         "/home/teacher/.config/config2.ini.bad."));
    // Ten deferred-start delays pass with the box open and still no options dialog: the first
    // start's options wait for the box.
    QTest::qWait(MainWindow::DeferredStartDelayMs * 10);
    QVERIFY(!window.findChild<OptionsDialog*>());

    // Only once OK closes the box do the options come up.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!box);
    QTRY_VERIFY(window.findChild<OptionsDialog*>());
    QPointer<OptionsDialog> options = window.findChild<OptionsDialog*>();
    options->reject();
    QTRY_VERIFY(!options);
}

// Each row stores before, builds the window, then stores after and restarts; pipCommands are the
// inset lines that follow the main camera's two commands.
void TestCameraStartup::pictureInPictureRestart_data()
{
    QTest::addColumn<PipChoice>("before");
    QTest::addColumn<PipChoice>("after");
    QTest::addColumn<QStringList>("pipCommands");  // of the restart after the change
    QTest::addColumn<bool>("buttonChecked");

    const QString PipKey = pipKey();
    const PipChoice on{true, VirtualDevices::PipCameraId, false};
    const PipChoice mirrored{true, VirtualDevices::PipCameraId, true};
    const PipChoice off{false, VirtualDevices::PipCameraId, false};
    // The default choice, off with no camera, as init stores it.
    const PipChoice none;
    QTest::newRow("switched off: released, button unchecked") << on << off << QStringList{"releasePip " + PipKey}
                                                               << false;
    // Starting the same camera again does not release it first; its pip and geometry commands are
    // sent anew.
    QTest::newRow("same camera: not released, sent again")
        << on << on << QStringList{"pip " + PipKey + " mirror=0", "pipGeometry " + PipKey} << true;
    QTest::newRow("only its mirror changed: not released")
        << on << mirrored << QStringList{"pip " + PipKey + " mirror=1", "pipGeometry " + PipKey} << true;
    QTest::newRow("switched on") << none << on
                                 << QStringList{"pip " + PipKey + " mirror=0", "pipGeometry " + PipKey} << true;
}

void TestCameraStartup::pictureInPictureRestart()
{
    QFETCH(PipChoice, before);
    QFETCH(PipChoice, after);
    QFETCH(QStringList, pipCommands);
    QFETCH(bool, buttonChecked);

    choosePip(before);
    MainWindow window(testsupport::uiServices());
    // The log is made after the window but still sees its first start, which runs from the event
    // loop.
    EngineCommandLog log;
    // The first start must finish before the log is cleared, or its commands would mix with the
    // restart's.
    QTRY_VERIFY(!log.lines.isEmpty());

    choosePip(after);
    log.lines.clear();
    // The restart's commands are compared without waiting, so startVideoDeviceCore has sent them
    // all by the time it returns.
    window.startVideoDeviceCore();
    QCOMPARE(log.lines, QStringList({"mirrorText 0", "main " + VirtualDevices::DocumentCameraId}) + pipCommands);
    QCOMPARE(window.mainToolBar()->actionPip()->isChecked(), buttonChecked);
}

void TestCameraStartup::pictureInPictureWithoutCameraOpensOptions()
{
    // Inset switched on without a camera: the main camera still starts, the stored enabled flag is
    // turned off and the options open to choose one.
    choosePip({true, QString(), false});
    EngineCommandLog log;
    MainWindow window(testsupport::uiServices());
    QTRY_VERIFY(window.findChild<OptionsDialog*>());
    QCOMPARE(log.lines, QStringList({"mirrorText 0", "main " + VirtualDevices::DocumentCameraId}));
    QCOMPARE(appSettings()->value("PictureInPicture/enabled").toBool(), false);
    window.findChild<OptionsDialog*>()->reject();
}

void TestCameraStartup::pipButtonShowsWhetherTheInsetIsOn()
{
    MainWindow window(testsupport::uiServices());
    EngineCommandLog log;
    QTRY_VERIFY(!log.lines.isEmpty());
    QAbstractButton* pip = window.mainToolBar()->actionPip();
    QVERIFY(!pip->isChecked());

    // Switched on without an inset camera: the start switches it off again and asks for one.
    pip->click();
    QTRY_VERIFY(window.findChild<OptionsDialog*>());
    QCOMPARE(appSettings()->value("PictureInPicture/enabled").toBool(), false);
    QVERIFY2(!pip->isChecked(), "no inset is shown");

    // The options switch it on with a camera; the button lights as they close.
    QPointer<OptionsDialog> options = window.findChild<OptionsDialog*>();
    // Checking the box and accepting lights the button at once, before the restart's pip command
    // reaches the log, and it stays lit afterwards.
    options->findChild<QCheckBox*>(QStringLiteral("pipModeCheckBox"))->setChecked(true);
    options->accept();
    QVERIFY(pip->isChecked());
    QTRY_COMPARE(log.linesStartingWith("pip "), QStringList({"pip " + pipKey() + " mirror=0"}));
    QVERIFY(pip->isChecked());
    QTRY_VERIFY(!options);

    // Switched off in options that are then cancelled: the setting is what counts.
    window.mainToolBar()->actionMainOptions()->click();
    // The assignment inside QTRY_VERIFY waits for the new dialog and keeps a guarded pointer to
    // it.
    QTRY_VERIFY(options = window.findChild<OptionsDialog*>());
    // The setting is changed behind the open dialog, so rejecting it must read the setting to
    // uncheck the button.
    choosePip({false, VirtualDevices::PipCameraId, false});
    options->reject();
    QVERIFY(!pip->isChecked());
}

void TestCameraStartup::deviceErrorShowsOneBoxStopsRecordingThenOpensOptions()
{
    MainWindow window(testsupport::uiServices());
    EngineCommandLog log;
    recordAfterStart(window, &log);
    DeviceStatusQueue* statuses = window.deviceStatusQueue();

    // The capture side repeats its report; the first one is only queued while it emits.
    emitDeviceStatus(DeviceStatus::NoSession, "Camera vanished");
    QVERIFY(!statuses->currentBox());
    // The second copy comes before any box is open, and it opens the one box.
    emitDeviceStatus(DeviceStatus::NoSession, "Camera vanished");
    QTRY_VERIFY(statuses->currentBox());
    // A third copy while that box is open is dropped, so nothing is left pending.
    emitDeviceStatus(DeviceStatus::NoSession, "Camera vanished");
    QTest::qWait(20);

    QPointer<QMessageBox> box = statuses->currentBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Capture device error"));
    QCOMPARE(box->text(), QStringLiteral("Error# -7\nCamera vanished"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(statuses->pendingCount(), 0);
    // The error stops the running recording, the only engine command since the log was cleared.
    QCOMPARE(log.lines, QStringList({"stopRecord"}));
    QVERIFY(!window.mainToolBar()->isRecording());
    QVERIFY(!window.findChild<OptionsDialog*>());

    // The options open only after the error box is dismissed.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!box);
    QTRY_VERIFY(window.findChild<OptionsDialog*>());
    window.findChild<OptionsDialog*>()->reject();
}

void TestCameraStartup::deviceErrorsQueueOneBoxAtATime()
{
    MainWindow window(testsupport::uiServices());
    DeviceStatusQueue* statuses = window.deviceStatusQueue();
    // The repeated first report is dropped, so only the second waits behind the open box.
    emitDeviceStatus(DeviceStatus::NoSession, "first");
    emitDeviceStatus(DeviceStatus::StartFailed, "second");
    emitDeviceStatus(DeviceStatus::NoSession, "first");
    QTRY_VERIFY(statuses->currentBox());
    QTRY_COMPARE(statuses->pendingCount(), 1);
    QCOMPARE(statuses->currentBox()->text(), QStringLiteral("Error# -7\nfirst"));

    // Clicking OK shows the next pending box at once, without a wait; after the last one no box
    // remains.
    statuses->currentBox()->button(QMessageBox::Ok)->click();
    QVERIFY(statuses->currentBox());
    QCOMPARE(statuses->currentBox()->text(), QStringLiteral("Error# -8\nsecond"));
    statuses->currentBox()->button(QMessageBox::Ok)->click();
    QVERIFY(!statuses->currentBox());
    // Closed error boxes can lead to options, as the previous test shows; any that opened are
    // rejected before the window goes.
    for (OptionsDialog* options : window.findChildren<OptionsDialog*>())
        options->reject();
}

// The rows show that a repeat is known by device id, kind and status code together, not by its
// text.
void TestCameraStartup::repeatedReportsKnownByDeviceAndCode_data()
{
    QTest::addColumn<QList<Report>>("reports");
    QTest::addColumn<QStringList>("boxes");

    const QString key = documentKey();
    const QString webcam = QStringLiteral("Cant add input device USB Webcam");
    QTest::newRow("same camera and code, other text: one box")
        << QList<Report>{{key, DeviceKind::Camera, DeviceStatus::RuntimeError, "Capture error code5"},
               {key, DeviceKind::Camera, DeviceStatus::RuntimeError, "Capture error code19"}}
        << QStringList{"Error# -3\nCapture error code5"};
    // Same id and text but a microphone instead of a camera counts as a different device.
    QTest::newRow("a camera and its microphone, one name: two boxes")
        << QList<Report>{{key, DeviceKind::Camera, DeviceStatus::InputRefused, webcam},
               {key, DeviceKind::Microphone, DeviceStatus::InputRefused, webcam}}
        << QStringList{"Error# -5\n" + webcam, "Error# -5\n" + webcam};
    QTest::newRow("same text, other code: two boxes")
        << QList<Report>{{key, DeviceKind::Camera, DeviceStatus::NoSession, "Camera vanished"},
               {key, DeviceKind::Camera, DeviceStatus::StartFailed, "Camera vanished"}}
        << QStringList{"Error# -7\nCamera vanished", "Error# -8\nCamera vanished"};
    QTest::newRow("same text and code, other camera: two boxes")
        << QList<Report>{{key, DeviceKind::Camera, DeviceStatus::RuntimeError, "Capture error code5"},
               {pipKey(), DeviceKind::Camera, DeviceStatus::RuntimeError, "Capture error code5"}}
        << QStringList{"Error# -3\nCapture error code5", "Error# -3\nCapture error code5"};
}

void TestCameraStartup::repeatedReportsKnownByDeviceAndCode()
{
    QFETCH(QList<Report>, reports);
    QFETCH(QStringList, boxes);

    MainWindow window(testsupport::uiServices());
    DeviceStatusQueue* statuses = window.deviceStatusQueue();
    // Each report comes twice, the second time while the first one's box is open.
    for (const Report& report : qAsConst(reports))
        emitDeviceStatus(report.code, report.message, report.kind, report.id);
    // The first box must be open before the repeats go out, so that they arrive while it shows.
    QTRY_VERIFY(statuses->currentBox());
    for (const Report& report : qAsConst(reports))
        emitDeviceStatus(report.code, report.message + " again", report.kind, report.id);
    QTest::qWait(20);

    QStringList shown;
    // Each OK closes one box and brings up the next queued one, so the loop collects every box in
    // order until none is left.
    while (QMessageBox* box = statuses->currentBox()) {
        shown << box->text();
        box->button(QMessageBox::Ok)->click();
    }
    QCOMPARE(shown, boxes);
    for (OptionsDialog* options : window.findChildren<OptionsDialog*>())
        options->reject();
}

// A stored size the camera does not offer makes it open at another one: missing or negative gives
// 1920x1080, far too large gives 3840x2160.
void TestCameraStartup::cameraStartsWithoutAnOfferedSize_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("opened");
    QTest::newRow("missing") << QVariant() << QSize(1920, 1080);
    QTest::newRow("negative") << QVariant(QSize(-1, -1)) << QSize(1920, 1080);
    QTest::newRow("far too large") << QVariant(QSize(20000, 20000)) << QSize(3840, 2160);
}

void TestCameraStartup::cameraStartsWithoutAnOfferedSize()
{
    QFETCH(QVariant, stored);
    QFETCH(QSize, opened);

    const QString resolutionKey = SGroup::MainCamera + QLatin1Char('/') + SKey::Resolution;
    if (stored.isValid())
        appSettings()->setValue(resolutionKey, stored);
    else
        appSettings()->remove(resolutionKey);
    // The spy is set up before the window so that the start's signal cannot be missed.
    QSignalSpy started(CorvantaApplication::instance()->_guiServer, &GuiInterface::mainCameraStarted);
    MainWindow window(testsupport::uiServices());
    QVERIFY(started.wait(5000));
    // A short wait lets the window's labels take the size the camera reported.
    QTest::qWait(50);

    QCOMPARE(CorvantaApplication::instance()->_acceptor->cameraManager()->mianCameraResolution(), opened);
    // The window's status row and the main toolbar show that size, not the stored one.
    const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("cameraResolutionLabel"));
    // Two labels carry this object name, one in the status row and one in the toolbar.
    QCOMPARE(labels.size(), 2);
    for (QLabel* label : labels)
        QCOMPARE(label->text(), QString("Video: <b>%1x%2</b>").arg(opened.width()).arg(opened.height()));
    QVERIFY(!window.deviceStatusQueue()->currentBox());
    QVERIFY(!window.findChild<OptionsDialog*>());
}

void TestCameraStartup::sampleRateNoticeOnlyInforms()
{
    MainWindow window(testsupport::uiServices());
    EngineCommandLog log;
    recordAfterStart(window, &log);
    DeviceStatusQueue* statuses = window.deviceStatusQueue();

    // A Running report opens no box, since the first box that shows is the sample-rate notice.
    emitDeviceStatus(DeviceStatus::Running, QString());
    emitDeviceStatus(DeviceStatus::SampleRateWarning, "The microphone does not take 44.1 kHz", DeviceKind::Microphone);
    QTRY_VERIFY(statuses->currentBox());
    QMessageBox* box = statuses->currentBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Capture device information"));
    QCOMPARE(box->text(), QStringLiteral("The microphone does not take 44.1 kHz"));
    QCOMPARE(box->icon(), QMessageBox::Information);
    box->button(QMessageBox::Ok)->click();
    QTest::qWait(20);

    QVERIFY(!statuses->currentBox());
    // An information box sends no engine command, leaves the recording on and brings up no
    // options.
    QVERIFY(log.lines.isEmpty());
    QVERIFY(window.mainToolBar()->isRecording());
    QVERIFY(!window.findChild<OptionsDialog*>());
}

void TestCameraStartup::mainCameraStartRestoresView_data()
{
    // zoom is the factor the toolbar shows after the start and commands are the rotate and mirror
    // lines sent; a zero, negative, unreadable or NaN stored zoom falls back to 1.
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QVariant>("storedZoom");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QStringList>("commands");

    const QStringList turned{"rotate 3", "mirror 1"};
    QTest::newRow("stored view") << true << QVariant(2.0) << 2.0 << turned;
    QTest::newRow("zoom 0 counts as 1") << true << QVariant(0) << 1.0 << turned;
    QTest::newRow("negative zoom counts as 1") << true << QVariant(-3.5) << 1.0 << turned;
    QTest::newRow("unreadable zoom counts as 1") << true << QVariant("abc") << 1.0 << turned;
    QTest::newRow("zoom not a number counts as 1") << true << QVariant("nan") << 1.0 << turned;
    // With refresh off the stored view is ignored: zoom stays 1 and no rotate or mirror command
    // goes out.
    QTest::newRow("not kept: left as it is") << false << QVariant(2.0) << 1.0 << QStringList();
}

void TestCameraStartup::mainCameraStartRestoresView()
{
    QFETCH(bool, refresh);
    QFETCH(QVariant, storedZoom);
    QFETCH(double, zoom);
    QFETCH(QStringList, commands);

    QSettings* settings = appSettings();
    settings->setValue("mainWindow/refreshZoomRotateMirror", refresh);
    settings->setValue("mainWindow/zoom", storedZoom);
    settings->setValue("mainWindow/rotate", 3);
    settings->setValue("mainWindow/mirror", true);
    MainWindow window(testsupport::uiServices());
    EngineCommandLog log;

    // The start is raised by emitting mainCameraStarted, and the stored view is compared right
    // after, without waiting.
    emit CorvantaApplication::instance()->_guiServer->mainCameraStarted(VirtualDevices::DocumentCameraId);
    QCOMPARE(log.linesStartingWith("rotate") + log.linesStartingWith("mirror"), commands);
    // The zoom control keeps the factor on its slider's steps (2^(1/24) apart).
    QVERIFY2(std::abs(window.mainToolBar()->zoomValue() / zoom - 1.0) < 0.015,
        qPrintable(QString::number(window.mainToolBar()->zoomValue())));
    // Refresh is set back on so that later tests start with the view kept.
    settings->setValue("mainWindow/refreshZoomRotateMirror", true);
}

LUMORA_APPLICATION_TEST_MAIN(TestCameraStartup)
#include "tst_camerastartup.moc"
