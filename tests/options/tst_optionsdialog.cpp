/*
 * Runs the options dialog and the picture-in-picture settings dialog inside the application built
 * by the test fixture, with its engine and GUI buses live. A BusLog listens on the application's
 * bus and turns each camera, viewport and cursor command into one text line. The tests compare
 * those lines with the sequence the dialogs must send while opening and closing. init stores the
 * document camera as main, with a microphone and an audio codec, and clears the inset group.
 * cleanup releases both cameras and waits briefly. Other tests check the codec lists, where the
 * inset sits in the rendered preview, the settings written on OK or Cancel, and the browse
 * buttons.
 */
#include "support/applicationfixture.h"
#include "support/virtualcamerafixtures.h"

#include "app/corvantaapplication.h"
#include "capture/virtualdevices.h"
#include "core/cursortypes.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "options/camerasoptionspage.h"
#include "options/optionsdialog.h"
#include "options/pipsettings.h"
#include "recording/encodehelper.h"
#include "recording/recordmanager.h"
#include "ui/maintoolbarwidget.h"
#include "ui/mainwindow.h"
#include "view/browsebutton.h"
#include "view/sceneviewport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

namespace {

using testsupport::appSettings;

// init stores this as the audio codec, and it returns in the expected main-camera log line as
// audio=86018.
constexpr int AacCodecId = 86018;

// Built as name, underscore, id; the expected log lines rely on it equalling what cameraCfgKey
// gives for the virtual document camera.
QString docKey()
{
    return VirtualDevices::DocumentCameraName + QLatin1Char('_') + VirtualDevices::DocumentCameraId;
}

QString pipKey()
{
    return VirtualDevices::PipCameraName + QLatin1Char('_') + VirtualDevices::PipCameraId;
}

// Every camera built here asks for 1280x720; the corner-placement test overrides the main camera's
// resolution afterwards.
nsVideoLM::CameraCfg virtualCamera(const QString& name, const QString& id)
{
    nsVideoLM::CameraCfg camera;
    camera.devName = name;
    camera.devUniqueID = id;
    camera.resolution = QSize(1280, 720);
    return camera;
}

// The camera, view and cursor traffic of the bus, one line per command.
class BusLog : public QObject
{
public:
    // Connects at construction, so the log sees only traffic sent after it is created; tests
    // create it just before the dialog whose commands they check.
    BusLog()
    {
        const MessageBus bus = CorvantaApplication::instance()->bus();
        EngineClient* engine = bus.engineClient;
        // Every connection appends through this one lambda, so the line order is the order in
        // which the signals reach the log.
        auto add = [this](const QString& line) { lines.append(line); };
        connect(engine, &EngineInterface::beginPanViewport, this, [add] { add(QStringLiteral("beginPan")); });
        connect(engine, &EngineInterface::panViewportBy, this, [add] { add(QStringLiteral("pan")); });
        connect(engine, &EngineInterface::endPanViewport, this, [add] { add(QStringLiteral("endPan")); });
        connect(engine, &EngineInterface::setMainCamera, this,
            [add](const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg& mic, const record::RecordOptions& opt) {
                // The main-camera line also carries the microphone id and the audio codec id. A
                // test can then tell a restore with the stored microphone (audio=86018) from a
                // switch without one (mic= audio=-1).
                add(QStringLiteral("main %1 mic=%2 audio=%3")
                        .arg(nsVideoLM::cameraCfgKey(camera), mic.devUniqueID)
                        .arg(opt.audioCodecId));
            });
        connect(engine, &EngineInterface::releaseMainCamera, this, [add] { add(QStringLiteral("releaseMain")); });
        connect(engine, &EngineInterface::setPipCamera, this,
            [add](const nsVideoLM::CameraCfg& camera) { add(QStringLiteral("pip ") + nsVideoLM::cameraCfgKey(camera)); });
        connect(engine, &EngineInterface::releasePipCamera, this,
            [add](const QString& key) { add(QStringLiteral("releasePip ") + key); });
        connect(engine, &EngineInterface::setPipGeometry, this,
            [add](const QString& key, const nsVideoLM::PipGeometry& g) {
                // Position, size and top flag are printed as plain numbers, for example "at=3
                // size=0.4 top=0".
                add(QStringLiteral("geometry %1 at=%2 size=%3 top=%4").arg(key).arg(g.position).arg(g.size).arg(g.showOnTop));
            });
        connect(engine, &EngineInterface::beginPipTransform, this,
            [add](const QString& key) { add(QStringLiteral("beginPipTransform ") + key); });
        connect(engine, &EngineInterface::endPipTransform, this,
            [add](const QString& key) { add(QStringLiteral("endPipTransform ") + key); });
        connect(bus.guiClient, &GuiInterface::saveCursor, this, [add] { add(QStringLiteral("saveCursor")); });
        connect(bus.guiClient, &GuiInterface::setCustomCursor, this,
            [add](const CursorTypes& type, int) { add(QStringLiteral("cursor %1").arg(type.value())); });
        connect(bus.guiClient, &GuiInterface::refreshSaveCursor, this, [add] { add(QStringLiteral("refreshSaveCursor")); });
    }
    // Returns what was logged so far and empties the list, so the next comparison sees only
    // commands sent after this call.
    QStringList takeLines()
    {
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }
    QStringList lines;
};

// Uses the fixture's UI services, and passes the view a dialog sets on to the application.
OptionsServices optionsServices()
{
    OptionsServices services;
    services.ui = testsupport::uiServices();
    services.setView = [](ViewOut* view) { CorvantaApplication::instance()->setView(view); };
    return services;
}

// Writes a whole inset group for the virtual inset camera at 1280x720. The position, size and top
// flag are what the close sequence must restore: storePip(true, 3, 0.4, false) leads to the
// expected line "geometry <key> at=3 size=0.4 top=0".
void storePip(bool enabled, int position, double size, bool onTop)
{
    QSettings* settings = appSettings();
    settings->beginGroup(SGroup::PiP);
    settings->setValue(SKey::Enabled, enabled);
    settings->setValue(SKey::CameraName, VirtualDevices::PipCameraName);
    settings->setValue(SKey::CameraIdentifier, VirtualDevices::PipCameraId);
    settings->setValue(SKey::Resolution, QSize(1280, 720));
    settings->setValue(SKey::Position, position);
    settings->setValue(SKey::Size, size);
    settings->setValue(SKey::ShowOnTop, onTop);
    settings->endGroup();
}

}  // namespace

class TestOptionsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::prepareApplication(); }
    void init();
    void cleanup();

    void recordPageListsTheCatalogue();
    void insetDialogBusTraffic_data();
    void insetDialogBusTraffic();
    void insetDialogInput();
    void insetPreviewSitsInTheCornerOfThePicture_data();
    void insetPreviewSitsInTheCornerOfThePicture();
    void insetDialogFromDevicePage_data();
    void insetDialogFromDevicePage();
    void optionsFromBottomBarRestartCameraAtNewSize();
    void folderFieldsHaveFlatBrowseButtons();
};

// Resets the stored main camera, microphone, audio codec, inset group and the dialog's remembered
// page, so each test starts the same way whatever the previous one changed.
void TestOptionsDialog::init()
{
    testsupport::chooseMainCamera(VirtualDevices::DocumentCameraId);
    appSettings()->setValue(QStringLiteral("mainCamera/microphoneIdentifier"), VirtualDevices::MicrophoneId);
    appSettings()->setValue(QStringLiteral("recording/audioCodecID"), AacCodecId);
    appSettings()->remove(SGroup::PiP);
    OptionsDialog::currenntPage = 0;
}

// Sends both releases through the engine client, then gives the event loop 50 ms to process them
// before the next test opens cameras.
void TestOptionsDialog::cleanup()
{
    EngineClient* engine = CorvantaApplication::instance()->_engineClient;
    emit engine->releasePipCamera(pipKey());
    emit engine->releaseMainCamera();
    QTest::qWait(50);
}

