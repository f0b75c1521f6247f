/*
 * Builds and drives the Record Options tab. setupUi lays out the widgets. load fills them from the
 * recording settings group and from the engine's codec lists. save writes them back, updates the
 * record manager's in-memory request and hands the folder to SaveFolders. Each codec list is
 * requested by emitting a signal and is read right after the emit, so it relies on the answer
 * arriving during that emit. Picking a video codec requests its audio codecs, which refill the
 * compressor list, which refills the formats for the current microphone; while a recording runs,
 * the options stay disabled until recordingStoped.
 */
#include "options/recordoptionspage.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/recordlimits.h"
#include "core/settingskeys.h"
#include "engine/annotguiproxyacceptor.h"
#include "options/imageoptionwidgets.h"
#include "options/savefolders.h"
#include "recording/recordmanager.h"
#include "view/formwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

// Widget pointers set by setupUi; every widget is created with the page or the naming group box as
// parent, so Qt deletes them with the page and Form only holds the pointers.
struct RecordOptionsPage::Form
{
    QLabel* videoCompressionLabel;
    QComboBox* videoCompressionComboBox;
    QLabel* videoResolutionLabel;
    QComboBox* videoResolutionComboBox;
    QCheckBox* useHardwareEncodingCheckBox;
    QCheckBox* selectSizeOnScreenCheckBox;
    QLabel* audioCompressionLabel;
    QComboBox* audioCompressorComboBox;
    QLabel* audioFormatLabel;
    QComboBox* audioFormatComboBox;
    QLineEdit* saveToEdit;
    QPushButton* saveToBrowseButton;
    QRadioButton* autoNameRadio;
    QLabel* prefixNameLabel;
    QLineEdit* prefixNameEdit;
    QRadioButton* promptNameRadio;
    QCheckBox* limitRecordTimeCheckBox;
    QSpinBox* limitRecordSpinBox;
    QCheckBox* applyVideoZoomCheckBox;
    QCheckBox* showCountdownTimerCheckBox;
    QSpinBox* showCountdownTimerSpinBox;

    void setupUi(QWidget* page);
};

namespace {

// Bounds of the size indexes the resolution combo offers; load clamps a stored index into them, so
// they must match the item data fillRecordingResolutions adds.
constexpr int FirstRecordSize = 2;  // 720 lines
constexpr int LastRecordSize = 5;   // 2160 lines

using formwidgets::named;

}  // namespace

