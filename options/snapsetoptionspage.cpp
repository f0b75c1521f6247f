/*
 * Builds and drives the SnapSets tab, which edits two settings groups, one for the multi-page file
 * and one for the folder of single images, plus the flash flag under the SnapSets group. setupUi
 * lays out the widgets, postSetupUi fills the format and quality lists, load selects the stored
 * values and save writes them back; both save folders go through SaveFolders. The folder quality
 * combo is enabled only for formats that have a quality, and load and save both apply that rule
 * again.
 */
#include "options/snapsetoptionspage.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "options/imageoptionwidgets.h"
#include "options/savefolders.h"
#include "snapshots/imageformat.h"
#include "snapshots/imagequality.h"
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
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Widget pointers set by setupUi; every widget has the page or one of its group boxes as parent,
// so Qt deletes them with the page.
struct SnapsetOptionsPage::Form
{
    QComboBox* imageFormatComboBox;
    QLineEdit* saveToEdit;
    QPushButton* saveToBrowseButton;
    QRadioButton* autoNameRadio;
    QLabel* prefixNameLabel;
    QLineEdit* prefixNameEdit;
    QRadioButton* promptNameRadio;
    QComboBox* folderImageFormatComboBox;
    QComboBox* folderImageQualityComboBox;
    QLineEdit* saveToFolderEdit;
    QPushButton* saveToFolderBrowseButton;
    QCheckBox* flashOnScreenCheckBox;

    void setupUi(QWidget* page);
};

namespace {

using formwidgets::label;

// Creates a named combo with a minimum width; its delegate and items are added later in
// postSetupUi.
QComboBox* combo(const char* name, int minimumWidth, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(minimumWidth);
    return box;
}

}  // namespace

// Two group boxes, file options with its own naming box nested inside and folder options, then the
// flash check box; auto name starts checked until load.
void SnapsetOptionsPage::Form::setupUi(QWidget* page)
{
    page->setObjectName(QStringLiteral("SnapsetOptionsPage"));
    page->resize(544, 435);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(16);
    layout->setContentsMargins(9, 9, 9, 9);
    QLabel* top = label(SnapsetOptionsPage::tr(
        "SnapSets are collections of images that can be saved as a single SnapFile (i.e. multi-page PDF) or "
        "saved as a collection of individual images under a single SnapFolder."), "topLabel", page);
    top->setWordWrap(true);
    layout->addWidget(top);

    auto* fileOptions = new QGroupBox(SnapsetOptionsPage::tr("SnapSet File Options"), page);
    fileOptions->setObjectName(QStringLiteral("fileOptions"));
    auto* fileLayout = new QVBoxLayout(fileOptions);
    fileLayout->setSpacing(9);
    auto* fileGrid = new QGridLayout;
    fileGrid->setSpacing(9);
    fileGrid->addWidget(label(SnapsetOptionsPage::tr("Image Format:"), "imageFormatLabel", fileOptions), 0, 0,
        Qt::AlignVCenter);
    auto* formatRow = new QHBoxLayout;
    imageFormatComboBox = combo("imageFormatComboBox", 138, fileOptions);
    formatRow->addWidget(imageFormatComboBox);
    formatRow->addStretch();
    fileGrid->addLayout(formatRow, 0, 1);
    fileGrid->addWidget(label(SnapsetOptionsPage::tr("Save to:"), "saveToLabel", fileOptions, 71), 1, 0);
    fileGrid->addLayout(ImageOptionWidgets::folderRow(fileOptions, "saveToEdit", "saveToBrowseButton", &saveToEdit,
        &saveToBrowseButton), 1, 1);
    fileLayout->addLayout(fileGrid);
    auto* naming = new QGroupBox(SnapsetOptionsPage::tr("File Naming"), fileOptions);
    naming->setObjectName(QStringLiteral("groupSnapSetFileNaming"));
    auto* namingLayout = new QVBoxLayout(naming);
    namingLayout->setSpacing(9);
    auto* autoRow = new QHBoxLayout;
    autoRow->setSpacing(9);
    autoNameRadio = new QRadioButton(SnapsetOptionsPage::tr("Auto name"), naming);
    autoNameRadio->setObjectName(QStringLiteral("autoNameRadio"));
    autoNameRadio->setChecked(true);
    autoRow->addWidget(autoNameRadio);
    autoRow->addSpacing(16);
    prefixNameLabel = label(SnapsetOptionsPage::tr("Prefix:"), "prefixNameLabel", naming);
    autoRow->addWidget(prefixNameLabel);
    prefixNameEdit = new QLineEdit(naming);
    prefixNameEdit->setObjectName(QStringLiteral("prefixNameEdit"));
    autoRow->addWidget(prefixNameEdit);
    autoRow->addStretch();
    namingLayout->addLayout(autoRow);
    promptNameRadio = new QRadioButton(SnapsetOptionsPage::tr("Prompt for file name before saving"), naming);
    promptNameRadio->setObjectName(QStringLiteral("promptNameRadio"));
    namingLayout->addWidget(promptNameRadio);
    fileLayout->addWidget(naming);
    layout->addWidget(fileOptions);

    auto* folderOptions = new QGroupBox(SnapsetOptionsPage::tr("SnapSet Folder Options"), page);
    folderOptions->setObjectName(QStringLiteral("folderOptions"));
    auto* folderGrid = new QGridLayout(folderOptions);
    folderGrid->setSpacing(9);
    folderGrid->addWidget(label(SnapsetOptionsPage::tr("Image Format:"), "folderImageFormatLabel", folderOptions), 0, 0);
    auto* folderFormatRow = new QHBoxLayout;
    folderFormatRow->setSpacing(9);
    folderImageFormatComboBox = combo("folderImageFormatComboBox", 140, folderOptions);
    folderFormatRow->addWidget(folderImageFormatComboBox);
    folderFormatRow->addWidget(label(SnapsetOptionsPage::tr("Image Quality:"), "folderImageQualityLabel", folderOptions));
    folderImageQualityComboBox = combo("folderImageQualityComboBox", 100, folderOptions);
    folderFormatRow->addWidget(folderImageQualityComboBox);
    folderFormatRow->addStretch();
    folderGrid->addLayout(folderFormatRow, 0, 1);
    folderGrid->addWidget(label(SnapsetOptionsPage::tr("Save to:"), "folderSaveToLabel", folderOptions, 71), 1, 0);
    folderGrid->addLayout(ImageOptionWidgets::folderRow(folderOptions, "saveToFolderEdit", "saveToFolderBrowseButton",
        &saveToFolderEdit, &saveToFolderBrowseButton), 1, 1);
    layout->addWidget(folderOptions);

    flashOnScreenCheckBox = new QCheckBox(SnapsetOptionsPage::tr("Enable Flash on Screen"), page);
    flashOnScreenCheckBox->setObjectName(QStringLiteral("flashOnScreenCheckBox"));
    layout->addWidget(flashOnScreenCheckBox);
    layout->addStretch();
}

