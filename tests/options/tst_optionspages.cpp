/*
 * Tests the options pages apart from the engine. init builds a fresh INI file in a temporary
 * directory and an OptionsTestBus holding two cameras, a microphone and a None entry, codecs and
 * two audio formats. It also creates a RecordManager on that bus and a RecordingFolders object,
 * and openDialog wires all of these into the dialog's services. Each test stores keys, opens a
 * dialog, drives widgets by object name and accepts, rejects or saves. It then checks the
 * settings, the folder calls or the recording requests sent on the bus. cleanup destroys the
 * objects in reverse order of creation.
 */
#include "optionstestbus.h"

#include "core/appsettings.h"
#include "core/settingsdefaults.h"
#include "core/settingskeys.h"
#include "options/camerasoptionspage.h"
#include "options/flipandmirrordialog.h"
#include "options/optionsdialog.h"
#include "options/recordoptionspage.h"
#include "options/savefolders.h"
#include "options/the3dpage.h"
#include "recording/codechelper.h"
#include "recording/recordmanager.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Sizes named by their height; cam-a offers the first three, and cam-b the first two.
const QSize Size480(640, 480);
const QSize Size720(1280, 720);
const QSize Size1080(1920, 1080);
const QSize Size1200(1600, 1200);
const QSize Size1944(2592, 1944);

// Remembers the order in which the pages hand over their folders, and what the settings
// held at that moment.
class RecordingFolders : public SaveFolders
{
public:
    using SaveFolders::SaveFolders;
    // Records the kind in call order, lets the base class store the path, and only then calls
    // onSet, so the hook sees the settings as they are after this folder was stored.
    void setFolder(Kind kind, const QString& path) override
    {
        calls.append(kind);
        SaveFolders::setFolder(kind, path);
        if (onSet)
            onSet(kind);
    }
    QList<int> calls;
    // Set only by tests that need it; while it is empty, only calls is updated.
    std::function<void(Kind)> onSet;
};

// The parts of a recording request the record page decides, by name.
QVariant requestField(const record::RecordOptions& request, const QString& field)
{
    // Each field comes back as a QVariant of fixed type: the two durations as qint64 counts, the
    // codec as "<id> <name>", and an invalid QVariant for any other name. Rows therefore compare
    // exactly.
    if (field == QLatin1String("countdown"))
        return qint64(request.countdown.count());
    if (field == QLatin1String("limit"))
        return qint64(request.recordLimit.count());
    if (field == QLatin1String("resolution"))
        return request.resolution;
    if (field == QLatin1String("zoom"))
        return request.applyZoom;
    if (field == QLatin1String("codec"))
        return QStringLiteral("%1 %2").arg(request.videoCodecId).arg(request.videoCodecName);
    return QVariant();
}

// Each item's data as a string, in list order.
QStringList itemData(const QComboBox* box)
{
    QStringList data;
    for (int i = 0; i < box->count(); ++i)
        data.append(box->itemData(i).toString());
    return data;
}

}  // namespace

class TestOptionsPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deviceCameraCount_data();
    void deviceCameraCount();
    void devicePreferredSize_data();
    void devicePreferredSize();
    void deviceInsetListExcludesMain();
    void deviceStatusKeepsChoices();
    void deviceMirrorFlagsAndText();
    void microphoneNoneEmptiesAudioBoxes();
    void microphoneWithoutStoredChoiceIsARealOne();
    void recordingLocksAndUnlocks();

    void roundTrip_data();
    void roundTrip();
    void savedChoices_data();
    void savedChoices();
    void saveOrderAndFolders();
    void outOfRangeValuesShowNearestAndAreNotWritten();
    void recordPageSaveReachesTheNextRecording_data();
    void recordPageSaveReachesTheNextRecording();
    void savedLimitSurvivesARestart_data();
    void savedLimitSurvivesARestart();
    void storedTimesAreKeptAndShownWithinThePageRange_data();
    void storedTimesAreKeptAndShownWithinThePageRange();
    void cancelEscapeAndCloseWriteNothing_data();
    void cancelEscapeAndCloseWriteNothing();
    void rememberedTab();
    void heightCapAndScrolledButtons();

    void imageQualityFollowsFormat_data();
    void imageQualityFollowsFormat();
    void promptNameDisablesPrefix_data();
    void promptNameDisablesPrefix();

    void flipAndMirrorPanel();
    void flipAndMirrorWithoutCamera();
    void the3dPage();

private:
    std::unique_ptr<OptionsDialog> openDialog();
    QByteArray settingsFileBytes();
    QComboBox* combo(QWidget* root, const char* name) { return root->findChild<QComboBox*>(QLatin1String(name)); }
    QCheckBox* check(QWidget* root, const char* name) { return root->findChild<QCheckBox*>(QLatin1String(name)); }
    void setValue(const QString& key, const QVariant& value) { m_settings->settings()->setValue(key, value); }
    QVariant value(const QString& key) { return m_settings->settings()->value(key); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<OptionsTestBus> m_bus;
    std::unique_ptr<RecordManager> m_recorder;
    std::unique_ptr<RecordingFolders> m_folders;
};

// Each test gets its own temporary INI file, so nothing stored in one test reaches the next.
void TestOptionsPages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<AppSettings>(m_dir->filePath(QStringLiteral("config2.ini")), QSettings::IniFormat,
        nullptr);
    m_bus = std::make_unique<OptionsTestBus>();
    // Two cameras give a main camera and one possible inset; every size offers the two default
    // formats.
    m_bus->cameras = {OptionsTestBus::camera(QStringLiteral("cam-a"), {Size480, Size720, Size1080}),
        OptionsTestBus::camera(QStringLiteral("cam-b"), {Size480, Size720})};
    m_bus->microphones = {OptionsTestBus::microphone(QStringLiteral("mic-1")), OptionsTestBus::microphone("None")};
    m_bus->videoCodecs = {OptionsTestBus::codec(QStringLiteral("Auto"), -1), OptionsTestBus::codec("mpeg4", 12)};
    // Given unsorted with Auto in the middle. The page shows them as Auto, aac, mp2, which is why
    // index 2 saves 86016 in savedChoices and why Auto comes first.
    m_bus->audioCodecs = {OptionsTestBus::codec(QStringLiteral("mp2"), 86016), OptionsTestBus::codec("Auto", -1),
        OptionsTestBus::codec(QStringLiteral("aac"), 86018)};
    // Two formats that differ only in sample rate, 44.1 and 48; the bus offers both for any real
    // microphone.
    record::audioCodecParam param;
    param.sampleRate = 44.1f;
    param.bitRate = 128;
    param.stereo = 1;
    param.legacy = false;
    m_bus->audioParams = {param};
    param.sampleRate = 48.0f;
    m_bus->audioParams.append(param);
    // Built on the test bus, so its engine requests go to OptionsTestBus::engine, where
    // startRecord can be spied on.
    m_recorder = std::make_unique<RecordManager>(m_bus->bus(), m_settings->settings(), nullptr);
    m_folders = std::make_unique<RecordingFolders>(m_settings->settings());
    // "None" sorts before lower-case identifiers and would otherwise be the first choice.
    setValue(QStringLiteral("mainCamera/microphoneIdentifier"), QStringLiteral("mic-1"));
    OptionsDialog::currenntPage = 0;
}