// The video box must list the encode helper's catalogue item by item, showing the description with
// the id as data, and must be disabled.
void TestOptionsDialog::recordPageListsTheCatalogue()
{
    OptionsDialog dialog(optionsServices());
    auto* video = dialog.findChild<QComboBox*>(QStringLiteral("videoCompressionComboBox"));
    const QList<record::InfoMedia> videoCodecs = EncodeHelper::availableVideoCodecs();
    QCOMPARE(video->count(), videoCodecs.size());
    for (int i = 0; i < videoCodecs.size(); ++i) {
        QCOMPARE(video->itemText(i), videoCodecs.at(i).description);
        QCOMPARE(video->itemData(i).toInt(), videoCodecs.at(i).id);
    }
    QVERIFY(!video->isEnabled());

    // The audio box shows each codec name once, in sorted order. The expected list is therefore
    // the catalogue for the current video codec, sorted and with duplicates removed, and Auto must
    // head it.
    QStringList audioNames;
    for (const record::InfoMedia& codec : EncodeHelper::availableAudioCodecs(video->currentData().toInt()))
        audioNames.append(codec.name);
    std::sort(audioNames.begin(), audioNames.end());
    audioNames.removeDuplicates();
    auto* audio = dialog.findChild<QComboBox*>(QStringLiteral("audioCompressorComboBox"));
    QStringList shown;
    for (int i = 0; i < audio->count(); ++i)
        shown.append(audio->itemText(i));
    QCOMPARE(shown, audioNames);
    QCOMPARE(shown.first(), QStringLiteral("Auto"));

    auto* formats = dialog.findChild<QComboBox*>(QStringLiteral("audioFormatComboBox"));
    // Picking aac must fill the format box with at least one entry.
    audio->setCurrentIndex(audio->findText(QStringLiteral("aac")));
    QVERIFY(formats->count() > 0);
    QVERIFY2(formats->currentText().contains(QStringLiteral(" kHz, ")), qPrintable(formats->currentText()));
}

// Each row lists the lines expected after the dialog closes. With the inset enabled, the stored
// inset comes back with its stored geometry (at=3 size=0.4 top=0). With it disabled, only the
// preview's inset is released. With no stored main camera, the main camera is released instead of
// restarted.
void TestOptionsDialog::insetDialogBusTraffic_data()
{
    QTest::addColumn<bool>("pipEnabled");
    QTest::addColumn<bool>("mainStored");
    QTest::addColumn<QStringList>("closing");
    // Tail of the restored main-camera line: the stored microphone followed by the stored audio
    // codec id.
    const QString mic = VirtualDevices::MicrophoneId + QStringLiteral(" audio=%1").arg(AacCodecId);
    QTest::newRow("inset on: stored cameras back, with microphone and stored top flag")
        << true << true
        << QStringList{"endPipTransform " + pipKey(), "main " + docKey() + " mic=" + mic, "releasePip " + pipKey(),
               "pip " + pipKey(), "geometry " + pipKey() + " at=3 size=0.4 top=0", "beginPan", "pan", "endPan",
               "refreshSaveCursor"};
    QTest::newRow("inset off: the preview's inset released")
        << false << true
        << QStringList{"endPipTransform " + pipKey(), "main " + docKey() + " mic=" + mic, "releasePip " + pipKey(),
               "beginPan", "pan", "endPan", "refreshSaveCursor"};
    QTest::newRow("no stored main camera: released")
        << false << false
        << QStringList{"endPipTransform " + pipKey(), "releaseMain", "releasePip " + pipKey(), "beginPan", "pan",
               "endPan", "refreshSaveCursor"};
}