SnapsetOptionsPage::SnapsetOptionsPage(const OptionsServices& services, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , m_services(services)
    , ui(std::make_unique<Form>())
{
    // The connections are made before postSetupUi fills the combos, so adding the first folder
    // format already runs the quality enable rule.
    ui->setupUi(this);
    connect(ui->saveToBrowseButton, &QPushButton::clicked, this, &SnapsetOptionsPage::on_saveToBrowseButton_clicked);
    connect(ui->saveToFolderBrowseButton, &QPushButton::clicked, this,
        &SnapsetOptionsPage::on_saveToFolderBrowseButton_clicked);
    connect(ui->autoNameRadio, &QRadioButton::toggled, this, &SnapsetOptionsPage::on_autoNameRadio_toggled);
    connect(ui->folderImageFormatComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &SnapsetOptionsPage::on_folderImageFormatComboBox_currentIndexChanged);
    postSetupUi();
}

SnapsetOptionsPage::~SnapsetOptionsPage() = default;

// The file format list offers only the Tiff and Pdf formats, while the folder list offers all
// image formats; item data is each format's id, which load selects and save stores.
void SnapsetOptionsPage::postSetupUi()
{
    for (QComboBox* box : {ui->imageFormatComboBox, ui->folderImageFormatComboBox, ui->folderImageQualityComboBox})
        box->setItemDelegate(new QStyledItemDelegate(box));
    namingGroup.setExclusive(true);
    namingGroup.addButton(ui->autoNameRadio);
    namingGroup.addButton(ui->promptNameRadio);
    for (const ImageFormat* format : {&ImageFormat::Tiff, &ImageFormat::Pdf})
        ui->imageFormatComboBox->addItem(format->name(), format->id());
    for (const ImageFormat& format : allImageFormats())
        ui->folderImageFormatComboBox->addItem(format.name(), format.id());
    ImageOptionWidgets::fillQualities(ui->folderImageQualityComboBox);
}

// Reads each group between beginGroup and endGroup so its keys are relative to it; the flash flag
// is read by its full group and key path once the groups are closed. Without a settings service
// the controls keep their values, while the folders still load.
void SnapsetOptionsPage::load()
{
    if (m_services.ui.settings) {
        QSettings* settings = m_services.ui.settings->settings();
        settings->beginGroup(SGroup::SnapSetFile);
        if (settings->value(SKey::PromptName).toBool())
            ui->promptNameRadio->setChecked(true);
        else
            ui->autoNameRadio->setChecked(true);
        ui->prefixNameEdit->setText(settings->value(SKey::FileNamePrefix).toString());
        // The stored value is turned into a format first, and the id of that format is what gets
        // selected.
        selectComboBoxDataOrFirst(ui->imageFormatComboBox, imageFormatFromVariant(settings->value(SKey::ImageFormat)).id());
        settings->endGroup();

        settings->beginGroup(SGroup::SnapSetFolder);
        selectComboBoxDataOrFirst(ui->folderImageFormatComboBox,
            imageFormatFromVariant(settings->value(SKey::ImageFormat)).id());
        selectComboBoxDataOrFirst(ui->folderImageQualityComboBox,
            imageQualityFromVariant(settings->value(SKey::ImageQuality)).id());
        settings->endGroup();

        ui->flashOnScreenCheckBox->setChecked(settings->value(SGroup::SnapSets + QLatin1Char('/') + SKey::EnableFlash).toBool());
    }
    if (m_services.folders) {
        ui->saveToEdit->setText(m_services.folders->folder(SaveFolders::SnapSetFile));
        ui->saveToFolderEdit->setText(m_services.folders->folder(SaveFolders::SnapSetFolder));
    }
    // Called directly because selecting by data may leave the index unchanged, and then no signal
    // would set the quality combo's enabled state.
    on_folderImageFormatComboBox_currentIndexChanged(ui->folderImageFormatComboBox->currentIndex());
}

// Writes the file group, its folder, the folder group, its folder and the flash flag, in that
// order; a missing settings service or folder service only skips its own writes.
void SnapsetOptionsPage::save()
{
    QSettings* settings = m_services.ui.settings ? m_services.ui.settings->settings() : nullptr;
    if (settings) {
        settings->beginGroup(SGroup::SnapSetFile);
        settings->setValue(SKey::PromptName, ui->promptNameRadio->isChecked());
        settings->setValue(SKey::FileNamePrefix, ui->prefixNameEdit->text());
        // Stored as the item's id string; load turns it back through imageFormatFromVariant.
        settings->setValue(SKey::ImageFormat, ui->imageFormatComboBox->currentData().toString());
        settings->endGroup();
    }
    if (m_services.folders)
        m_services.folders->setFolder(SaveFolders::SnapSetFile, ui->saveToEdit->text());
    if (settings) {
        settings->beginGroup(SGroup::SnapSetFolder);
        settings->setValue(SKey::ImageFormat, ui->folderImageFormatComboBox->currentData().toString());
        settings->setValue(SKey::ImageQuality, ui->folderImageQualityComboBox->currentData().toString());
        settings->endGroup();
    }
    if (m_services.folders)
        m_services.folders->setFolder(SaveFolders::SnapSetFolder, ui->saveToFolderEdit->text());
    if (settings)
        settings->setValue(SGroup::SnapSets + QLatin1Char('/') + SKey::EnableFlash, ui->flashOnScreenCheckBox->isChecked());
    // Applies the quality enable rule again; it reads only the combo, not the values just written.
    on_folderImageFormatComboBox_currentIndexChanged(ui->folderImageFormatComboBox->currentIndex());
}

void SnapsetOptionsPage::on_folderImageFormatComboBox_currentIndexChanged(int)
{
    // Quality can be edited only when the chosen folder format has one, judged from its id string.
    ui->folderImageQualityComboBox->setEnabled(
        ImageOptionWidgets::formatHasQuality(ui->folderImageFormatComboBox->currentData().toString()));
}

void SnapsetOptionsPage::on_autoNameRadio_toggled(bool)
{
    // The prefix only applies to automatic names, so the label and edit follow the auto radio on
    // both check and uncheck.
    const bool automatic = ui->autoNameRadio->isChecked();
    ui->prefixNameLabel->setEnabled(automatic);
    ui->prefixNameEdit->setEnabled(automatic);
}

void SnapsetOptionsPage::on_saveToBrowseButton_clicked()
{
    // Fills the SnapSet file folder edit through the shared folder picker.
    ImageOptionWidgets::browseFolder(this, ui->saveToEdit);
}

void SnapsetOptionsPage::on_saveToFolderBrowseButton_clicked()
{
    // Fills the SnapSet folder edit through the same picker.
    ImageOptionWidgets::browseFolder(this, ui->saveToFolderEdit);
}