void TestOptionsPages::cleanup()
{
    // Reset in reverse order of creation, so each object goes before the settings, bus and
    // directory made ahead of it.
    m_folders.reset();
    m_recorder.reset();
    m_bus.reset();
    m_settings.reset();
    m_dir.reset();
}

// Services are built by hand rather than taken from an application, so the dialog reads and writes
// only this test's settings, bus, recorder and folders.
std::unique_ptr<OptionsDialog> TestOptionsPages::openDialog()
{
    OptionsServices services;
    services.ui.bus = m_bus->bus();
    services.ui.settings = m_settings.get();
    services.ui.recordManager = m_recorder.get();
    services.folders = m_folders.get();
    return std::make_unique<OptionsDialog>(services);
}

// Syncs first so the bytes on disk include every value set so far; tests compare two such
// snapshots to show that nothing was written.
QByteArray TestOptionsPages::settingsFileBytes()
{
    m_settings->settings()->sync();
    QFile file(m_settings->settings()->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// An inset needs a second camera: with zero or one camera the inset check is disabled and
// unchecked, even though the stored flag is on.
void TestOptionsPages::deviceCameraCount_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<bool>("pipPossible");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << true;
}

void TestOptionsPages::deviceCameraCount()
{
    QFETCH(int, cameras);
    QFETCH(bool, pipPossible);
    // resize trims from the end, so a count of one leaves only cam-a.
    m_bus->cameras.resize(cameras);
    setValue(QStringLiteral("PictureInPicture/enabled"), true);
    auto dialog = openDialog();

    QCheckBox* pip = check(dialog.get(), "pipModeCheckBox");
    QCOMPARE(pip->isEnabled(), pipPossible);
    QCOMPARE(pip->isChecked(), pipPossible);
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceCombo")->count(), cameras);
    QCOMPARE(combo(dialog.get(), "pipVideoDeviceCombo")->count(), cameras > 0 ? cameras - 1 : 0);
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("pipSettingsButton"))->isEnabled(), pipPossible);

    dialog->accept();
    QCOMPARE(value("PictureInPicture/enabled").toBool(), pipPossible);
    // With cameras present, the first camera and its largest size are saved. With none, the page
    // writes empty strings and an invalid size.
    QCOMPARE(value("mainCamera/identifier").toString(), cameras > 0 ? QStringLiteral("cam-a") : QString());
    QCOMPARE(value("mainCamera/name").toString(), cameras > 0 ? QStringLiteral("Camera cam-a") : QString());
    QCOMPARE(value("mainCamera/resolution").toSize(), cameras > 0 ? Size1080 : QSize(-1, -1));
    QCOMPARE(value("PictureInPicture/identifier").toString(), pipPossible ? QStringLiteral("cam-b") : QString());
    // The inset camera's mirror flag is written under its own identifier only when an inset is
    // possible; with no camera the flag goes under the bare key.
    QCOMPARE(value("cam-b/mirrorAndRotate").isValid(), pipPossible);
    if (cameras == 0)
        QCOMPARE(value(QStringLiteral("mirrorAndRotate")).toBool(), false);
}

// A stored size the camera offers wins. Otherwise the first preferred size on offer is taken,
// 2592x1944 before 1600x1200. Failing both, the nearest offered size is chosen, for example
// 1920x1080 when only it and 640x480 are offered. A stored value that is not a size counts as
// none.
void TestOptionsPages::devicePreferredSize_data()
{
    QTest::addColumn<QList<QSize>>("offered");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("shown");
    const QVariant none;
    QTest::newRow("largest preferred offered") << QList<QSize>{Size480, Size720, Size1080, Size1944} << none << Size1944;
    QTest::newRow("second preferred offered") << QList<QSize>{Size480, Size720, Size1200} << none << Size1200;
    QTest::newRow("nearest to the first preferred") << QList<QSize>{Size480, Size1080} << none << Size1080;
    QTest::newRow("stored size offered wins") << QList<QSize>{Size480, Size720, Size1944} << QVariant(Size720) << Size720;
    QTest::newRow("stored size not offered") << QList<QSize>{Size480, Size1200} << QVariant(Size720) << Size1200;
    QTest::newRow("stored value not a size") << QList<QSize>{Size480, Size1200} << QVariant(QStringLiteral("big"))
                                             << Size1200;
    // No sizes leaves the box empty with an invalid current size, and the compression box empty
    // too.
    QTest::newRow("no sizes") << QList<QSize>{} << none << QSize();
}

void TestOptionsPages::devicePreferredSize()
{
    QFETCH(QList<QSize>, offered);
    QFETCH(QVariant, stored);
    QFETCH(QSize, shown);
    m_bus->cameras = {OptionsTestBus::camera(QStringLiteral("cam-a"), offered)};
    if (stored.isValid())
        setValue(QStringLiteral("mainCamera/resolution"), stored);
    auto dialog = openDialog();
    QComboBox* sizes = combo(dialog.get(), "mainVideoDeviceResolutionCombo");
    QCOMPARE(sizes->count(), offered.size());
    QCOMPARE(sizes->currentData().toSize(), shown);
    // Sizes are listed by ascending width, whatever order the camera reports.
    for (int i = 1; i < sizes->count(); ++i)
        QVERIFY2(sizes->itemData(i - 1).toSize().width() <= sizes->itemData(i).toSize().width(), "ascending width");
    // Every offered size carries the two default formats, so the compression box holds two
    // entries, or none when there are no sizes.
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceCompressionCombo")->count(), offered.isEmpty() ? 0 : 2);
}