// On opening, the dialog pans once and switches the main camera with no microphone (audio=-1). It
// releases the stored inset only when one is enabled, then starts the preview inset with the
// geometry passed in (at=1 size=0.25 top=0). Finally it enters transform mode and saves and
// changes the cursor.
void TestOptionsDialog::insetDialogBusTraffic()
{
    QFETCH(bool, pipEnabled);
    QFETCH(bool, mainStored);
    QFETCH(QStringList, closing);
    storePip(pipEnabled, 3, 0.4, false);
    // An empty identifier clears the stored main camera, which turns the restore into a release.
    if (!mainStored)
        testsupport::chooseMainCamera(QString());

    nsVideoLM::PipGeometry geometry;
    geometry.position = 1;
    geometry.size = 0.25;
    geometry.showOnTop = false;
    const nsVideoLM::CameraCfg main = virtualCamera(VirtualDevices::DocumentCameraName, VirtualDevices::DocumentCameraId);
    const nsVideoLM::CameraCfg pip = virtualCamera(VirtualDevices::PipCameraName, VirtualDevices::PipCameraId);
    BusLog log;
    // Held in a unique_ptr so the test can destroy it at a chosen point; the closing lines are
    // compared after reset, so commands sent while the dialog is destroyed are included.
    auto dialog = std::make_unique<PipSettings>(optionsServices(), nullptr, &geometry, &main, &pip);
    QStringList opening{"beginPan", "pan", "endPan", "main " + docKey() + " mic= audio=-1"};
    if (pipEnabled)
        opening << "releasePip " + pipKey();
    opening << "pip " + pipKey() << "geometry " + pipKey() + " at=1 size=0.25 top=0"
            << "beginPipTransform " + pipKey() << "saveCursor" << "cursor 1";
    QCOMPARE(log.takeLines(), opening);
    QVERIFY(dialog->findChild<SceneViewport*>()->isPipTransformMode());

    dialog->reject();
    dialog.reset();
    QCOMPARE(log.takeLines(), closing);
}

// The dialog edits the geometry struct through the pointer given to its constructor, so the test
// reads the result straight from that struct.
void TestOptionsDialog::insetDialogInput()
{
    nsVideoLM::PipGeometry geometry;
    geometry.position = nsVideoLM::PipGeometry::Floating;
    geometry.size = 0.3;
    geometry.showOnTop = true;
    const nsVideoLM::CameraCfg main = virtualCamera(VirtualDevices::DocumentCameraName, VirtualDevices::DocumentCameraId);
    const nsVideoLM::CameraCfg pip = virtualCamera(VirtualDevices::PipCameraName, VirtualDevices::PipCameraId);
    BusLog log;
    PipSettings dialog(optionsServices(), nullptr, &geometry, &main, &pip);
    QVERIFY2(log.lines.first().startsWith("geometry "), "a stored top flag is sent before the cameras switch");
    const QStringList corners{"leftTopCheckBox", "rightTopCheckBox", "leftBottomCheckBox", "rightBottomCheckBox"};
    for (const QString& corner : corners)
        QVERIFY2(!dialog.findChild<QCheckBox*>(corner)->isChecked(), "floating: no corner checked");
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("pipTopmostCheckBox"))->isChecked());
    log.lines.clear();

    // Clicks bottom right (position 3), then top left (position 0) twice. The second click on an
    // already checked corner must keep it checked and still send geometry, which is why three
    // lines are expected.
    for (int position : {3, 0, 0}) {
        auto* box = dialog.findChild<QCheckBox*>(corners.at(position == 3 ? 3 : 0));
        box->click();
        QCOMPARE(geometry.position, position);
        QVERIFY2(box->isChecked(), "a click on the checked corner keeps it");
    }
    QCOMPARE(log.takeLines(), (QStringList{"geometry " + pipKey() + " at=3 size=0.3 top=1",
                                  "geometry " + pipKey() + " at=0 size=0.3 top=1",
                                  "geometry " + pipKey() + " at=0 size=0.3 top=1"}));

    // A drag reported by the engine changes place and size, not the top flag.
    nsVideoLM::PipGeometry reported;
    // Position 2 is the bottom-left corner, as the leftBottomCheckBox check after the signal
    // confirms.
    reported.position = 2;
    reported.floatingPosition = QPointF(0.1, 0.2);
    reported.size = 0.5;
    reported.showOnTop = false;
    // Emitting savePipGeometry on the GUI client delivers the engine's report. The dialog must
    // take place, floating point and size from it, while keeping its own top flag on.
    emit CorvantaApplication::instance()->_guiClient->savePipGeometry(pipKey(), reported);
    QCOMPARE(geometry.position, 2);
    QCOMPARE(geometry.size, 0.5);
    QCOMPARE(geometry.floatingPosition, QPointF(0.1, 0.2));
    QVERIFY(geometry.showOnTop);
    QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("leftBottomCheckBox"))->isChecked());

    // The single line after toggling top uses the reported place and size with top=0, which shows
    // the report was kept.
    dialog.findChild<QCheckBox*>(QStringLiteral("pipTopmostCheckBox"))->click();
    QVERIFY(!geometry.showOnTop);
    QCOMPARE(log.takeLines(), QStringList{"geometry " + pipKey() + " at=2 size=0.5 top=0"});
}