// Lays out the codec, resolution and encoding grid, the save folder row, the naming group, the
// limit and countdown rows and the note; the video compression combo and the zoom box start
// disabled here.
void RecordOptionsPage::Form::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("RecordOptionsPage"));
    page->setWindowTitle(RecordOptionsPage::tr("Form"));
    page->resize(682, 483);
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(16);
    layout->setContentsMargins(9, 9, 9, 9);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("recordSettingGrid"));
    videoCompressionLabel = named(new QLabel(RecordOptionsPage::tr("Video Compression:"), page), "videoCompressionLabel");
    grid->addWidget(videoCompressionLabel, 0, 0);
    videoCompressionComboBox = named(new QComboBox(page), "videoCompressionComboBox");
    videoCompressionComboBox->setMinimumWidth(270);
    // enableComponent never lists this combo, so it stays disabled; its current data still chooses
    // which audio codecs are requested and what save stores.
    videoCompressionComboBox->setEnabled(false);
    grid->addWidget(videoCompressionComboBox, 0, 1);
    videoResolutionLabel = named(new QLabel(RecordOptionsPage::tr("Video Resolution:"), page), "videoResolutionLabel");
    grid->addWidget(videoResolutionLabel, 1, 0);
    videoResolutionComboBox = named(new QComboBox(page), "videoResolutionComboBox");
    videoResolutionComboBox->setMinimumWidth(270);
    grid->addWidget(videoResolutionComboBox, 1, 1);
    useHardwareEncodingCheckBox = named(new QCheckBox(RecordOptionsPage::tr("Use hardware encoding. Experimental"), page),
        "useHardwareEncodingCheckBox");
    useHardwareEncodingCheckBox->setToolTip(RecordOptionsPage::tr(
        "Encodes H.264 on the graphics card, with VA-API or else NVENC. Where neither is available, "
        "the recording is encoded in software."));
    grid->addWidget(useHardwareEncodingCheckBox, 2, 1);
    selectSizeOnScreenCheckBox = named(new QCheckBox(RecordOptionsPage::tr(
        "Turn on prompt to select size when record button is clicked on main screen"), page),
        "selectSizeOnScreenCheckBox");
    grid->addWidget(selectSizeOnScreenCheckBox, 3, 1);
    audioCompressionLabel = named(new QLabel(RecordOptionsPage::tr("Audio Compression:"), page), "audioCompressionLabel");
    grid->addWidget(audioCompressionLabel, 4, 0);
    audioCompressorComboBox = named(new QComboBox(page), "audioCompressorComboBox");
    grid->addWidget(audioCompressorComboBox, 4, 1);
    audioFormatLabel = named(new QLabel(RecordOptionsPage::tr("Audio Format:"), page), "audioFormatLabel");
    grid->addWidget(audioFormatLabel, 5, 0);
    audioFormatComboBox = named(new QComboBox(page), "audioFormatComboBox");
    grid->addWidget(audioFormatComboBox, 5, 1);
    layout->addLayout(grid);

    // folderRow creates the line edit and browse button and writes their pointers into the two
    // Form fields; the spacing and then the label are both inserted at index 0, so the row reads
    // label, spacing, edit, button.
    QHBoxLayout* folderRow =
        ImageOptionWidgets::folderRow(page, "saveToEdit", "saveToBrowseButton", &saveToEdit, &saveToBrowseButton);
    folderRow->insertSpacing(0, 12);
    folderRow->insertWidget(0, named(new QLabel(RecordOptionsPage::tr("Save to:"), page), "saveToLabel"));
    layout->addLayout(folderRow);

    auto* naming = named(new QGroupBox(RecordOptionsPage::tr("File Naming"), page), "groupBoxFileNaming");
    auto* namingGrid = new QGridLayout(naming);
    autoNameRadio = named(new QRadioButton(RecordOptionsPage::tr("Auto name"), naming), "autoNameRadio");
    autoNameRadio->setMinimumWidth(300);
    // Auto name is the checked choice until load reads PromptName.
    autoNameRadio->setChecked(true);
    namingGrid->addWidget(autoNameRadio, 0, 0);
    prefixNameLabel = named(new QLabel(RecordOptionsPage::tr("Prefix:"), naming), "prefixNameLabel");
    namingGrid->addWidget(prefixNameLabel, 0, 1);
    prefixNameEdit = named(new QLineEdit(naming), "prefixNameEdit");
    namingGrid->addWidget(prefixNameEdit, 0, 2);
    promptNameRadio = named(new QRadioButton(RecordOptionsPage::tr("Prompt for file name before saving"), naming),
        "promptNameRadio");
    namingGrid->addWidget(promptNameRadio, 1, 0, 1, 3);
    layout->addWidget(naming);

    auto* limitRow = new QHBoxLayout;
    limitRow->setSpacing(12);
    limitRecordTimeCheckBox = named(new QCheckBox(RecordOptionsPage::tr("Limit record time to:"), page),
        "limitRecordTimeCheckBox");
    limitRow->addWidget(limitRecordTimeCheckBox);
    limitRecordSpinBox = named(new QSpinBox(page), "limitRecordSpinBox");
    // QSpinBox::setValue clamps into this range, so a stored limit outside it shows as the nearest
    // bound after load.
    limitRecordSpinBox->setRange(record::MinRecordLimitSeconds, record::MaxRecordLimitSeconds);
    limitRecordSpinBox->setMinimumWidth(60);
    limitRow->addWidget(limitRecordSpinBox);
    limitRow->addWidget(named(new QLabel(RecordOptionsPage::tr("seconds"), page), "limitRecordSecondsLabel"));
    limitRow->addStretch();
    layout->addLayout(limitRow);

    applyVideoZoomCheckBox = named(new QCheckBox(RecordOptionsPage::tr("Apply zoom to video"), page),
        "applyVideoZoomCheckBox");
    applyVideoZoomCheckBox->setEnabled(false);
    layout->addWidget(applyVideoZoomCheckBox);

    auto* countdownRow = new QHBoxLayout;
    countdownRow->setSpacing(12);
    showCountdownTimerCheckBox = named(new QCheckBox(RecordOptionsPage::tr(
        "Show countdown timer before recording begins. Start timer at"), page), "showCountdownTimerCheckBox");
    countdownRow->addWidget(showCountdownTimerCheckBox);
    showCountdownTimerSpinBox = named(new QSpinBox(page), "showCountdownTimerSpinBox");
    showCountdownTimerSpinBox->setRange(record::MinCountdownSeconds, record::MaxCountdownSeconds);
    showCountdownTimerSpinBox->setMinimumWidth(60);
    countdownRow->addWidget(showCountdownTimerSpinBox);
    countdownRow->addWidget(named(new QLabel(RecordOptionsPage::tr("seconds"), page), "showCountdownTimerSecondLabel"));
    countdownRow->addStretch();
    layout->addLayout(countdownRow);

    auto* note = named(new QLabel(RecordOptionsPage::tr(
        "(Note: We recommend using count down timer when recording with a Orbilen Auto Focus camera.)"), page),
        "noteLabel");
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
}