// A third camera, cam-c, is stored as the inset; the inset list holds every camera except the main
// one.
void TestOptionsPages::deviceInsetListExcludesMain()
{
    m_bus->cameras.append(OptionsTestBus::camera(QStringLiteral("cam-c"), {Size720}));
    setValue(QStringLiteral("PictureInPicture/enabled"), true);
    setValue(QStringLiteral("PictureInPicture/identifier"), QStringLiteral("cam-c"));
    auto dialog = openDialog();
    QComboBox* main = combo(dialog.get(), "mainVideoDeviceCombo");
    QComboBox* pip = combo(dialog.get(), "pipVideoDeviceCombo");
    QCOMPARE(itemData(pip), QStringList({"cam-b", "cam-c"}));
    QCOMPARE(pip->currentData().toString(), QStringLiteral("cam-c"));

    // Choosing the stored inset camera as main moves the first one into the inset list, and
    // the main size kept where the new camera offers it.
    combo(dialog.get(), "mainVideoDeviceResolutionCombo")->setCurrentIndex(1);
    // Index 1 in cam-a's ascending list is 1280x720, which cam-c also offers, so that size must
    // stay chosen after the switch.
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceResolutionCombo")->currentData().toSize(), Size720);
    // With cam-c as main, the inset list becomes the other two cameras, and its choice falls to
    // the first, cam-a.
    main->setCurrentIndex(main->findData(QStringLiteral("cam-c")));
    QCOMPARE(itemData(pip), QStringList({"cam-a", "cam-b"}));
    QCOMPARE(pip->currentData().toString(), QStringLiteral("cam-a"));
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceResolutionCombo")->currentData().toSize(), Size720);
}

void TestOptionsPages::deviceStatusKeepsChoices()
{
    auto dialog = openDialog();
    QComboBox* main = combo(dialog.get(), "mainVideoDeviceCombo");
    main->setCurrentIndex(1);
    QComboBox* sizes = combo(dialog.get(), "mainVideoDeviceResolutionCombo");
    sizes->setCurrentIndex(0);

    // A camera that appears while the dialog is open is listed; the choices stay.
    m_bus->cameras.prepend(OptionsTestBus::camera(QStringLiteral("cam-0"), {Size720}));
    // The combo is checked right after the emit, so the refresh that the status signal triggers
    // must finish within that call; the test bus replies at once from the updated list.
    emit m_bus->gui.videoDeviceStatus(QStringLiteral("cam-0"), nsVideoLM::DeviceKind::Camera,
        nsVideoLM::DeviceStatus::Running, QString());
    QCOMPARE(itemData(main), QStringList({"cam-0", "cam-a", "cam-b"}));
    QCOMPARE(main->currentData().toString(), QStringLiteral("cam-b"));
    QCOMPARE(sizes->currentData().toSize(), Size480);

    // The chosen camera goes: the first one listed takes its place.
    m_bus->cameras.removeLast();
    // removeLast drops cam-b, the current main camera; after its status signal, the page falls
    // back to the first camera listed, cam-0.
    emit m_bus->gui.videoDeviceStatus(QStringLiteral("cam-b"), nsVideoLM::DeviceKind::Camera,
        nsVideoLM::DeviceStatus::Running, QString());
    QCOMPARE(main->currentData().toString(), QStringLiteral("cam-0"));
}

// With cam-a's mirror flag stored, the page hides useMirrorAndRotate. Saving with text index 0
// writes mirrorText as false and leaves cam-a's flag as stored.
void TestOptionsPages::deviceMirrorFlagsAndText()
{
    setValue(QStringLiteral("cam-a/mirrorAndRotate"), true);
    setValue(QStringLiteral("text/mirrorText"), true);
    auto dialog = openDialog();
    QCOMPARE(combo(dialog.get(), "editTextComboBox")->currentText(), QStringLiteral("Draw mirrored text"));
    QVERIFY(check(dialog.get(), "useMirrorAndRotate")->isHidden());
    combo(dialog.get(), "editTextComboBox")->setCurrentIndex(0);
    dialog->accept();
    QCOMPARE(value("text/mirrorText").toBool(), false);
    QCOMPARE(value("cam-a/mirrorAndRotate").toBool(), true);
}

void TestOptionsPages::microphoneWithoutStoredChoiceIsARealOne()
{
    // "None" sorts before the identifiers but is never the choice made for the user.
    m_settings->settings()->remove(QStringLiteral("mainCamera/microphoneIdentifier"));
    auto dialog = openDialog();
    QCOMPARE(combo(dialog.get(), "mainAudioDeviceCombo")->itemData(0).toString(), QStringLiteral("None"));
    QCOMPARE(combo(dialog.get(), "mainAudioDeviceCombo")->currentData().toString(), QStringLiteral("mic-1"));
    // A stored identifier that no listed microphone has is handled like having no stored choice.
    setValue(QStringLiteral("mainCamera/microphoneIdentifier"), QStringLiteral("gone"));
    dialog = openDialog();
    QCOMPARE(combo(dialog.get(), "mainAudioDeviceCombo")->currentData().toString(), QStringLiteral("mic-1"));
}