// Four corners for each of two main-camera shapes; the inset camera is 640x480 at size 0.4 in
// every row.
void TestOptionsDialog::insetPreviewSitsInTheCornerOfThePicture_data()
{
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<int>("corner");
    // The preview is wider than 4:3 and narrower than 16:9.
    const struct {
        const char* name;
        QSize camera;
    } shapes[] = {
        {"16:9, bars above and below", QSize(1280, 720)},
        {"4:3, bars left and right", QSize(640, 480)},
    };
    // Indexes follow the PipGeometry positions 0 to 3, matching the corner check boxes used in the
    // input test.
    const char* const corners[] = {"top left", "top right", "bottom left", "bottom right"};
    for (const auto& shape : shapes) {
        for (int corner = 0; corner < 4; ++corner)
            QTest::addRow("%s, %s", shape.name, corners[corner]) << shape.camera << corner;
    }
}

// The preview shows the inset where the live view and a recording put it: in its corner of the
// picture, not over the bars beside it.
void TestOptionsDialog::insetPreviewSitsInTheCornerOfThePicture()
{
    QFETCH(QSize, camera);
    QFETCH(int, corner);
    nsVideoLM::PipGeometry geometry;
    geometry.position = corner;
    geometry.size = 0.4;
    nsVideoLM::CameraCfg main = virtualCamera(VirtualDevices::DocumentCameraName, VirtualDevices::DocumentCameraId);
    main.resolution = camera;
    nsVideoLM::CameraCfg pip = virtualCamera(VirtualDevices::PipCameraName, VirtualDevices::PipCameraId);
    pip.resolution = QSize(640, 480);
    PipSettings dialog(optionsServices(), nullptr, &geometry, &main, &pip);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The preview draws from the acceptor's scene, so the frame is taken from there after a forced
    // redraw.
    DrawEngineScene* scene = CorvantaApplication::instance()->_acceptor->scene();
    const QSize preview = dialog.findChild<SceneViewport*>()->size();
    QImage frame;
    QString fault = QStringLiteral("no frame");
    // Retries for up to 10 seconds. Each attempt forces a redraw, copies the result image and
    // records why it fails: a frame of a different size from the preview widget, or the message
    // from insetOutOfCorner. An empty message means the inset sits in its corner of the picture.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (scene->redrawForce(), frame = scene->resultImage() ? scene->resultImage()->copy() : QImage(),
         fault = frame.size() == preview ? testsupport::insetOutOfCorner(frame, corner, geometry.size, pip.resolution)
                                         : QStringLiteral("the frame is not the preview's size"))
            .isEmpty(),
        qPrintable(fault), 10000);
    // The case needs bars: the picture has another shape than the preview.
    const QRect picture = testsupport::documentCameraArea(frame);
    // A picture more than 4 pixels narrower or shorter than the frame shows there are bars;
    // otherwise the corner check could not tell picture from preview.
    QVERIFY2(picture.width() < frame.width() - 4 || picture.height() < frame.height() - 4,
             qPrintable(testsupport::rectText(picture)));
    dialog.reject();
}

void TestOptionsDialog::insetDialogFromDevicePage_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK stores the geometry") << true;
    QTest::newRow("Cancel stores nothing") << false;
}

