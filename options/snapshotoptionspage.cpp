/*
 * Builds the Snapshot options tab in code and moves its values between the widgets, the
 * "snapshots" settings group and the snapshot save folder. Form creates the widgets and keeps
 * pointers to them. The constructor wires the browse button, naming radio and format combo to
 * their slots, then postSetupUi fills the combos. load copies stored values into the widgets and
 * save writes them back, each skipping whichever of the settings and folder services is absent.
 * The quality combo's enabled state follows the selected format, both through the combo's signal
 * and through an explicit call at the end of load.
 */
#include "options/snapshotoptionspage.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "options/imageoptionwidgets.h"
#include "options/savefolders.h"
#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"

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
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Raw pointers to the widgets setupUi creates. Every widget is parented to the page or to the
// naming group box, so Qt deletes them with the page and Form never owns them.
struct SnapshotOptionsPage::Form
{
    QComboBox* imageFormatComboBox;
    QComboBox* imageQualityComboBox;
    QLineEdit* saveToEdit;
    QPushButton* saveToBrowseButton;
    QRadioButton* autoNameRadio;
    QLabel* namePrefixLabel;
    QLineEdit* namePrefixEdit;
    QRadioButton* promptNameRadio;
    QCheckBox* enableFlashCheckBox;
    QCheckBox* drawAnnotationsCheckBox;

    void setupUi(QWidget* page);
};

// Lays out two grid rows (format and quality, then folder), the naming group and the two check
// boxes, with a trailing stretch that keeps them packed at the top. Auto naming is checked here,
// before any slot is connected, so the prefix widgets start enabled to match.
void SnapshotOptionsPage::Form::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("SnapshotOptionsPage"));
    page->resize(480, 271);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->setContentsMargins(9, 9, 9, 9);

    auto* grid = new QGridLayout;
    grid->setSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* formatLabel = new QLabel(SnapshotOptionsPage::tr("Image Format:"), page);
    formatLabel->setObjectName(QStringLiteral("labelSnapshotImageFormat_2"));
    formatLabel->setMinimumWidth(50);
    formatLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(formatLabel, 0, 0);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(9);
    imageFormatComboBox = new QComboBox(page);
    imageFormatComboBox->setObjectName(QStringLiteral("imageFormatComboBox"));
    imageFormatComboBox->setMinimumWidth(140);
    formatRow->addWidget(imageFormatComboBox);
    auto* qualityLabel = new QLabel(SnapshotOptionsPage::tr("Image Quality:"), page);
    qualityLabel->setObjectName(QStringLiteral("labelSnapshotImageQuality_2"));
    qualityLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    formatRow->addWidget(qualityLabel);
    imageQualityComboBox = new QComboBox(page);
    imageQualityComboBox->setObjectName(QStringLiteral("imageQualityComboBox"));
    imageQualityComboBox->setMinimumWidth(100);
    formatRow->addWidget(imageQualityComboBox);
    formatRow->addStretch();
    grid->addLayout(formatRow, 0, 1);
    auto* saveToLabel = new QLabel(SnapshotOptionsPage::tr("Save to:"), page);
    saveToLabel->setObjectName(QStringLiteral("labelSnapshotSaveTo_2"));
    saveToLabel->setMinimumWidth(71);
    saveToLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(saveToLabel, 1, 0);
    // folderRow creates the folder edit and the browse button and hands them back through the two
    // out-pointers, which is how saveToEdit and saveToBrowseButton get set.
    grid->addLayout(ImageOptionWidgets::folderRow(page, "saveToEdit", "saveToBrowseButton", &saveToEdit,
        &saveToBrowseButton), 1, 1);
    layout->addLayout(grid);

    auto* naming = new QGroupBox(SnapshotOptionsPage::tr("File Naming"), page);
    naming->setObjectName(QStringLiteral("groupFileNaming"));
    naming->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* namingLayout = new QVBoxLayout(naming);
    namingLayout->setSpacing(9);
    auto* autoRow = new QHBoxLayout;
    autoRow->setSpacing(9);
    autoNameRadio = new QRadioButton(SnapshotOptionsPage::tr("Auto name"), naming);
    autoNameRadio->setObjectName(QStringLiteral("autoNameRadio"));
    autoNameRadio->setChecked(true);
    autoRow->addWidget(autoNameRadio);
    autoRow->addSpacing(16);
    namePrefixLabel = new QLabel(SnapshotOptionsPage::tr("Prefix:"), naming);
    namePrefixLabel->setObjectName(QStringLiteral("namePrefixLabel"));
    autoRow->addWidget(namePrefixLabel);
    namePrefixEdit = new QLineEdit(naming);
    namePrefixEdit->setObjectName(QStringLiteral("namePrefixEdit"));
    autoRow->addWidget(namePrefixEdit);
    autoRow->addStretch();
    namingLayout->addLayout(autoRow);
    promptNameRadio = new QRadioButton(SnapshotOptionsPage::tr("Prompt for file name before saving"), naming);
    promptNameRadio->setObjectName(QStringLiteral("promptNameRadio"));
    namingLayout->addWidget(promptNameRadio);
    layout->addWidget(naming);

    enableFlashCheckBox = new QCheckBox(SnapshotOptionsPage::tr("Enable Flash on Screen"), page);
    enableFlashCheckBox->setObjectName(QStringLiteral("enableFlashCheckBox"));
    layout->addWidget(enableFlashCheckBox);
    drawAnnotationsCheckBox = new QCheckBox(SnapshotOptionsPage::tr("Draw annotations over scanned document"), page);
    drawAnnotationsCheckBox->setObjectName(QStringLiteral("drawAnnotationsCheckBox"));
    layout->addWidget(drawAnnotationsCheckBox);
    layout->addStretch();
}