// Picking None empties both audio boxes. Picking the microphone again refills the codecs with Auto
// selected, not the aac chosen before. Saving with None writes codec 0 and leaves no format key.
void TestOptionsPages::microphoneNoneEmptiesAudioBoxes()
{
    auto dialog = openDialog();
    QComboBox* mic = combo(dialog.get(), "mainAudioDeviceCombo");
    QComboBox* codecs = combo(dialog.get(), "audioCompressorComboBox");
    QComboBox* formats = combo(dialog.get(), "audioFormatComboBox");
    QCOMPARE(mic->currentData().toString(), QStringLiteral("mic-1"));
    QCOMPARE(codecs->count(), 3);
    QCOMPARE(codecs->itemText(0), QStringLiteral("Auto"));
    QCOMPARE(formats->count(), 2);
    // Text built from the bus's first parameter set: rate 44.1, bit rate 128, stereo.
    QCOMPARE(formats->itemText(0), QStringLiteral("44.1 kHz, 128  kbit/s stereo"));
    formats->setCurrentIndex(1);
    codecs->setCurrentIndex(codecs->findText(QStringLiteral("aac")));

    mic->setCurrentIndex(mic->findData(QStringLiteral("None")));
    QCOMPARE(codecs->count(), 0);
    QCOMPARE(formats->count(), 0);

    mic->setCurrentIndex(mic->findData(QStringLiteral("mic-1")));
    QCOMPARE(codecs->count(), 3);
    QCOMPARE(codecs->currentText(), QStringLiteral("Auto"));

    mic->setCurrentIndex(mic->findData(QStringLiteral("None")));
    dialog->accept();
    QCOMPARE(value("mainCamera/microphoneIdentifier").toString(), QStringLiteral("None"));
    QCOMPARE(value("recording/audioCodecID").toInt(), 0);
    QVERIFY(!value("recording/audioCodecFormat").isValid());
}

// A Recording status reported before the dialog opens locks every widget that would alter the
// running recording, while hardware encoding and the folder button stay usable. A Stopped status
// unlocks them all and restores the inset check that the stored flag asks for.
void TestOptionsPages::recordingLocksAndUnlocks()
{
    setValue(QStringLiteral("PictureInPicture/enabled"), true);
    m_recorder->on_recordStatusChange(record::RecordStatus(record::RecordStatus::Recording));
    auto dialog = openDialog();
    const QStringList locked{"videoDevGroupBox", "pipGroupBox", "pipModeCheckBox", "pipSettingsButton",
        "mainAudioDeviceCombo", "videoResolutionComboBox", "videoCompressionLabel", "videoResolutionLabel",
        "audioCompressorComboBox", "audioFormatComboBox", "audioCompressionLabel", "audioFormatLabel",
        "applyVideoZoomCheckBox", "limitRecordTimeCheckBox", "limitRecordSpinBox", "showCountdownTimerCheckBox",
        "showCountdownTimerSpinBox", "selectSizeOnScreenCheckBox"};
    for (const QString& name : locked)
        QVERIFY2(!dialog->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
    QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("useHardwareEncodingCheckBox"))->isEnabled());
    QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("saveToBrowseButton"))->isEnabled());

    m_recorder->on_recordStatusChange(record::RecordStatus(record::RecordStatus::Stopped));
    for (const QString& name : locked)
        QVERIFY2(dialog->findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
    QVERIFY2(check(dialog.get(), "pipModeCheckBox")->isChecked(), "the inset check comes back");
}

// Each row is a key and a value that the pages must write back unchanged when the dialog is
// accepted.
void TestOptionsPages::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    const auto row = [](const char* key, const QVariant& value) { QTest::newRow(key) << QString(key) << value; };
    row("mainCamera/identifier", QStringLiteral("cam-b"));
    row("mainCamera/resolution", Size480);
    row("mainCamera/compression", QStringLiteral("MJPG"));
    row("mainCamera/microphoneIdentifier", QStringLiteral("None"));
    row("mainCamera/audioDelay", QStringLiteral("120"));
    row("PictureInPicture/enabled", true);
    row("PictureInPicture/identifier", QStringLiteral("cam-c"));
    row("PictureInPicture/resolution", Size480);
    row("PictureInPicture/compression", QStringLiteral("MJPG"));
    row("cam-b/mirrorAndRotate", true);
    row("cam-a/mirrorAndRotate", true);
    row("text/mirrorText", true);
    row("mainWindow/refreshZoomRotateMirror", true);
    row("recording/videoCodecID", 12);
    row("recording/resolution", 4);
    row("recording/useHardwareEncoding", true);
    row("recording/showFlyout", true);
    row("recording/audioCodecID", 86018);
    record::audioCodecParam param48;
    param48.sampleRate = 48.0f;
    param48.bitRate = 128;
    param48.stereo = 1;
    param48.legacy = false;
    // Stored in the page's own variant encoding; 48 matches the second parameter set that the bus
    // offers.
    row("recording/audioCodecFormat", RecordOptionsPage::audioCodecParamToVariant(param48));
    row("recording/promptName", true);
    row("recording/fileNamePrefix", QStringLiteral("lesson"));
    row("recording/applyLimitRecod", true);
    row("recording/limitRecod", 600);
    row("recording/applyZoom", true);
    row("recording/applyTimeOut", true);
    row("recording/timeOut", 9);
    row("recording/saveToDir", QStringLiteral("/tmp/videos"));
    row("snapshots/promptName", true);
    row("snapshots/imageFormat", QStringLiteral("image/Png"));
    row("snapshots/imageQuality", QStringLiteral("medium"));
    // The leading and trailing spaces in the prefix must survive the round trip.
    row("snapshots/fileNamePrefix", QStringLiteral(" board "));
    row("snapshots/enableFlash", true);
    row("snapshots/drawAnnotationsOverScannedDocument", true);
    row("snapshots/saveToDir", QStringLiteral("/tmp/pictures"));
    row("snapSetFile/promptName", true);
    row("snapSetFile/fileNamePrefix", QStringLiteral("set"));
    row("snapSetFile/imageFormat", QStringLiteral("image/tiff"));
    row("snapSetFile/saveToDir", QStringLiteral("/tmp/sets"));
    row("snapSetFolder/imageFormat", QStringLiteral("image/bmp"));
    row("snapSetFolder/imageQuality", QStringLiteral("low"));
    row("snapSetFolder/saveToDir", QStringLiteral("/tmp/folders"));
    row("snapSets/enableFlash", true);
}

void TestOptionsPages::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    // The third camera makes the cam-c rows name a camera that exists.
    m_bus->cameras.append(OptionsTestBus::camera(QStringLiteral("cam-c"), {Size480, Size720}));
    // The opposite of each boolean is stored too, so a page that ignores the key fails.
    for (const QVariant& variant : {stored, stored.type() == QVariant::Bool ? QVariant(!stored.toBool()) : stored}) {
        setValue(key, variant);
        auto dialog = openDialog();
        // Overwriting after the dialog has loaded shows that accept writes the value from the
        // page's state, rather than relying on the file being left as it was.
        setValue(key, QStringLiteral("overwritten?"));
        dialog->accept();
        QCOMPARE(value(key), variant);
    }
}

