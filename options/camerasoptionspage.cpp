/*
 * Lets the user pick the main camera, an optional second camera for an inset picture, their sizes
 * and compressions, and a microphone, then stores the choices in the application's QSettings.
 * Device lists arrive by signal from the GUI server after load() asks the engine for them, and
 * they fill cameraTable and micTable. Each refresh is one step of a chain: main camera, its sizes,
 * its compressions, then the second-camera list without the main camera, its sizes and
 * compressions. Every step blocks the signals of the combo box it refills and calls the next step
 * itself, so each change runs the chain once. Recording locks the camera controls until the record
 * manager reports the end.
 */
#include "options/camerasoptionspage.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"
#include "options/pipsettings.h"
#include "options/storedcameras.h"
#include "recording/recordmanager.h"
#include "view/formwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

// Widgets built by setupUi and owned by the page through Qt parenting; the slots, load() and
// save() reach them only through these pointers.
struct CamerasOptionsPage::Form
{
    QGroupBox* videoDevGroupBox;
    QComboBox* mainVideoDeviceCombo;
    QComboBox* mainVideoDeviceResolutionCombo;
    QComboBox* mainVideoDeviceCompressionCombo;
    QCheckBox* useMirrorAndRotate;
    QCheckBox* pipModeCheckBox;
    QGroupBox* pipGroupBox;
    QComboBox* pipVideoDeviceCombo;
    QComboBox* pipVideoDeviceResolutionCombo;
    QComboBox* pipVideoDeviceCompressionCombo;
    QCheckBox* useMirrorAndRotatePiP;
    QPushButton* pipSettingsButton;
    QComboBox* mainAudioDeviceCombo;
    QLineEdit* audioDelayEdit;
    QComboBox* editTextComboBox;
    QCheckBox* saveZoomCheckBox;

    void setupUi(QWidget* page);
};

namespace {

using formwidgets::label;
using formwidgets::named;

// The sizes a camera offers, by ascending width.
QList<QSize> sizeList(const QMap<QString, nsVideoLM::stUVCCameraProp>& table, const QString& id)
{
    // Empty when the identifier is not in the table, for example when nothing is selected and the
    // id is an empty string.
    QList<QSize> sizes;
    const auto camera = table.constFind(id);
    if (camera == table.cend())
        return sizes;
    sizes = camera->formats.keys();
    // Sorts by width only, so two sizes of equal width keep their order from the formats map.
    // findBestSupportedResolution relies on this order when it takes the last entry as the widest.
    std::stable_sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    return sizes;
}

QSize sizeOf(const QVariant& value)
{
    // Anything that does not hold a QSize becomes (-1, -1), an invalid size. This covers an empty
    // combo box, whose currentData() is an invalid QVariant, so callers can test the width and
    // height instead.
    return value.type() == QVariant::Size ? value.toSize() : QSize(-1, -1);
}

int distance(const QSize& a, const QSize& b)
{
    // Sum of the width and height gaps: 1280x720 against 1600x1200 gives 320 + 480 = 800.
    return std::abs(a.width() - b.width()) + std::abs(a.height() - b.height());
}

QSize nearest(const QList<QSize>& supported, const QSize& target)
{
    // The list must not be empty: first() on an empty list is undefined, and both callers check
    // for that first.
    QSize best = supported.first();
    for (const QSize& size : supported) {
        // The strict comparison keeps the earlier entry on a tie. With the list sorted by width,
        // that is the narrower size.
        if (distance(size, target) < distance(best, target))
            best = size;
    }
    return best;
}

}  // namespace