// Stored values start at position 0 with top on. Because the inset dialog runs modally from the
// device page's button, a zero timer queued before the click finds it as the active modal widget.
// The timer then moves the inset to bottom right, turns top off, and presses OK or Cancel.
void TestOptionsDialog::insetDialogFromDevicePage()
{
    QFETCH(bool, accept);
    storePip(true, 0, 0.3, true);
    OptionsDialog options(optionsServices());
    auto* page = options.findChild<CamerasOptionsPage*>();
    BusLog log;
    QTimer::singleShot(0, this, [accept] {
        auto* dialog = qobject_cast<PipSettings*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox*>(QStringLiteral("rightBottomCheckBox"))->click();
        dialog->findChild<QCheckBox*>(QStringLiteral("pipTopmostCheckBox"))->click();
        QAbstractButton* button = dialog->findChild<QDialogButtonBox*>()->button(
            accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        button->click();
    });
    options.findChild<QPushButton*>(QStringLiteral("pipSettingsButton"))->click();
    // Once the modal call returns, OK has stored position 3 with top off, and Cancel leaves 0 with
    // top on.
    QCOMPARE(appSettings()->value("PictureInPicture/position").toInt(), accept ? 3 : 0);
    QCOMPARE(appSettings()->value("PictureInPicture/showOnTop").toBool(), !accept);
    // The close sequence ran after the write: the restored inset is placed as just stored.
    QVERIFY2(log.lines.contains(QStringLiteral("geometry %1 at=%2 size=0.3 top=%3")
                                    .arg(pipKey()).arg(accept ? 3 : 0).arg(accept ? 0 : 1)),
        qPrintable(log.lines.join(QLatin1Char('\n'))));
    Q_UNUSED(page)
}

// A bare BrowseButton shows one ellipsis character and is flat, while every one inside the options
// dialog must show three full stops.
void TestOptionsDialog::folderFieldsHaveFlatBrowseButtons()
{
    BrowseButton plain;
    QCOMPARE(plain.text(), QString(QChar(0x2026)));
    QVERIFY(plain.isFlat());

    OptionsDialog dialog(optionsServices());
    QStringList names;
    for (BrowseButton* button : dialog.findChildren<BrowseButton*>()) {
        names << button->objectName();
        QVERIFY(button->isFlat());
        QCOMPARE(button->text(), QStringLiteral("..."));
        // The application style sheet makes it at least 28 pixels each way, the form at most 30 wide.
        button->ensurePolished();
        // Takes the larger of hint and minimum in each direction, because either one can carry the
        // style sheet's size.
        const QSize size = button->sizeHint().expandedTo(button->minimumSize());
        QVERIFY2(size.width() >= 28 && size.height() >= 28, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QCOMPARE(button->maximumWidth(), 30);
    }
    names.sort();
    // Three buttons share one object name, so a findChild by that name would reach only one of
    // them; the loop checks them all.
    QCOMPARE(names, QStringList({"saveToBrowseButton", "saveToBrowseButton", "saveToBrowseButton",
                        "saveToFolderBrowseButton"}));
}

// Waits for the main window to start the main camera at 1280x720, then picks 640x480 in the
// options dialog and saves.
void TestOptionsDialog::optionsFromBottomBarRestartCameraAtNewSize()
{
    MainWindow window(testsupport::uiServices());
    window.show();
    QList<QSize> started;
    connect(CorvantaApplication::instance()->_engineClient, &EngineInterface::setMainCamera, &window,
        [&started](const nsVideoLM::CameraCfg& camera, const nsVideoLM::MicCfg&, const record::RecordOptions&) {
            started.append(camera.resolution);
        });
    QTRY_COMPARE(started, QList<QSize>{QSize(1280, 720)});
    // Counts optionsChange so the test can show that one save emits it once, with no second
    // emission within the next 100 ms.
    QSignalSpy changes(window.mainToolBar(), &MainToolBarWidget::optionsChange);

    window.mainToolBar()->actionMainOptions()->click();
    OptionsDialog* dialog = nullptr;
    // The toolbar action may create the dialog after the click returns, so the test polls for it
    // as a child of the window.
    QTRY_VERIFY(dialog = window.findChild<OptionsDialog*>());
    auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("mainVideoDeviceResolutionCombo"));
    const int index = sizes->findData(QSize(640, 480));
    QVERIFY(index >= 0);
    sizes->setCurrentIndex(index);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();

    QCOMPARE(changes.count(), 1);
    QCOMPARE(appSettings()->value("mainCamera/resolution").toSize(), QSize(640, 480));
    // The camera must be restarted at the saved size, which becomes the last start request seen.
    QTRY_COMPARE(started.last(), QSize(640, 480));
    QTest::qWait(100);
    QCOMPARE(changes.count(), 1);
}

LUMORA_APPLICATION_TEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