// Each row picks a combo index and names the value saved. A name containing a slash searches only
// inside the named page, because both the snapshot and snap-set pages have an imageFormatComboBox.
void TestOptionsPages::savedChoices_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("saved");
    // Index 3 of the record-size box saves 5, so the box's data are not its positions.
    QTest::newRow("record size") << "videoResolutionComboBox" << 3 << "recording/resolution" << QVariant(5);
    QTest::newRow("audio codec") << "audioCompressorComboBox" << 2 << "recording/audioCodecID" << QVariant(86016);
    QTest::newRow("snapshot format") << "snapshotOptionsPage/imageFormatComboBox" << 3 << "snapshots/imageFormat" << QVariant("image/tiff");
    QTest::newRow("snapshot quality") << "imageQualityComboBox" << 1 << "snapshots/imageQuality" << QVariant("medium");
    // Index 0 is Tiff on the snap-set file box but index 3 on the snapshot box, so the two pages
    // order their formats differently.
    QTest::newRow("snap-set file format") << "snapsetOptionsPage/imageFormatComboBox" << 0 << "snapSetFile/imageFormat"
                                          << QVariant("image/tiff");
    QTest::newRow("snap-set folder format") << "folderImageFormatComboBox" << 2 << "snapSetFolder/imageFormat"
                                            << QVariant("image/Png");
    // Index 0 of cam-a's ascending sizes is 640x480.
    QTest::newRow("main size") << "mainVideoDeviceResolutionCombo" << 0 << "mainCamera/resolution" << QVariant(Size480);
}

void TestOptionsPages::savedChoices()
{
    QFETCH(QString, widget);
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QVariant, saved);
    auto dialog = openDialog();
    QWidget* root = dialog.get();
    QString name = widget;
    // Splits "page/box" so findChild runs inside that page only.
    if (name.contains(QLatin1Char('/'))) {
        root = dialog->findChild<QWidget*>(name.section(QLatin1Char('/'), 0, 0));
        name = name.section(QLatin1Char('/'), 1);
    }
    QComboBox* box = root->findChild<QComboBox*>(name);
    QVERIFY(box);
    box->setCurrentIndex(index);
    dialog->accept();
    QCOMPARE(value(key), saved);
}

// The Save button must emit accepted once and hand over folder kinds 1, 2 and 0 before the camera
// identifier is stored, and kind 3 after it.
void TestOptionsPages::saveOrderAndFolders()
{
    auto dialog = openDialog();
    QStringList seen;
    m_folders->onSet = [&](SaveFolders::Kind kind) {
        // What the device page writes must not be there yet when the snapshot page saves, and
        // must be there when the record page saves.
        seen.append(QStringLiteral("%1 camera=%2").arg(int(kind)).arg(value("mainCamera/identifier").isValid()));
    };
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(seen, QStringList({"1 camera=0", "2 camera=0", "0 camera=0", "3 camera=1"}));
}

// Stored values the pages cannot show are replaced in the widgets by the nearest allowed choice or
// the first entry. Size 9 shows 5, limit 2 shows 5, countdown 0 shows 1, unknown codecs show Auto,
// and the missing camera shows cam-a at its largest size. Rejecting must leave the file byte for
// byte unchanged, while accepting writes the values shown.
void TestOptionsPages::outOfRangeValuesShowNearestAndAreNotWritten()
{
    setValue(QStringLiteral("recording/resolution"), 9);
    setValue(QStringLiteral("recording/limitRecod"), 2);
    setValue(QStringLiteral("recording/timeOut"), 0);
    setValue(QStringLiteral("recording/videoCodecID"), 4242);
    setValue(QStringLiteral("recording/audioCodecID"), 4343);
    setValue(QStringLiteral("mainCamera/identifier"), QStringLiteral("gone"));
    setValue(QStringLiteral("mainCamera/resolution"), QSize(99999, 3));
    setValue(QStringLiteral("snapshots/imageQuality"), QStringLiteral("ultra"));
    setValue(QStringLiteral("snapSetFile/imageFormat"), QStringLiteral("image/jpeg"));
    const QByteArray before = settingsFileBytes();

    auto dialog = openDialog();
    QCOMPARE(combo(dialog.get(), "videoResolutionComboBox")->currentData().toInt(), 5);
    QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("limitRecordSpinBox"))->value(), 5);
    QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("showCountdownTimerSpinBox"))->value(), 1);
    QCOMPARE(combo(dialog.get(), "videoCompressionComboBox")->currentData().toInt(), -1);
    QCOMPARE(combo(dialog.get(), "audioCompressorComboBox")->currentText(), QStringLiteral("Auto"));
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceCombo")->currentData().toString(), QStringLiteral("cam-a"));
    QCOMPARE(combo(dialog.get(), "mainVideoDeviceResolutionCombo")->currentData().toSize(), Size1080);
    QCOMPARE(combo(dialog.get(), "imageQualityComboBox")->currentText(), QStringLiteral("Low"));
    // The search stays inside fileOptions, where the stored jpeg is shown as Tiff.
    QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("fileOptions"))
                 ->findChild<QComboBox*>(QStringLiteral("imageFormatComboBox"))->currentText(),
        QStringLiteral("Tiff"));
    dialog->reject();
    dialog.reset();
    QCOMPARE(settingsFileBytes(), before);

    openDialog()->accept();
    QCOMPARE(value("recording/resolution").toInt(), 5);
    QCOMPARE(value("recording/limitRecod").toInt(), 5);
    QCOMPARE(value("recording/timeOut").toInt(), 1);
    QCOMPARE(value("recording/videoCodecID").toInt(), -1);
    QCOMPARE(value("mainCamera/identifier").toString(), QStringLiteral("cam-a"));
    QCOMPARE(value("snapSetFile/imageFormat").toString(), QStringLiteral("image/tiff"));
}