// The codec signals are connected only when the bus has a GUI server; without one the codec lists
// stay empty and load fills an empty video combo.
RecordOptionsPage::RecordOptionsPage(const OptionsServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_services(services)
    , ui(std::make_unique<Form>())
{
    ui->setupUi(this);
    postSetupUi();
    if (GuiServer* gui = m_services.ui.bus.guiServer) {
        connect(gui, &GuiInterface::enumAudioCodecs, this, &RecordOptionsPage::on_audioCodecsListed);
        // Only stores the list; load fills the combo from it right after emitting the request.
        connect(gui, &GuiInterface::enumVideoCodecs, this,
            [this](const QList<record::InfoMedia>& list) { m_videoCodecs = list; });
    }
    connect(ui->saveToBrowseButton, &QPushButton::clicked, this, &RecordOptionsPage::on_saveToBrowseButton_clicked);
    connect(ui->autoNameRadio, &QRadioButton::toggled, this, &RecordOptionsPage::on_autoNameRadio_toggled);
    connect(ui->videoCompressionComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &RecordOptionsPage::on_videoCompressionComboBox_currentIndexChanged);
    connect(ui->audioCompressorComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &RecordOptionsPage::on_audioCompressorComboBox_currentIndexChanged);
}

RecordOptionsPage::~RecordOptionsPage()
{
    // Removes every connection from the GUI server to this page, whatever the signal.
    if (GuiServer* gui = m_services.ui.bus.guiServer)
        disconnect(gui, nullptr, this, nullptr);
}

void RecordOptionsPage::postSetupUi()
{
    // Each combo is the parent of its own delegate, so the delegate is deleted with the combo.
    for (QComboBox* combo : {ui->videoCompressionComboBox, ui->videoResolutionComboBox, ui->audioCompressorComboBox,
             ui->audioFormatComboBox})
        combo->setItemDelegate(new QStyledItemDelegate(combo));
    // The group makes checking one naming radio uncheck the other.
    namingGroup.setExclusive(true);
    namingGroup.addButton(ui->autoNameRadio);
    namingGroup.addButton(ui->promptNameRadio);
    fillRecordingResolutions(ui->videoResolutionComboBox);
}

// The item data 2 to 5 must stay within FirstRecordSize and LastRecordSize, because load clamps
// the stored index to those bounds before selecting by data.
void RecordOptionsPage::fillRecordingResolutions(QComboBox* box)
{
    box->addItem(tr("FILE 720 HD - 720p (Normal HD)"), 2);
    box->addItem(tr("FILE 1080 HD - 1080p (Large HD)"), 3);
    box->addItem(tr("FILE 1440 HD - 1440p (Quad HD)"), 4);
    box->addItem(tr("FILE 2160 HD - 2160p (Ultra HD)"), 5);
}

// The map is the item data of each format entry, and save stores it under AudioCodecFormat;
// refreshAudioFormat later selects by that data, so a stored format is found only when all four
// values are equal.
QVariantMap RecordOptionsPage::audioCodecParamToVariant(const record::audioCodecParam& param)
{
    QVariantMap map;
    map.insert(QStringLiteral("sampleRate"), param.sampleRate);
    map.insert(QStringLiteral("bitRate"), param.bitRate);
    map.insert(QStringLiteral("stereoSupport"), param.stereo);
    map.insert(QStringLiteral("legacy"), param.legacy);
    return map;
}

// Reads one key of the recording group; when there is no settings service, readSetting is given a
// null QSettings.
QVariant RecordOptionsPage::stored(const QString& key) const
{
    return readSetting(m_services.ui.settings ? m_services.ui.settings->settings() : nullptr, SGroup::Recording, key);
}

// Fills every control from the stored values, then rebuilds the video codec list, locks the
// options while a recording is in progress, watches for it to stop and last asks for the audio
// codecs of the selected video codec. The video combo must be filled before its current data is
// sent in that request.
void RecordOptionsPage::load()
{
    // Read before the combo is cleared and refilled, so the stored choice can be found in the
    // fresh list.
    const int videoCodecId = stored(SKey::VideoCodecID).toInt();
    if (stored(SKey::PromptName).toBool())
        ui->promptNameRadio->setChecked(true);
    else
        ui->autoNameRadio->setChecked(true);
    ui->prefixNameEdit->setText(stored(SKey::FileNamePrefix).toString());
    if (m_services.folders)
        ui->saveToEdit->setText(m_services.folders->folder(SaveFolders::Recording));
    ui->applyVideoZoomCheckBox->setChecked(stored(SKey::ApplyZoom).toBool());
    ui->limitRecordTimeCheckBox->setChecked(stored(SKey::ApplyLimitRecod).toBool());
    ui->limitRecordSpinBox->setValue(stored(SKey::LimitRecod).toInt());
    ui->showCountdownTimerCheckBox->setChecked(stored(SKey::ApplyTimeOut).toBool());
    ui->showCountdownTimerSpinBox->setValue(stored(SKey::TimeOut).toInt());
    ui->useHardwareEncodingCheckBox->setChecked(stored(SKey::UseHardwareEncoding).toBool());
    ui->selectSizeOnScreenCheckBox->setChecked(stored(SKey::ShowFlyout).toBool());
    // A size index outside the offered ones shows the nearest offered size.
    const int resolution = std::clamp(stored(SKey::Resolution).toInt(), FirstRecordSize, LastRecordSize);
    // Example: a missing key reads 0 and clamps to 2, asking for the 720 entry; a stored 9 clamps
    // to 5, the 2160 entry.
    selectComboBoxDataOrFirst(ui->videoResolutionComboBox, resolution);

    // Cleared outside the blocker: on a filled combo this emits currentIndexChanged(-1), and its
    // handler then requests audio codecs for data 0.
    ui->videoCompressionComboBox->clear();
    {
        // Blocks index signals while the list is rebuilt, so adding the first item and setting the
        // index do not each send an audio codec request; one request follows after the block ends.
        const QSignalBlocker blocker(ui->videoCompressionComboBox);
        if (EngineClient* engine = m_services.ui.bus.engineClient)
            emit engine->enumVideoCodecs();
        // Index 0 is kept when the stored id is not listed, e.g. a stored id 7 with listed ids 3
        // and 5 selects the first codec.
        int chosen = 0;
        for (int i = 0; i < m_videoCodecs.size(); ++i) {
            ui->videoCompressionComboBox->addItem(m_videoCodecs.at(i).description, m_videoCodecs.at(i).id);
            if (m_videoCodecs.at(i).id == videoCodecId)
                chosen = i;
        }
        if (!m_videoCodecs.isEmpty())
            ui->videoCompressionComboBox->setCurrentIndex(chosen);
        RecordManager* recorder = m_services.ui.recordManager;
        // A busy recorder disables the options until on_recordingStoped enables them again.
        if (recorder && recorder->isBusy())
            enableComponent(false);
    }
    if (RecordManager* recorder = m_services.ui.recordManager) {
        // UniqueConnection stops repeated loads from connecting the slot more than once; save
        // drops this connection again.
        m_recordingStopedConnection = connect(recorder, &RecordManager::recordingStoped, this,
            &RecordOptionsPage::on_recordingStoped, Qt::UniqueConnection);
    }
    // Sent once, after the blocker is gone, for the codec now selected; the answer refills the
    // audio lists through on_audioCodecsListed.
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->enumAudioCodecs(ui->videoCompressionComboBox->currentData().toInt());
}

void RecordOptionsPage::setTemplateMicId(const QString& micId)
{
    if (micId == m_templateMicId)
        return;
    m_templateMicId = micId;
    on_micChange();
}

// Replaces the whole set; keyed by name, so codecs with the same name keep only the last one, and
// the compressor combo lists them in name order.
void RecordOptionsPage::on_audioCodecsListed(const QList<record::InfoMedia>& list)
{
    audioCodecs.clear();
    for (const record::InfoMedia& codec : list)
        audioCodecs.insert(codec.name, codec);
    refreshAudioCodec();
}

void RecordOptionsPage::on_micChange()
{
    refreshAudioCodec();
}

// Keeps the current compressor across refills, or the stored one when nothing is selected yet
// (data 0), rebuilds the list for the current microphone, then refreshes the formats once for the
// result.
void RecordOptionsPage::refreshAudioCodec()
{
    int wanted = ui->audioCompressorComboBox->currentData().toInt();
    if (wanted == 0)
        wanted = stored(SKey::AudioCodecID).toInt();
    // Signals stay blocked through clear and refill so currentIndexChanged does not call
    // refreshAudioFormat for each passing index; the single explicit call at the end takes their
    // place.
    ui->audioCompressorComboBox->blockSignals(true);
    ui->audioCompressorComboBox->clear();
    // With no microphone, or the literal "None", both audio lists end empty and no formats are
    // requested.
    if (m_templateMicId.isEmpty() || m_templateMicId == QLatin1String("None")) {
        ui->audioCompressorComboBox->blockSignals(false);
        ui->audioFormatComboBox->clear();
        return;
    }
    for (const record::InfoMedia& codec : qAsConst(audioCodecs))
        ui->audioCompressorComboBox->addItem(codec.name, codec.id);
    selectComboBoxDataOrFirst(ui->audioCompressorComboBox, wanted);
    ui->audioCompressorComboBox->blockSignals(false);
    refreshAudioFormat(ui->audioCompressorComboBox->currentData().toInt());
}

// Asks the engine to fill audioParams for this codec and microphone through the reference argument
// of the signal, so the list is complete once emit returns; then rebuilds the format combo,
// keeping the current format or else the stored one.
void RecordOptionsPage::refreshAudioFormat(int codecId)
{
    audioParams.clear();
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->getAudioCodecParam(audioParams, codecId, m_templateMicId);
    // Read before the clear: an invalid value means the combo was empty, so the stored format map
    // is used; after a compressor change the previous format map is looked for in the new list.
    QVariant wanted = ui->audioFormatComboBox->currentData();
    if (!wanted.isValid())
        wanted = stored(SKey::AudioCodecFormat);
    const QSignalBlocker blocker(ui->audioFormatComboBox);
    ui->audioFormatComboBox->clear();
    for (const record::audioCodecParam& param : qAsConst(audioParams))
        ui->audioFormatComboBox->addItem(AnnotGuiProxyAcceptor::audioCodecParamText(param),
            audioCodecParamToVariant(param));
    selectComboBoxDataOrFirst(ui->audioFormatComboBox, wanted);
}

void RecordOptionsPage::on_audioCompressorComboBox_currentIndexChanged(int)
{
    refreshAudioFormat(ui->audioCompressorComboBox->currentData().toInt());
}

void RecordOptionsPage::on_videoCompressionComboBox_currentIndexChanged(int)
{
    // The audio codec list is requested per video codec id, so every change of video codec asks
    // again.
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->enumAudioCodecs(ui->videoCompressionComboBox->currentData().toInt());
}

void RecordOptionsPage::on_autoNameRadio_toggled(bool)
{
    // The prefix only applies to automatic names, so the label and edit follow the auto radio; the
    // slot runs on both check and uncheck.
    const bool automatic = ui->autoNameRadio->isChecked();
    ui->prefixNameLabel->setEnabled(automatic);
    ui->prefixNameEdit->setEnabled(automatic);
}

void RecordOptionsPage::on_saveToBrowseButton_clicked()
{
    ImageOptionWidgets::browseFolder(this, ui->saveToEdit);
}

// Switches the options a running recording must not change; the naming, folder, hardware encoding
// and video compression controls are not in the list.
void RecordOptionsPage::enableComponent(bool enable)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->videoResolutionComboBox, ui->videoCompressionLabel,
             ui->videoResolutionLabel, ui->audioCompressorComboBox, ui->audioFormatComboBox,
             ui->audioCompressionLabel, ui->audioFormatLabel, ui->applyVideoZoomCheckBox,
             ui->limitRecordTimeCheckBox, ui->limitRecordSpinBox, ui->showCountdownTimerCheckBox,
             ui->showCountdownTimerSpinBox, ui->selectSizeOnScreenCheckBox})
        widget->setEnabled(enable);
}