void CamerasOptionsPage::Form::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("CamerasOptionsPage"));
    page->setWindowTitle(CamerasOptionsPage::tr("Form"));
    // Widget layout by hand: three group boxes stacked with 16 pixels between them, then the
    // text-mode row and the zoom check box below a stretch.
    page->resize(618, 529);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(16);

    videoDevGroupBox = named(new QGroupBox(CamerasOptionsPage::tr("Video device 1"), page), "videoDevGroupBox");
    auto* mainGrid = new QGridLayout(videoDevGroupBox);
    mainGrid->setSpacing(9);
    mainGrid->addWidget(label(CamerasOptionsPage::tr("Video Device:"), "labelVideoDevice_2", videoDevGroupBox), 0, 0);
    mainVideoDeviceCombo = named(new QComboBox(videoDevGroupBox), "mainVideoDeviceCombo");
    mainGrid->addWidget(mainVideoDeviceCombo, 0, 1);
    mainGrid->addWidget(label(CamerasOptionsPage::tr("Video Size:"), "labelVideoSize_2", videoDevGroupBox), 1, 0);
    auto* mainSizeRow = new QHBoxLayout;
    mainVideoDeviceResolutionCombo = named(new QComboBox(videoDevGroupBox), "mainVideoDeviceResolutionCombo");
    mainVideoDeviceResolutionCombo->setMinimumWidth(120);
    mainSizeRow->addWidget(mainVideoDeviceResolutionCombo);
    mainSizeRow->addWidget(label(CamerasOptionsPage::tr("Compression:"), "labelCompression_2", videoDevGroupBox));
    mainVideoDeviceCompressionCombo = named(new QComboBox(videoDevGroupBox), "mainVideoDeviceCompressionCombo");
    mainVideoDeviceCompressionCombo->setMaximumWidth(120);
    mainSizeRow->addWidget(mainVideoDeviceCompressionCombo);
    mainSizeRow->addStretch();
    mainGrid->addLayout(mainSizeRow, 1, 1);
    useMirrorAndRotate = named(new QCheckBox(CamerasOptionsPage::tr("Mirror and flip input video frame from the main camera"),
                                   videoDevGroupBox), "useMirrorAndRotate");
    mainGrid->addWidget(useMirrorAndRotate, 2, 0, 1, 2);
    layout->addWidget(videoDevGroupBox);

    pipModeCheckBox = named(new QCheckBox(
        CamerasOptionsPage::tr("Enable Picture-in-Picture Mode (requires second camera to be attached)"), page),
        "pipModeCheckBox");
    // Only a starting state: refreshPipState and on_videoDevicesListed set it from the stored
    // value and the number of cameras.
    pipModeCheckBox->setChecked(true);
    layout->addWidget(pipModeCheckBox);

    pipGroupBox = named(new QGroupBox(CamerasOptionsPage::tr("Video Device 2: Source for inset video frame (PiP)"), page),
        "pipGroupBox");
    auto* pipGrid = new QGridLayout(pipGroupBox);
    pipGrid->setSpacing(9);
    pipGrid->addWidget(label(CamerasOptionsPage::tr("Video Device:"), "labelVideoDevicePiP_2", pipGroupBox), 0, 0);
    pipVideoDeviceCombo = named(new QComboBox(pipGroupBox), "pipVideoDeviceCombo");
    pipGrid->addWidget(pipVideoDeviceCombo, 0, 1);
    pipGrid->addWidget(label(CamerasOptionsPage::tr("Video Size:"), "labelVideoSizePiP_2", pipGroupBox), 1, 0);
    auto* pipSizeRow = new QHBoxLayout;
    pipVideoDeviceResolutionCombo = named(new QComboBox(pipGroupBox), "pipVideoDeviceResolutionCombo");
    pipVideoDeviceResolutionCombo->setMaximumWidth(120);
    pipSizeRow->addWidget(pipVideoDeviceResolutionCombo);
    pipSizeRow->addWidget(label(CamerasOptionsPage::tr("Compression:"), "labelCompressionPiP_2", pipGroupBox));
    pipVideoDeviceCompressionCombo = named(new QComboBox(pipGroupBox), "pipVideoDeviceCompressionCombo");
    pipVideoDeviceCompressionCombo->setMaximumWidth(120);
    pipSizeRow->addWidget(pipVideoDeviceCompressionCombo);
    pipSizeRow->addStretch();
    pipSizeRow->addWidget(label(CamerasOptionsPage::tr("*Do not set PiP resolution > 1280x720"), "pipNoteLabel", pipGroupBox));
    pipGrid->addLayout(pipSizeRow, 1, 1);
    auto* pipButtonRow = new QHBoxLayout;
    useMirrorAndRotatePiP = named(new QCheckBox(
        CamerasOptionsPage::tr("Mirror and flip input video frame from the second camera"), pipGroupBox),
        "useMirrorAndRotatePiP");
    pipButtonRow->addWidget(useMirrorAndRotatePiP);
    pipButtonRow->addStretch();
    pipSettingsButton = named(new QPushButton(CamerasOptionsPage::tr("Picture-in-Picture Settings"), pipGroupBox),
        "pipSettingsButton");
    pipSettingsButton->setFlat(true);
    pipButtonRow->addWidget(pipSettingsButton);
    // The row index 3 leaves row 2 of the grid empty. The PiP box has no full-width check box in
    // that row, unlike the main camera box.
    pipGrid->addLayout(pipButtonRow, 3, 0, 1, 2);
    layout->addWidget(pipGroupBox);

    auto* groupBoxAudio = named(new QGroupBox(CamerasOptionsPage::tr("Audio"), page), "groupBoxAudio");
    auto* audioGrid = new QGridLayout(groupBoxAudio);
    audioGrid->setSpacing(9);
    QLabel* audioLabel = label(CamerasOptionsPage::tr("Audio device:"), "labelAudioDevice_2", groupBoxAudio);
    audioLabel->setMinimumWidth(65);
    audioGrid->addWidget(audioLabel, 0, 0);
    mainAudioDeviceCombo = named(new QComboBox(groupBoxAudio), "mainAudioDeviceCombo");
    audioGrid->addWidget(mainAudioDeviceCombo, 0, 1);
    QLabel* delayLabel = label(CamerasOptionsPage::tr("Audio delay:"), "labelAudioDelay_2", groupBoxAudio);
    delayLabel->setMinimumWidth(65);
    // The audio delay label, field and unit are built disabled. load() and save() still read and
    // write the field.
    delayLabel->setEnabled(false);
    audioGrid->addWidget(delayLabel, 1, 0);
    auto* delayRow = new QHBoxLayout;
    audioDelayEdit = named(new QLineEdit(QStringLiteral("0"), groupBoxAudio), "audioDelayEdit");
    audioDelayEdit->setEnabled(false);
    audioDelayEdit->setFixedWidth(60);
    // Four characters match the 0 to 9999 range of the validator that load() installs.
    audioDelayEdit->setMaxLength(4);
    delayRow->addWidget(audioDelayEdit);
    QLabel* msLabel = label(CamerasOptionsPage::tr("ms"), "labelMs_2", groupBoxAudio);
    msLabel->setEnabled(false);
    delayRow->addWidget(msLabel);
    delayRow->addStretch();
    audioGrid->addLayout(delayRow, 1, 1);
    layout->addWidget(groupBoxAudio);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label(CamerasOptionsPage::tr("Text in mirrored scene: "), "editTextLabel", page));
    editTextComboBox = named(new QComboBox(page), "editTextComboBox");
    textRow->addWidget(editTextComboBox);
    textRow->addStretch();
    layout->addLayout(textRow);
    layout->addStretch();
    saveZoomCheckBox = named(new QCheckBox(
        CamerasOptionsPage::tr("Save current zoom, rotation and mirror position when exiting"), page), "saveZoomCheckBox");
    layout->addWidget(saveZoomCheckBox);
}