// Each row changes one record-page widget and names the request field that must change. Every
// other field must match the request sent before the save.
void TestOptionsPages::recordPageSaveReachesTheNextRecording_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("value");  // checked, spin box value or combo box index
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("countdown changed") << "showCountdownTimerSpinBox" << QVariant(9) << "countdown" << QVariant(qint64(9));
    QTest::newRow("countdown off") << "showCountdownTimerCheckBox" << QVariant(false) << "countdown" << QVariant(qint64(0));
    QTest::newRow("limit changed") << "limitRecordSpinBox" << QVariant(100000) << "limit" << QVariant(qint64(100000));
    QTest::newRow("limit off") << "limitRecordTimeCheckBox" << QVariant(false) << "limit" << QVariant(qint64(0));
    QTest::newRow("record size") << "videoResolutionComboBox" << QVariant(3) << "resolution" << QVariant(5);
    QTest::newRow("zoom") << "applyVideoZoomCheckBox" << QVariant(true) << "zoom" << QVariant(true);
    // With hardware encoding off, the stored automatic codec becomes the bus list's mpeg4 entry,
    // id 12.
    QTest::newRow("hardware encoding off") << "useHardwareEncodingCheckBox" << QVariant(false) << "codec"
                                           << QVariant(QStringLiteral("12 mpeg4"));
}

void TestOptionsPages::recordPageSaveReachesTheNextRecording()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // Recordings are directed to a folder inside the test's temporary directory.
    setValue(QStringLiteral("recording/saveToDir"), m_dir->filePath(QStringLiteral("videos")));
    setValue(QStringLiteral("recording/applyTimeOut"), true);
    setValue(QStringLiteral("recording/timeOut"), 6);
    setValue(QStringLiteral("recording/applyLimitRecod"), true);
    setValue(QStringLiteral("recording/limitRecod"), 600);
    setValue(QStringLiteral("recording/resolution"), 2);
    setValue(QStringLiteral("recording/applyZoom"), false);
    setValue(QStringLiteral("recording/useHardwareEncoding"), true);
    setValue(QStringLiteral("recording/videoCodecID"), -1);
    // The manager reads the group when the program starts.
    m_recorder = std::make_unique<RecordManager>(m_bus->bus(), m_settings->settings(), nullptr);
    // Spies on startRecord at the test bus engine; the first argument of each emission is the
    // RecordOptions sent.
    QSignalSpy requests(&m_bus->engine, &EngineInterface::startRecord);
    m_recorder->startRecord();  // the first recording decides the automatic codec
    QCOMPARE(requests.count(), 1);
    const auto before = requests.at(0).at(0).value<record::RecordOptions>();
    // With the automatic codec stored, the first request must carry what hardware-aware detection
    // picks for H.264 under these options.
    const CodecDesc automatic = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, before);
    QCOMPARE(requestField(before, "codec").toString(), QStringLiteral("%1 %2").arg(automatic.id).arg(automatic.name));

    auto dialog = openDialog();
    QWidget* changed = dialog->findChild<QWidget*>(widget);
    QVERIFY(changed);
    // The row's value is applied by widget type: checked state, spin value or combo index.
    if (auto* box = qobject_cast<QCheckBox*>(changed))
        box->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(changed))
        spin->setValue(value.toInt());
    else if (auto* list = qobject_cast<QComboBox*>(changed))
        list->setCurrentIndex(value.toInt());
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    m_recorder->startRecord();

    QCOMPARE(requests.count(), 2);
    const auto after = requests.at(1).at(0).value<record::RecordOptions>();
    QCOMPARE(requestField(after, field), expected);
    // Every other field must be as before the save, so a page that changes more than the edited
    // widget fails.
    for (const QString& other : QStringList{"countdown", "limit", "resolution", "zoom", "codec"}) {
        if (other != field)
            QCOMPARE(requestField(after, other), requestField(before, other));
    }
}

void TestOptionsPages::savedLimitSurvivesARestart_data()
{
    QTest::addColumn<bool>("longest");
    QTest::newRow("the shortest limit offered") << false;
    QTest::newRow("the longest limit offered") << true;
}

// Saves the shortest or longest limit the spin box allows. It then runs the start-up defaults and
// builds a new manager, whose limit must be the same number of seconds.
void TestOptionsPages::savedLimitSurvivesARestart()
{
    QFETCH(bool, longest);
    int limit = 0;
    {
        auto dialog = openDialog();
        auto* spin = dialog->findChild<QSpinBox*>(QStringLiteral("limitRecordSpinBox"));
        limit = longest ? spin->maximum() : spin->minimum();
        spin->setValue(limit);
        check(dialog.get(), "limitRecordTimeCheckBox")->setChecked(true);
        dialog->accept();
    }
    QCOMPARE(value("recording/limitRecod").toInt(), limit);

    // What the next start does to the settings before anything reads them.
    setSettingsDefaults(m_settings.get());
    QCOMPARE(value("recording/limitRecod").toInt(), limit);
    RecordManager restarted(m_bus->bus(), m_settings->settings(), nullptr);
    QCOMPARE(restarted.recordOptions().recordLimit, std::chrono::seconds(limit));
}

// Countdowns of 0 up to at least 500 are kept, and limits from 1 to 999999. Countdowns of 3000000
// and limits of 0 or 1000000 get the built-in default, as do negatives and text. The page shows
// countdowns within 1 to 99 and limits from 5 up.
void TestOptionsPages::storedTimesAreKeptAndShownWithinThePageRange_data()
{
    QTest::addColumn<QString>("setting");  // "countdown" or "limit"
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("kept");  // after the start, and what the next recording uses
    QTest::addColumn<int>("shown");  // by the record page, and saved with it
    const QString countdown("countdown");
    // Rows that fall back use the built-in default rather than a literal.
    const int countdownFallback = builtInSettingDefault(SGroup::Recording, SKey::TimeOut).toInt();
    QTest::newRow("countdown: none") << countdown << QVariant(0) << 0 << 1;
    QTest::newRow("countdown: the shortest the page offers") << countdown << QVariant(1) << 1 << 1;
    QTest::newRow("countdown: within the page's range") << countdown << QVariant(5) << 5 << 5;
    QTest::newRow("countdown: the longest the page offers") << countdown << QVariant(99) << 99 << 99;
    QTest::newRow("countdown: one past the longest the page offers") << countdown << QVariant(100) << 100 << 99;
    QTest::newRow("countdown: longer than the page offers") << countdown << QVariant(150) << 150 << 99;
    QTest::newRow("countdown: minutes") << countdown << QVariant(500) << 500 << 99;
    QTest::newRow("countdown: longer than a recording can wait")
        << countdown << QVariant(3000000) << countdownFallback << countdownFallback;
    QTest::newRow("countdown: negative") << countdown << QVariant(-3) << countdownFallback << countdownFallback;
    QTest::newRow("countdown: no number") << countdown << QVariant("abc") << countdownFallback << countdownFallback;

    const QString limit("limit");
    const int limitFallback = builtInSettingDefault(SGroup::Recording, SKey::LimitRecod).toInt();
    QTest::newRow("limit: one second") << limit << QVariant(1) << 1 << 5;
    QTest::newRow("limit: shorter than the page offers") << limit << QVariant(3) << 3 << 5;
    QTest::newRow("limit: the shortest the page offers") << limit << QVariant(5) << 5 << 5;
    QTest::newRow("limit: the longest the page offers") << limit << QVariant(999999) << 999999 << 999999;
    QTest::newRow("limit: longer than the timers count") << limit << QVariant(1000000) << limitFallback << limitFallback;
    QTest::newRow("limit: no time at all") << limit << QVariant(0) << limitFallback << limitFallback;
    QTest::newRow("limit: negative") << limit << QVariant(-3) << limitFallback << limitFallback;
    QTest::newRow("limit: no number") << limit << QVariant("abc") << limitFallback << limitFallback;
}