void RecordOptionsPage::on_recordingStoped()
{
    enableComponent(true);
}

void RecordOptionsPage::updateRecordRequest()
{
    RecordManager* recorder = m_services.ui.recordManager;
    if (!recorder)
        return;
    // The record manager reads these at its construction only; the next recording takes them
    // from here.
    record::RecordOptions& request = recorder->recordOptions();
    request.applyZoom = ui->applyVideoZoomCheckBox->isChecked();
    // An unchecked box sends 0 seconds, e.g. countdown unchecked with 5 in the spin box gives a
    // countdown of 0.
    request.countdown = std::chrono::seconds(
        ui->showCountdownTimerCheckBox->isChecked() ? ui->showCountdownTimerSpinBox->value() : 0);
    request.recordLimit =
        std::chrono::seconds(ui->limitRecordTimeCheckBox->isChecked() ? ui->limitRecordSpinBox->value() : 0);
    request.resolution = ui->videoResolutionComboBox->currentData().toInt();
    // The automatic codec (-1) is decided again at the next start, by the hardware-encoding
    // choice then stored; an encoder name resolved for an earlier start must not outlive it.
    request.videoCodecId = ui->videoCompressionComboBox->currentData().toInt();
    request.videoCodecName.clear();
}

// Writes every control to the recording group, then updates the in-memory request and the folder,
// and drops the recording-stopped connection made by load. Without a settings service, the request
// and the folder are still updated.
void RecordOptionsPage::save()
{
    if (m_services.ui.settings) {
        QSettings* settings = m_services.ui.settings->settings();
        settings->beginGroup(SGroup::Recording);
        settings->setValue(SKey::PromptName, ui->promptNameRadio->isChecked());
        settings->setValue(SKey::ApplyZoom, ui->applyVideoZoomCheckBox->isChecked());
        settings->setValue(SKey::ApplyTimeOut, ui->showCountdownTimerCheckBox->isChecked());
        settings->setValue(SKey::TimeOut, ui->showCountdownTimerSpinBox->value());
        settings->setValue(SKey::ApplyLimitRecod, ui->limitRecordTimeCheckBox->isChecked());
        settings->setValue(SKey::LimitRecod, ui->limitRecordSpinBox->value());
        settings->setValue(SKey::UseHardwareEncoding, ui->useHardwareEncodingCheckBox->isChecked());
        settings->setValue(SKey::ShowFlyout, ui->selectSizeOnScreenCheckBox->isChecked());
        settings->setValue(SKey::FileNamePrefix, ui->prefixNameEdit->text());
        // Stores the size index (2 to 5), not a line count.
        settings->setValue(SKey::Resolution, ui->videoResolutionComboBox->currentData().toInt());
        settings->setValue(SKey::VideoCodecID, ui->videoCompressionComboBox->currentData().toInt());
        settings->setValue(SKey::AudioCodecID, ui->audioCompressorComboBox->currentData().toInt());
        // The whole parameter map is stored, the same value refreshAudioFormat selects by.
        settings->setValue(SKey::AudioCodecFormat, ui->audioFormatComboBox->currentData());
        settings->endGroup();
    }
    updateRecordRequest();
    if (m_services.folders)
        m_services.folders->setFolder(SaveFolders::Recording, ui->saveToEdit->text());
    // Until the next load, a recording that stops no longer re-enables the options.
    disconnect(m_recordingStopedConnection);
}