CamerasOptionsPage::CamerasOptionsPage(const OptionsServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_services(services)
    , ui(std::make_unique<Form>())
{
    // Sizes tried in this order when a camera does not offer the stored or current size. They are
    // set before setupUi so that any refresh already finds them.
    m_preferredResolutions = {QSize(2592, 1944), QSize(1600, 1200)};
    ui->setupUi(this);
    postSetupUi();

    // Without a GUI server the page never receives device lists, and the combo boxes stay empty.
    if (GuiServer* gui = m_services.ui.bus.guiServer) {
        connect(gui, &GuiInterface::enumVideoDevices, this, &CamerasOptionsPage::on_videoDevicesListed);
        connect(gui, &GuiInterface::enumAudioDevices, this, &CamerasOptionsPage::on_audioDevicesListed);
        connect(gui, &GuiInterface::videoDeviceStatus, this, &CamerasOptionsPage::on_videoDeviceStatus);
    }
    connect(ui->mainVideoDeviceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &CamerasOptionsPage::on_mainVideoDeviceCombo_currentIndexChanged);
    connect(ui->mainVideoDeviceResolutionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &CamerasOptionsPage::on_mainVideoDeviceResolutionCombo_currentIndexChanged);
    connect(ui->pipVideoDeviceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &CamerasOptionsPage::on_pipVideoDeviceCombo_currentIndexChanged);
    connect(ui->pipVideoDeviceResolutionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &CamerasOptionsPage::on_pipVideoDeviceResolutionCombo_currentIndexChanged);
    connect(ui->mainAudioDeviceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &CamerasOptionsPage::on_mainAudioDeviceCombo_currentIndexChanged);
    connect(ui->pipModeCheckBox, &QCheckBox::toggled, this, &CamerasOptionsPage::on_pipModeCheckBox_toggled);
    connect(ui->pipSettingsButton, &QPushButton::clicked, this, &CamerasOptionsPage::on_pipSettingsButton_clicked);

    // The mirror check boxes stay hidden, but the refresh functions still set them and save()
    // still writes them per camera.
    ui->useMirrorAndRotate->hide();
    ui->useMirrorAndRotatePiP->hide();
}

CamerasOptionsPage::~CamerasOptionsPage()
{
    // Drops every connection from the GUI server to this page.
    if (GuiServer* gui = m_services.ui.bus.guiServer)
        disconnect(gui, nullptr, this, nullptr);
}

void CamerasOptionsPage::postSetupUi()
{
    // A QStyledItemDelegate for each combo box, parented to it and freed with it.
    for (QComboBox* combo : {ui->mainVideoDeviceCombo, ui->mainVideoDeviceResolutionCombo,
             ui->mainVideoDeviceCompressionCombo, ui->pipVideoDeviceCombo, ui->pipVideoDeviceResolutionCombo,
             ui->pipVideoDeviceCompressionCombo, ui->mainAudioDeviceCombo})
        combo->setItemDelegate(new QStyledItemDelegate(combo));
    // Index 0 means plain text and index 1 mirrored text. load() and save() map the stored boolean
    // to these indices.
    ui->editTextComboBox->addItem(QStringLiteral("Draw text as seen"));
    ui->editTextComboBox->addItem(QStringLiteral("Draw mirrored text"));
}

QVariant CamerasOptionsPage::stored(const QString& group, const QString& key) const
{
    // Without a settings object every stored value reads as an invalid QVariant: false as a bool,
    // an empty string as text, and (-1, -1) through sizeOf.
    if (!m_services.ui.settings)
        return QVariant();
    // An empty group reads the key at the top level. This is where save() puts the main camera's
    // mirror flag when no camera is selected.
    return m_services.ui.settings->settings()->value(group.isEmpty() ? key : group + QLatin1Char('/') + key);
}

bool CamerasOptionsPage::isRecording() const
{
    // No record manager counts as not recording.
    return m_services.ui.recordManager && m_services.ui.recordManager->isBusy();
}

void CamerasOptionsPage::load()
{
    ui->editTextComboBox->setCurrentIndex(stored(SGroup::Text, SKey::MirrorText).toBool() ? 1 : 0);
    ui->saveZoomCheckBox->setChecked(stored(SGroup::MainWindow, SKey::RefreshZoomRotateMirror).toBool());
    // Only asks the engine for devices: the lists come back through on_videoDevicesListed and
    // on_audioDevicesListed. refreshPipState below therefore sees the camera table from the
    // previous listing.
    refreshCamerasList();
    refreshAudioList();
    refreshPipState();
    if (isRecording()) {
        enableComponentWhenRecord(false);
        // UniqueConnection keeps repeated load() calls from connecting the same slot twice; save()
        // drops the connection.
        m_recordingStopedConnection = connect(m_services.ui.recordManager, &RecordManager::recordingStoped, this,
            &CamerasOptionsPage::on_recordingStoped, Qt::UniqueConnection);
    }
    // Each load() creates a validator parented to the edit; the range is 0 to 9999 milliseconds.
    ui->audioDelayEdit->setValidator(new QIntValidator(0, 9999, ui->audioDelayEdit));
    ui->audioDelayEdit->setText(stored(SGroup::MainCamera, SKey::AudioDelay).toString());
}

void CamerasOptionsPage::refreshCamerasList()
{
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->enumVideoDevices();
}

void CamerasOptionsPage::refreshAudioList()
{
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->enumAudioDevices();
}

void CamerasOptionsPage::on_videoDevicesListed(const QVector<nsVideoLM::stUVCCameraProp>& camerasList, bool)
{
    // Rebuilt from scratch, keyed by unique identifier. Two entries with the same identifier leave
    // only the later one.
    cameraTable.clear();
    for (const nsVideoLM::stUVCCameraProp& camera : camerasList)
        cameraTable.insert(camera.devUniqueID, camera);
    refreshDevices();
    // The inset picture needs a second camera, so with zero or one camera the mode is switched off
    // and cannot be turned on.
    const bool several = cameraTable.size() > 1;
    ui->pipModeCheckBox->setEnabled(several);
    if (!several)
        ui->pipModeCheckBox->setChecked(false);
}

void CamerasOptionsPage::refreshDevices()
{
    // Keeps the user's current choice across a new device listing. The stored identifier is used
    // only when the box was empty, as on the first listing.
    QString wanted = ui->mainVideoDeviceCombo->currentData().toString();
    if (wanted.isEmpty())
        wanted = stored(SGroup::MainCamera, SKey::CameraIdentifier).toString();
    // Blocks currentIndexChanged while the list is rebuilt, so the slot does not run for every
    // item added. refreshDeviceResolutions is then called once, directly.
    const QSignalBlocker blocker(ui->mainVideoDeviceCombo);
    ui->mainVideoDeviceCombo->clear();
    for (const nsVideoLM::stUVCCameraProp& camera : qAsConst(cameraTable))
        ui->mainVideoDeviceCombo->addItem(camera.devName, camera.devUniqueID);
    selectComboBoxDataOrFirst(ui->mainVideoDeviceCombo, wanted);
    refreshDeviceResolutions();
}

void CamerasOptionsPage::fillResolutions(QComboBox* cameraCombo, QComboBox* sizeCombo, const CameraTable& table,
                                         const QString& storedKey)
{
    const QList<QSize> sizes = sizeList(table, cameraCombo->currentData().toString());
    // The current size wins over the stored one, and the stored one is used only when no size is
    // selected yet.
    QSize wanted = sizeOf(sizeCombo->currentData());
    if (wanted.width() < 1 || wanted.height() < 1)
        wanted = sizeOf(stored(storedKey, SKey::Resolution));
    const QSignalBlocker blocker(sizeCombo);
    sizeCombo->clear();
    for (const QSize& size : sizes)
        sizeCombo->addItem(tr("%1x%2").arg(size.width()).arg(size.height()), size);
    // Example: stored 1280x720, and the camera lists it, so it is selected. If the camera only
    // lists 640x480 and 1920x1080, neither preferred size matches, and the size nearest 2592x1944
    // is chosen: 1920x1080, at 672 + 864 = 1536.
    if (sizes.contains(wanted)) {
        selectComboBoxData(sizeCombo, wanted);
        return;
    }
    const QSize best = findBestSupportedResolution(sizes, m_preferredResolutions);
    // An invalid result means the camera lists no sizes; the combo box then stays empty.
    if (best.width() >= 1 && best.height() >= 1)
        selectComboBoxData(sizeCombo, best);
}

void CamerasOptionsPage::refreshDeviceResolutions()
{
    // The blocker in fillResolutions ends when that function returns. This one keeps the size
    // combo silent while the compressions and the PiP chain refresh, so they run only once.
    const QSignalBlocker blocker(ui->mainVideoDeviceResolutionCombo);
    fillResolutions(ui->mainVideoDeviceCombo, ui->mainVideoDeviceResolutionCombo, cameraTable, SGroup::MainCamera);
    refreshDeviceCompressions();
    refreshMirrorAndRotateMainCam();
}

void CamerasOptionsPage::fillCompressions(QComboBox* cameraCombo, QComboBox* sizeCombo, QComboBox* formatCombo,
                                          const CameraTable& table, const QString& storedKey)
{
    QStringList names;
    const auto camera = table.constFind(cameraCombo->currentData().toString());
    const QSize size = sizeOf(sizeCombo->currentData());
    // No names when the camera is unknown or no size is selected. The compression box then ends up
    // empty.
    if (camera != table.cend() && size.isValid())
        names = camera->formats.value(size).values();
    QString wanted = formatCombo->currentData().toString();
    if (wanted.isEmpty())
        wanted = stored(storedKey, SKey::Compression).toString();
    const QSignalBlocker blocker(formatCombo);
    formatCombo->clear();
    for (const QString& name : qAsConst(names))
        formatCombo->addItem(name, name);
    selectComboBoxDataOrFirst(formatCombo, wanted);
}

void CamerasOptionsPage::refreshDeviceCompressions()
{
    fillCompressions(ui->mainVideoDeviceCombo, ui->mainVideoDeviceResolutionCombo, ui->mainVideoDeviceCompressionCombo,
        cameraTable, SGroup::MainCamera);
    // The PiP list leaves out the main camera, so any change to the main camera or its size
    // rebuilds the second camera's list as well.
    refreshPiPDevices();
}

void CamerasOptionsPage::refreshPiPDevices()
{
    const QSignalBlocker blocker(ui->pipVideoDeviceCombo);
    // Read before the list is cleared, so the user's second-camera choice survives a change of
    // main camera. The exception is when that camera has just become the main one.
    QString wanted = ui->pipVideoDeviceCombo->currentData().toString();
    if (wanted.isEmpty())
        wanted = stored(SGroup::PiP, SKey::CameraIdentifier).toString();
    // A copy without the main camera's identifier, so that one device cannot feed both pictures.
    pipCameraTable = cameraTable;
    pipCameraTable.remove(ui->mainVideoDeviceCombo->currentData().toString());
    ui->pipVideoDeviceCombo->clear();
    for (const nsVideoLM::stUVCCameraProp& camera : qAsConst(pipCameraTable))
        ui->pipVideoDeviceCombo->addItem(camera.devName, camera.devUniqueID);
    selectComboBoxDataOrFirst(ui->pipVideoDeviceCombo, wanted);
    refreshPiPDeviceResolutions();
}

void CamerasOptionsPage::refreshPiPDeviceResolutions()
{
    const QSignalBlocker blocker(ui->pipVideoDeviceResolutionCombo);
    fillResolutions(ui->pipVideoDeviceCombo, ui->pipVideoDeviceResolutionCombo, pipCameraTable, SGroup::PiP);
    refreshPiPDeviceCompressions();
    refreshMirrorAndRotatePiPCam();
}

void CamerasOptionsPage::refreshPiPDeviceCompressions()
{
    fillCompressions(ui->pipVideoDeviceCombo, ui->pipVideoDeviceResolutionCombo, ui->pipVideoDeviceCompressionCombo,
        pipCameraTable, SGroup::PiP);
}

void CamerasOptionsPage::refreshMirrorAndRotateMainCam()
{
    // Stored under a group named after the camera's identifier. With no camera selected the group
    // is empty, and stored() reads the top-level key.
    ui->useMirrorAndRotate->setChecked(
        stored(ui->mainVideoDeviceCombo->currentData().toString(), SKey::MirrorAndRotate).toBool());
}

void CamerasOptionsPage::refreshMirrorAndRotatePiPCam()
{
    const QString id = ui->pipVideoDeviceCombo->currentData().toString();
    // With no second camera the check box keeps whatever state it had.
    if (!id.isEmpty())
        ui->useMirrorAndRotatePiP->setChecked(stored(id, SKey::MirrorAndRotate).toBool());
}

void CamerasOptionsPage::on_audioDevicesListed(const QVector<nsVideoLM::MicCfg>& audios)
{
    // Keyed by identifier, so the box lists microphones in identifier order, and a repeated
    // identifier keeps the later entry.
    micTable.clear();
    for (const nsVideoLM::MicCfg& mic : audios)
        micTable.insert(mic.devUniqueID, mic);
    refreshAudios();
}

void CamerasOptionsPage::refreshAudios()
{
    // The same rule as for cameras: the current choice first, the stored identifier only when the
    // box is empty.
    QString wanted = ui->mainAudioDeviceCombo->currentData().toString();
    if (wanted.isEmpty())
        wanted = stored(SGroup::MainCamera, SKey::MicrophoneIdentifier).toString();
    {
        const QSignalBlocker blocker(ui->mainAudioDeviceCombo);
        ui->mainAudioDeviceCombo->clear();
        for (const nsVideoLM::MicCfg& mic : qAsConst(micTable))
            ui->mainAudioDeviceCombo->addItem(mic.devName, mic.devUniqueID);
        // With no usable choice stored, a real microphone comes before "None", which sorts
        // first among the identifiers: a first recording should have sound.
        if (ui->mainAudioDeviceCombo->findData(wanted) < 0) {
            // Takes the first identifier other than "None" in map order. If "None" is the only
            // entry, wanted is unchanged.
            for (const nsVideoLM::MicCfg& mic : qAsConst(micTable)) {
                if (mic.devUniqueID != QLatin1String("None")) {
                    wanted = mic.devUniqueID;
                    break;
                }
            }
        }
        selectComboBoxDataOrFirst(ui->mainAudioDeviceCombo, wanted);
    }
    // Emitted once after the box is refilled, because the blocker above kept currentIndexChanged
    // from calling on_mainAudioDeviceCombo_currentIndexChanged.
    emit templateMicChange(ui->mainAudioDeviceCombo->currentData().toString());
}

void CamerasOptionsPage::on_mainAudioDeviceCombo_currentIndexChanged(int)
{
    emit templateMicChange(ui->mainAudioDeviceCombo->currentData().toString());
}

void CamerasOptionsPage::on_mainVideoDeviceCombo_currentIndexChanged(int)
{
    refreshDeviceResolutions();
}

void CamerasOptionsPage::on_mainVideoDeviceResolutionCombo_currentIndexChanged(int)
{
    refreshDeviceCompressions();
}

void CamerasOptionsPage::on_pipVideoDeviceCombo_currentIndexChanged(int)
{
    refreshPiPDeviceResolutions();
}

void CamerasOptionsPage::on_pipVideoDeviceResolutionCombo_currentIndexChanged(int)
{
    refreshPiPDeviceCompressions();
}

void CamerasOptionsPage::on_pipModeCheckBox_toggled(bool value)
{
    // While recording the group stays disabled; enableComponentWhenRecord(true) sets it again when
    // recording stops.
    if (!isRecording())
        ui->pipGroupBox->setEnabled(value);
    ui->pipSettingsButton->setEnabled(value);
    // Refills the second-camera list even when the mode is off, so the stored choice is shown when
    // it is turned on.
    refreshPiPDevices();
}

void CamerasOptionsPage::refreshPipState()
{
    // Zero or one camera forces the mode off, as in on_videoDevicesListed. With two or more, the
    // stored Enabled flag decides.
    if (cameraTable.size() <= 1) {
        ui->pipModeCheckBox->setEnabled(false);
        ui->pipModeCheckBox->setChecked(false);
    } else {
        ui->pipModeCheckBox->setEnabled(true);
        ui->pipModeCheckBox->setChecked(stored(SGroup::PiP, SKey::Enabled).toBool());
    }
}

// A change in device status starts a new listing, which arrives through on_videoDevicesListed.
void CamerasOptionsPage::on_videoDeviceStatus()
{
    refreshCamerasList();
}

void CamerasOptionsPage::enableComponentWhenRecord(bool enable)
{
    ui->videoDevGroupBox->setEnabled(enable);
    if (!enable) {
        ui->pipGroupBox->setEnabled(false);
        // The state before recording is kept in dynamic properties on the check box and restored
        // when enable is true. If enable is true without an earlier disabling call, both
        // properties are invalid and read as false, leaving the box unchecked and disabled.
        ui->pipModeCheckBox->setProperty("lastChackedState", ui->pipModeCheckBox->isChecked());
        ui->pipModeCheckBox->setProperty("lastEnabledState", ui->pipModeCheckBox->isEnabled());
        ui->pipModeCheckBox->setEnabled(false);
        ui->pipSettingsButton->setEnabled(false);
    } else {
        // Checked against the state before the restore below. Restoring the checked state can emit
        // toggled, and on_pipModeCheckBox_toggled then sets the group again.
        if (ui->pipModeCheckBox->isChecked()) {
            ui->pipGroupBox->setEnabled(true);
            ui->pipSettingsButton->setEnabled(true);
        }
        ui->pipModeCheckBox->setEnabled(ui->pipModeCheckBox->property("lastEnabledState").toBool());
        ui->pipModeCheckBox->setChecked(ui->pipModeCheckBox->property("lastChackedState").toBool());
    }
    ui->mainAudioDeviceCombo->setEnabled(enable);
}

void CamerasOptionsPage::on_recordingStoped()
{
    enableComponentWhenRecord(true);
}

void CamerasOptionsPage::on_pipSettingsButton_clicked()
{
    // Starting geometry: a zero size and not on top. It is passed as the second argument to
    // StoredCameras::pipGeometry when settings exist, and used as it is when they do not.
    nsVideoLM::PipGeometry base;
    base.size = 0.0;
    base.showOnTop = false;
    nsVideoLM::PipGeometry geometry = base;
    if (m_services.ui.settings)
        geometry = StoredCameras::pipGeometry(*m_services.ui.settings->settings(), base);

    // Builds a camera description from the current selections. The size goes through sizeOf, so an
    // empty size box gives (-1, -1).
    const auto cameraOf = [](QComboBox* camera, QComboBox* size, QComboBox* format) {
        nsVideoLM::CameraCfg config;
        config.devName = camera->currentText();
        config.devUniqueID = camera->currentData().toString();
        config.resolution = sizeOf(size->currentData());
        config.codec = format->currentData().toString();
        return config;
    };
    const nsVideoLM::CameraCfg mainCamera = cameraOf(ui->mainVideoDeviceCombo, ui->mainVideoDeviceResolutionCombo,
        ui->mainVideoDeviceCompressionCombo);
    const nsVideoLM::CameraCfg pipCamera = cameraOf(ui->pipVideoDeviceCombo, ui->pipVideoDeviceResolutionCombo,
        ui->pipVideoDeviceCompressionCombo);

    // The dialog gets pointers to these locals. It is destroyed when this function returns, so the
    // pointers never outlive what they point at.
    auto dialog = std::make_unique<PipSettings>(m_services, this, &geometry, &mainCamera, &pipCamera);
    // Writes back whatever geometry holds once the dialog is accepted. A rejected dialog, or no
    // settings object, stores nothing.
    if (dialog->exec() == QDialog::Accepted && m_services.ui.settings) {
        QSettings* settings = m_services.ui.settings->settings();
        settings->beginGroup(SGroup::PiP);
        settings->setValue(SKey::Position, geometry.position);
        settings->setValue(SKey::FloatingPosition, geometry.floatingPosition);
        settings->setValue(SKey::Size, geometry.size);
        settings->setValue(SKey::ShowOnTop, geometry.showOnTop);
        settings->endGroup();
    }
}

void CamerasOptionsPage::save()
{
    if (!m_services.ui.settings)
        return;
    QSettings* settings = m_services.ui.settings->settings();
    settings->beginGroup(SGroup::MainCamera);
    settings->setValue(SKey::CameraName, ui->mainVideoDeviceCombo->currentText());
    settings->setValue(SKey::CameraIdentifier, ui->mainVideoDeviceCombo->currentData().toString());
    // Stored as a QSize. Nothing selected stores (-1, -1), which fillResolutions later treats as
    // no stored size.
    settings->setValue(SKey::Resolution, sizeOf(ui->mainVideoDeviceResolutionCombo->currentData()));
    settings->setValue(SKey::Compression, ui->mainVideoDeviceCompressionCombo->currentData().toString());
    settings->setValue(SKey::MicrophoneName, ui->mainAudioDeviceCombo->currentText());
    settings->setValue(SKey::MicrophoneIdentifier, ui->mainAudioDeviceCombo->currentData().toString());
    settings->setValue(SKey::AudioDelay, ui->audioDelayEdit->text());
    settings->endGroup();

    settings->beginGroup(SGroup::PiP);
    settings->setValue(SKey::Enabled, ui->pipModeCheckBox->isChecked());
    settings->setValue(SKey::CameraName, ui->pipVideoDeviceCombo->currentText());
    settings->setValue(SKey::CameraIdentifier, ui->pipVideoDeviceCombo->currentData().toString());
    settings->setValue(SKey::Resolution, sizeOf(ui->pipVideoDeviceResolutionCombo->currentData()));
    settings->setValue(SKey::Compression, ui->pipVideoDeviceCompressionCombo->currentData().toString());
    settings->endGroup();

    // With no camera listed the group name is empty and the key lands at the top level,
    // where the flip-and-mirror panel looks for it too.
    const QString mainId = ui->mainVideoDeviceCombo->currentData().toString();
    settings->setValue(mainId.isEmpty() ? SKey::MirrorAndRotate : mainId + QLatin1Char('/') + SKey::MirrorAndRotate,
        ui->useMirrorAndRotate->isChecked());
    const QString pipId = ui->pipVideoDeviceCombo->currentData().toString();
    // With no second camera the flag is not written, so an earlier value for another camera stays.
    if (!pipId.isEmpty())
        settings->setValue(pipId + QLatin1Char('/') + SKey::MirrorAndRotate, ui->useMirrorAndRotatePiP->isChecked());

    // True for index 1, mirrored text. This matches the index that load() picks from the same key.
    settings->setValue(SGroup::Text + QLatin1Char('/') + SKey::MirrorText, ui->editTextComboBox->currentIndex() != 0);
    settings->setValue(SGroup::MainWindow + QLatin1Char('/') + SKey::RefreshZoomRotateMirror,
        ui->saveZoomCheckBox->isChecked());
    // Stops reacting to the end of a recording until the next load(). Disconnecting a connection
    // that was never made does nothing.
    disconnect(m_recordingStopedConnection);
}

QSize CamerasOptionsPage::findBestSupportedResolution(const QList<QSize>& supported, const QList<QSize>& preferred)
{
    // With no preferred sizes, the last supported size is used. After sizeList's sort this is the
    // widest.
    if (preferred.isEmpty())
        return supported.isEmpty() ? QSize(-1, -1) : supported.last();
    if (supported.isEmpty())
        return QSize(-1, -1);
    // Preferred sizes are tried in order, and the first one the camera lists wins. Only if none is
    // listed is the nearest to the first preferred size taken.
    for (const QSize& size : preferred) {
        if (supported.contains(size))
            return size;
    }
    return nearest(supported, preferred.first());
}

QSize CamerasOptionsPage::findBestSupportedResolution(const QList<QSize>& supported, QSize preferred)
{
    // An invalid preferred size, for example (-1, -1) from sizeOf, falls back to the last
    // supported size, as the list overload does with an empty list.
    if (preferred.width() < 1 || preferred.height() < 1)
        return supported.isEmpty() ? QSize(-1, -1) : supported.last();
    if (supported.isEmpty())
        return QSize(-1, -1);
    return nearest(supported, preferred);
}