// A countdown or limit the page does not offer (written by hand, by an older version or an
// administrator) is used as it stands until the record page is saved, which keeps what the page
// showed.
void TestOptionsPages::storedTimesAreKeptAndShownWithinThePageRange()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, stored);
    QFETCH(int, kept);
    QFETCH(int, shown);
    const bool isLimit = setting == QLatin1String("limit");
    const QString key = isLimit ? QStringLiteral("recording/limitRecod") : QStringLiteral("recording/timeOut");
    const QString spinBox = isLimit ? QStringLiteral("limitRecordSpinBox") : QStringLiteral("showCountdownTimerSpinBox");
    setValue(isLimit ? QStringLiteral("recording/applyLimitRecod") : QStringLiteral("recording/applyTimeOut"), true);
    setValue(key, stored);

    // What the next start does to the settings before anything reads them.
    setSettingsDefaults(m_settings.get());
    // Compared as text, so a value written back as a number and one read from the file as a string
    // compare the same way.
    QCOMPARE(value(key).toString(), QString::number(kept));
    m_recorder = std::make_unique<RecordManager>(m_bus->bus(), m_settings->settings(), nullptr);
    QCOMPARE(requestField(m_recorder->recordOptions(), setting), QVariant(qint64(kept)));

    // Only a save writes what the page shows.
    auto dialog = openDialog();
    QCOMPARE(dialog->findChild<QSpinBox*>(spinBox)->value(), shown);
    dialog->reject();
    dialog.reset();
    QCOMPARE(value(key).toString(), QString::number(kept));
    QCOMPARE(requestField(m_recorder->recordOptions(), setting), QVariant(qint64(kept)));
    dialog = openDialog();
    // Accepting writes the shown value, and the existing manager already uses it without being
    // rebuilt.
    dialog->accept();
    QCOMPARE(value(key).toInt(), shown);
    QCOMPARE(requestField(m_recorder->recordOptions(), setting), QVariant(qint64(shown)));
}

void TestOptionsPages::cancelEscapeAndCloseWriteNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close button") << "close";
}

// Changes something on every page, then closes in one of three ways. Each way must give Rejected,
// hide the dialog, leave the file bytes unchanged and hand over no folder.
void TestOptionsPages::cancelEscapeAndCloseWriteNothing()
{
    QFETCH(QString, how);
    setValue(QStringLiteral("recording/timeOut"), 6);
    const QByteArray before = settingsFileBytes();
    auto dialog = openDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    combo(dialog.get(), "mainVideoDeviceCombo")->setCurrentIndex(1);
    dialog->findChild<QSpinBox*>(QStringLiteral("showCountdownTimerSpinBox"))->setValue(3);
    combo(dialog.get(), "imageFormatComboBox")->setCurrentIndex(2);
    dialog->findChild<QLineEdit*>(QStringLiteral("prefixNameEdit"))->setText(QStringLiteral("changed"));
    check(dialog.get(), "flashOnScreenCheckBox")->toggle();
    if (how == QLatin1String("cancel"))
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else
        dialog->close();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    dialog.reset();
    QCOMPARE(settingsFileBytes(), before);
    QVERIFY(m_folders->calls.isEmpty());
}

// A dialog closed with the Cancel button passes its tab to the next one. One closed with Escape
// after switching to tab 3 leaves the remembered tab at 2.
void TestOptionsPages::rememberedTab()
{
    auto dialog = openDialog();
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->currentIndex(), 0);
    // Titles carry padding spaces, with three trailing spaces on the last two.
    QCOMPARE(tabs->tabText(0), QStringLiteral("  Device  "));
    QCOMPARE(tabs->tabText(1), QStringLiteral("  Record Options  "));
    QCOMPARE(tabs->tabText(2), QStringLiteral("  Snapshot Options   "));
    QCOMPARE(tabs->tabText(3), QStringLiteral("  Snapset Options   "));
    tabs->setCurrentIndex(2);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();

    dialog = openDialog();
    tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->currentIndex(), 2);
    tabs->setCurrentIndex(3);
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);

    dialog = openDialog();
    QCOMPARE(dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->currentIndex(), 2);
}

void TestOptionsPages::heightCapAndScrolledButtons()
{
    auto dialog = openDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The cap is 95% of the available screen height and is checked only when it is below 734; for
    // example, an available height of 768 gives 729.
    const int cap = int(available.height() * 0.95);
    if (cap < 734) {
        QCOMPARE(dialog->maximumHeight(), cap);
        QVERIFY(dialog->height() <= cap);
    }
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("optionsScrollArea"));
    // The button box lives inside the scrolled widget, so on a short screen the buttons are
    // reached by scrolling.
    QVERIFY2(scroll->widget()->isAncestorOf(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))),
        "the buttons scroll with the pages");
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Save | QDialogButtonBox::Cancel);
}