SnapshotOptionsPage::SnapshotOptionsPage(const OptionsServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_services(services)
    , ui(std::make_unique<Form>())
{
    // Signals are connected after setupUi, since the widgets exist only then, and before
    // postSetupUi. Filling the empty format combo then moves its index from none to the first
    // item, which runs the format slot once.
    ui->setupUi(this);
    connect(ui->saveToBrowseButton, &QPushButton::clicked, this, &SnapshotOptionsPage::on_saveToBrowseButton_clicked);
    connect(ui->autoNameRadio, &QRadioButton::toggled, this, &SnapshotOptionsPage::on_autoNameRadio_toggled);
    connect(ui->imageFormatComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SnapshotOptionsPage::on_imageFormatComboBox_currentIndexChanged);
    postSetupUi();
}

SnapshotOptionsPage::~SnapshotOptionsPage() = default;

void SnapshotOptionsPage::postSetupUi()
{
    ui->imageFormatComboBox->setItemDelegate(new QStyledItemDelegate(ui->imageFormatComboBox));
    ui->imageQualityComboBox->setItemDelegate(new QStyledItemDelegate(ui->imageQualityComboBox));
    // Grouping the two radios makes them exclusive: checking one unchecks the other, so
    // autoNameRadio emits toggled either way.
    namingGroup.setExclusive(true);
    namingGroup.addButton(ui->autoNameRadio);
    namingGroup.addButton(ui->promptNameRadio);
    // Each entry's data is the format id, which load matches and save reads back; the display
    // order follows allImageFormats.
    for (const ImageFormat& format : allImageFormats())
        ui->imageFormatComboBox->addItem(format.name(), format.id());
    ImageOptionWidgets::fillQualities(ui->imageQualityComboBox);
}

void SnapshotOptionsPage::load()
{
    // A missing boolean reads as false, so with nothing stored auto naming is chosen and flash and
    // annotations stay off. Checking promptNameRadio unchecks autoNameRadio through the group, and
    // its toggled signal disables the prefix widgets.
    if (m_services.ui.settings) {
        QSettings* settings = m_services.ui.settings->settings();
        settings->beginGroup(SGroup::Snapshots);
        if (settings->value(SKey::PromptName).toBool())
            ui->promptNameRadio->setChecked(true);
        else
            ui->autoNameRadio->setChecked(true);
        // The stored value is passed through ImageFormat and back to an id, so it is compared with
        // the same ids postSetupUi put in the combo.
        selectComboBoxDataOrFirst(ui->imageFormatComboBox, imageFormatFromVariant(settings->value(SKey::ImageFormat)).id());
        selectComboBoxDataOrFirst(ui->imageQualityComboBox,
            imageQualityFromVariant(settings->value(SKey::ImageQuality)).id());
        ui->namePrefixEdit->setText(settings->value(SKey::FileNamePrefix).toString());
        ui->enableFlashCheckBox->setChecked(settings->value(SKey::EnableFlash).toBool());
        ui->drawAnnotationsCheckBox->setChecked(settings->value(SKey::DrawAnnotationsOverScannedDocument).toBool());
        settings->endGroup();
    }
    if (m_services.folders)
        ui->saveToEdit->setText(m_services.folders->folder(SaveFolders::Snapshots));
    // This call is needed because selecting an index the combo already has emits no signal, and
    // the slot alone would then leave the quality combo's state unchanged.
    updateImageFormatQuality(imageFormatFromVariant(ui->imageFormatComboBox->currentData()));
}

void SnapshotOptionsPage::save()
{
    // Format and quality are written as ids taken from the combos' item data, the same form that
    // load reads back.
    if (m_services.ui.settings) {
        QSettings* settings = m_services.ui.settings->settings();
        settings->beginGroup(SGroup::Snapshots);
        settings->setValue(SKey::PromptName, ui->promptNameRadio->isChecked());
        settings->setValue(SKey::ImageFormat, imageFormatFromVariant(ui->imageFormatComboBox->currentData()).id());
        settings->setValue(SKey::ImageQuality, imageQualityFromVariant(ui->imageQualityComboBox->currentData()).id());
        settings->setValue(SKey::FileNamePrefix, ui->namePrefixEdit->text());
        settings->setValue(SKey::EnableFlash, ui->enableFlashCheckBox->isChecked());
        settings->setValue(SKey::DrawAnnotationsOverScannedDocument, ui->drawAnnotationsCheckBox->isChecked());
        settings->endGroup();
    }
    // The folder goes to the folder service, not to the settings group, and is written as the
    // edit's text stands.
    if (m_services.folders)
        m_services.folders->setFolder(SaveFolders::Snapshots, ui->saveToEdit->text());
}

void SnapshotOptionsPage::updateImageFormatQuality(const ImageFormat& format)
{
    // Only the enabled state changes. The selected quality is kept and is still saved for formats
    // without quality.
    ui->imageQualityComboBox->setEnabled(ImageOptionWidgets::formatHasQuality(format.id()));
}

void SnapshotOptionsPage::on_imageFormatComboBox_currentIndexChanged(int)
{
    updateImageFormatQuality(imageFormatFromVariant(ui->imageFormatComboBox->currentData()));
}

void SnapshotOptionsPage::on_autoNameRadio_toggled(bool)
{
    // Reads the radio's current state rather than the argument. The prefix label and edit stay
    // enabled only while auto naming is chosen.
    const bool automatic = ui->autoNameRadio->isChecked();
    ui->namePrefixLabel->setEnabled(automatic);
    ui->namePrefixEdit->setEnabled(automatic);
}

void SnapshotOptionsPage::on_saveToBrowseButton_clicked()
{
    // The chosen folder lands in the edit, and save takes it from there.
    ImageOptionWidgets::browseFolder(this, ui->saveToEdit);
}