void TestOptionsPages::imageQualityFollowsFormat_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("formatBox");
    QTest::addColumn<QString>("qualityBox");
    QTest::addColumn<QString>("qualityKey");
    QTest::newRow("snapshot") << "snapshotOptionsPage" << "imageFormatComboBox" << "imageQualityComboBox"
                              << "snapshots/imageQuality";
    QTest::newRow("snap-set folder") << "snapsetOptionsPage" << "folderImageFormatComboBox"
                                     << "folderImageQualityComboBox" << "snapSetFolder/imageQuality";
}

void TestOptionsPages::imageQualityFollowsFormat()
{
    QFETCH(QString, page);
    QFETCH(QString, formatBox);
    QFETCH(QString, qualityBox);
    QFETCH(QString, qualityKey);
    auto dialog = openDialog();
    QWidget* root = dialog->findChild<QWidget*>(page);
    QComboBox* formats = root->findChild<QComboBox*>(formatBox);
    QComboBox* qualities = root->findChild<QComboBox*>(qualityBox);
    // Both pages offer these five formats in this order, and quality is enabled for all except bmp
    // and tiff.
    QCOMPARE(itemData(formats), QStringList({"image/jpeg", "image/bmp", "image/Png", "image/tiff", "text/pdf"}));
    for (const QString& id : itemData(formats)) {
        formats->setCurrentIndex(formats->findData(id));
        const bool hasQuality = id != QLatin1String("image/bmp") && id != QLatin1String("image/tiff");
        QVERIFY2(qualities->isEnabled() == hasQuality, qPrintable(id));
    }
    // A quality set while tiff has disabled the box is still saved, as medium.
    formats->setCurrentIndex(formats->findData(QStringLiteral("image/tiff")));
    qualities->setCurrentIndex(1);
    dialog->accept();
    QCOMPARE(value(qualityKey).toString(), QStringLiteral("medium"));
}

void TestOptionsPages::promptNameDisablesPrefix_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("prefixEdit");
    QTest::addColumn<QString>("key");
    QTest::newRow("record") << "recordOptionsPage" << "prefixNameEdit" << "recording";
    QTest::newRow("snapshot") << "snapshotOptionsPage" << "namePrefixEdit" << "snapshots";
    QTest::newRow("snap-set file") << "snapsetOptionsPage" << "prefixNameEdit" << "snapSetFile";
}

// The prompt radio disables the prefix field but keeps its text; both promptName and the typed
// prefix are saved.
void TestOptionsPages::promptNameDisablesPrefix()
{
    QFETCH(QString, page);
    QFETCH(QString, prefixEdit);
    QFETCH(QString, key);
    auto dialog = openDialog();
    QWidget* root = dialog->findChild<QWidget*>(page);
    auto* prefix = root->findChild<QLineEdit*>(prefixEdit);
    QVERIFY(prefix->isEnabled());
    prefix->setText(QStringLiteral("kept"));
    root->findChild<QRadioButton*>(QStringLiteral("promptNameRadio"))->setChecked(true);
    QVERIFY(!prefix->isEnabled());
    QVERIFY(!root->findChild<QRadioButton*>(QStringLiteral("autoNameRadio"))->isChecked());
    dialog->accept();
    QCOMPARE(value(key + QStringLiteral("/promptName")).toBool(), true);
    QCOMPARE(value(key + QStringLiteral("/fileNamePrefix")).toString(), QStringLiteral("kept"));
}

// The panel starts hidden and centres at the top of its host: with an 800-wide host, x is 400
// minus half its own width. Each click writes the flag for the stored main camera. After Save
// stores hideDialog, later showDialog calls leave it hidden.
void TestOptionsPages::flipAndMirrorPanel()
{
    setValue(QStringLiteral("mainCamera/identifier"), QStringLiteral("cam-a"));
    QWidget host;
    host.resize(800, 600);
    FlipAndMirrorDialog panel(m_settings.get(), &host);
    QSignalSpy changed(&panel, &FlipAndMirrorDialog::changeValue);
    QSignalSpy accepted(&panel, &FlipAndMirrorDialog::accepted);
    QVERIFY(panel.isHidden());

    panel.showDialog();
    QVERIFY(!panel.isHidden());
    QCOMPARE(panel.y(), 0);
    QCOMPARE(panel.x(), 400 - panel.width() / 2);
    auto* box = panel.findChild<QCheckBox*>(QStringLiteral("flipAndMirrorCheckBox"));
    box->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(value("cam-a/mirrorAndRotate").toBool(), true);

    // Close keeps the toggled value; Save also hides the panel for good.
    panel.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    QVERIFY(panel.isHidden());
    QCOMPARE(value("cam-a/mirrorAndRotate").toBool(), true);
    QVERIFY(!value("cam-a/hideDialog").isValid());
    panel.showDialog();
    panel.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(value("cam-a/hideDialog").toBool(), true);
    panel.showDialog();
    QVERIFY(panel.isHidden());
}

// With no stored main camera, the flag goes under the bare mirrorAndRotate key.
void TestOptionsPages::flipAndMirrorWithoutCamera()
{
    FlipAndMirrorDialog panel(m_settings.get(), nullptr);
    panel.load();
    panel.findChild<QCheckBox*>(QStringLiteral("flipAndMirrorCheckBox"))->click();
    QCOMPARE(value("mirrorAndRotate").toBool(), true);
}

// On an empty file all three checks start off. Saving writes exactly three keys into the 3D group,
// so the slider value adds no key there.
void TestOptionsPages::the3dPage()
{
    The3DPage page(m_settings.get());
    page.load();
    for (const char* name : {"enable3dCheckBox", "pipCheckBox", "annotationsCheckBox"})
        QVERIFY(!check(&page, name)->isChecked());
    check(&page, "pipCheckBox")->setChecked(true);
    page.findChild<QSlider*>(QStringLiteral("depthSlider"))->setValue(70);
    page.save();
    m_settings->settings()->beginGroup(SGroup::The3d);
    QCOMPARE(m_settings->settings()->childKeys(), QStringList({"annotations3d", "enable3d", "pip3d"}));
    QCOMPARE(m_settings->settings()->value(SKey::Pip3d).toBool(), true);
    m_settings->settings()->endGroup();
}

LUMORA_TEST_MAIN(TestOptionsPages)
#include "tst_optionspages.moc"
