/*
 * Builds a two-page dialog in code, fills it from the snap set session settings and writes them
 * back on Start. setupUi creates every widget into the private Form and connects the
 * on_<name>_<signal> slots by object name. postSetupUi groups the radios, fills both unit combos
 * and shows the first page. load then sets the widgets, which fires those slots and brings the
 * enabled states in line before it calls showButtons. The second page is reached only through Next
 * in auto mode, and showButtons keeps Back, Next and Start matched to the page and the mode.
 */
#include "ui/snapsetwizard2.h"

#include "core/settingskeys.h"
#include "snapshots/intervalunit.h"
#include "view/formwidgets.h"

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
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// A plain bag of pointers to widgets that the dialog owns through Qt parenting once they sit in
// its layouts; deleting the Form frees none of them.
struct SnapSetWizard2::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QStackedWidget* pagesStack = nullptr;
    QWidget* startPage = nullptr;
    QWidget* configureAutoModePage = nullptr;
    QLabel* labelTodo = nullptr;
    QGroupBox* gbSnapSetFile = nullptr;
    QRadioButton* snapSetFileRadio = nullptr;
    QLabel* lblSnapSetFile = nullptr;
    QRadioButton* snapSetFolderRadio = nullptr;
    QLabel* snapsetFolderNameLabel = nullptr;
    QLineEdit* snapsetFolderNameEdit = nullptr;
    QLabel* lblSnapSetFolder = nullptr;
    QGroupBox* gbSnapSetFolder = nullptr;
    QRadioButton* manualModeRadio = nullptr;
    QLabel* lblManual = nullptr;
    QRadioButton* autoModeRadio = nullptr;
    QLabel* lblAuto = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* label = nullptr;
    QGroupBox* gbSnapSetMode = nullptr;
    QLabel* lblInterval = nullptr;
    QSpinBox* intervalEdit = nullptr;
    QComboBox* intervalUnitCombo = nullptr;
    QGroupBox* gbDuration = nullptr;
    QRadioButton* counterModeRadio = nullptr;
    QSpinBox* quantityEdit = nullptr;
    QLabel* quantityLabel = nullptr;
    QRadioButton* timerModeRadio = nullptr;
    QSpinBox* durationEdit = nullptr;
    QComboBox* durationUnitCombo = nullptr;
    QLabel* labelHelp = nullptr;
    QLabel* lblFooter = nullptr;
    QHBoxLayout* buttonsLayout = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

namespace {

using formwidgets::named;

// Names a label and turns on word wrap, for the long explanatory texts.
QLabel* wrappedLabel(const QString& text, const char* name)
{
    auto* label = named(new QLabel(text), name);
    label->setWordWrap(true);
    return label;
}

// Every count field shares the range 1..999, so a stored 0 or a missing value is clamped to 1 when
// load sets it.
QSpinBox* countSpin(const char* name)
{
    auto* spin = named(new QSpinBox, name);
    spin->setRange(1, 999);
    spin->setMaximumWidth(60);
    return spin;
}

// Every key in load and save goes through here, so both read and write the same settings group.
QString sessionKey(const QString& key)
{
    return settingsKey(SGroup::SnapSetSession, key);
}

}  // namespace

SnapSetWizard2::SnapSetWizard2(QSettings* settings, QWidget* parent)
    : QDialog(parent)
    , WidgetHelper(this)
    , m_settings(settings)
    , m_form(new Form)
{
    // The order matters: postSetupUi needs the widgets, and load needs the combo items and button
    // groups before it can select stored values.
    setupUi();
    postSetupUi();
    applyThemeStyle();
    load();
}

SnapSetWizard2::~SnapSetWizard2()
{
    // Frees only the pointer struct; the widgets go with the dialog.
    delete m_form;
}

void SnapSetWizard2::setupUi()
{
    Form& f = *m_form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SnapSetWizard2"));
    setWindowTitle(tr("Dialog"));
    resize(518, 518);

    f.verticalLayout = named(new QVBoxLayout(this), "verticalLayout");
    f.pagesStack = named(new QStackedWidget, "pagesStack");
    f.pagesStack->setFrameShape(QFrame::Box);
    f.pagesStack->setLineWidth(2);

    f.startPage = named(new QWidget, "startPage");
    auto* startLayout = named(new QVBoxLayout(f.startPage), "verticalLayout_4");
    f.labelTodo = wrappedLabel(tr("Welcome to the SnapSet Wizard. A SnapSet is a collection of snapshots that are either "
                                  "stored in a SnapSet Folder or combined into a single SnapSet File (i.e. multi-page PDF "
                                  "or TIFF). SnapSets make it easy to take a bunch of snapshots and group them together"),
        "labelTodo");
    f.labelTodo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    startLayout->addWidget(f.labelTodo);
    startLayout->addSpacing(10);

    f.gbSnapSetFile = named(new QGroupBox(tr("Do you want to create a SnapSet File or SnapSet Folder?")), "gbSnapSetFile");
    auto* fileLayout = new QVBoxLayout(f.gbSnapSetFile);
    f.snapSetFileRadio = named(new QRadioButton(tr("SnapSet File")), "snapSetFileRadio");
    // These checks are only defaults for the moment before load, which overrides them from the
    // settings.
    f.snapSetFileRadio->setChecked(true);
    f.lblSnapSetFile = named(new QLabel(tr("Images will be saved into a single multi-page document.")), "lblSnapSetFile");
    f.snapSetFolderRadio = named(new QRadioButton(tr("SnapSet Folder")), "snapSetFolderRadio");
    f.snapsetFolderNameLabel = named(new QLabel(tr("Folder Name:")), "snapsetFolderNameLabel");
    // The folder name starts disabled to match the checked file radio; on_snapSetFileRadio_toggled
    // keeps the two in step afterwards.
    f.snapsetFolderNameLabel->setEnabled(false);
    f.snapsetFolderNameEdit = named(new QLineEdit, "snapsetFolderNameEdit");
    f.snapsetFolderNameEdit->setMaxLength(64);
    f.snapsetFolderNameEdit->setMinimumWidth(150);
    f.snapsetFolderNameEdit->setEnabled(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(f.snapSetFolderRadio);
    folderRow->addStretch();
    folderRow->addWidget(f.snapsetFolderNameLabel);
    folderRow->addWidget(f.snapsetFolderNameEdit);
    f.lblSnapSetFolder = wrappedLabel(
        tr("Images will be saved as individual images files and all stored together in the SnapSet Folder."),
        "lblSnapSetFolder");
    fileLayout->addWidget(f.snapSetFileRadio);
    fileLayout->addWidget(f.lblSnapSetFile);
    fileLayout->addLayout(folderRow);
    fileLayout->addWidget(f.lblSnapSetFolder);
    startLayout->addWidget(f.gbSnapSetFile);

    f.gbSnapSetFolder = named(new QGroupBox(tr("Which capture method do you want to use?")), "gbSnapSetFolder");
    auto* methodLayout = new QVBoxLayout(f.gbSnapSetFolder);
    f.manualModeRadio = named(new QRadioButton(tr("Manual")), "manualModeRadio");
    f.manualModeRadio->setChecked(true);
    f.lblManual = wrappedLabel(tr("In this mode you will click a button to take the snapshot and add it to your SnapSet."),
        "lblManual");
    f.autoModeRadio = named(new QRadioButton(tr("Auto (Time Lapse)")), "autoModeRadio");
    f.lblAuto = wrappedLabel(tr("This mode will take a snapshot automatically for a duration of time or for a set number "
                                "of snapshots. You will set the delay between snapshots."),
        "lblAuto");
    methodLayout->addWidget(f.manualModeRadio);
    methodLayout->addWidget(f.lblManual);
    methodLayout->addWidget(f.autoModeRadio);
    methodLayout->addWidget(f.lblAuto);
    startLayout->addWidget(f.gbSnapSetFolder);
    startLayout->addStretch();

    f.configureAutoModePage = named(new QWidget, "configureAutoModePage");
    auto* autoLayout = named(new QVBoxLayout(f.configureAutoModePage), "verticalLayout_5");
    f.lblHeader = wrappedLabel(tr("Welcome to the SnapSet Wizard. A SnapSet is an easy way to take multiple snapshots and "
                                  "save them as a single multi-page document. Use this wizard to create a SnapSet."),
        "lblHeader");
    f.lblHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    f.label = named(new QLabel(tr("Define SnapSet Settings")), "label");
    f.label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    f.gbSnapSetMode = named(new QGroupBox(tr("SnapSet Capture Mode")), "gbSnapSetMode");
    auto* modeLayout = new QVBoxLayout(f.gbSnapSetMode);
    auto* intervalRow = new QHBoxLayout;
    f.lblInterval = named(new QLabel(tr("Auto (Time Lapse): Take snapshot every")), "lblInterval");
    f.intervalEdit = countSpin("intervalEdit");
    f.intervalUnitCombo = named(new QComboBox, "intervalUnitCombo");
    intervalRow->addWidget(f.lblInterval);
    intervalRow->addWidget(f.intervalEdit);
    intervalRow->addWidget(f.intervalUnitCombo);
    modeLayout->addLayout(intervalRow);
    f.gbDuration = named(new QGroupBox(tr("Duration")), "gbDuration");
    auto* durationGrid = new QGridLayout(f.gbDuration);
    f.counterModeRadio = named(new QRadioButton(tr("Total number of snapshots")), "counterModeRadio");
    f.counterModeRadio->setChecked(true);
    f.quantityEdit = countSpin("quantityEdit");
    f.quantityLabel = named(new QLabel(tr("snapshots")), "quantityLabel");
    f.timerModeRadio = named(new QRadioButton(tr("Total duration of Time Lapse")), "timerModeRadio");
    f.durationEdit = countSpin("durationEdit");
    // The duration row starts disabled because the counter radio is checked; the two toggled slots
    // flip the rows when the choice changes.
    f.durationEdit->setEnabled(false);
    f.durationUnitCombo = named(new QComboBox, "durationUnitCombo");
    f.durationUnitCombo->setEnabled(false);
    durationGrid->addWidget(f.counterModeRadio, 0, 0);
    durationGrid->addWidget(f.quantityEdit, 0, 1);
    durationGrid->addWidget(f.quantityLabel, 0, 2);
    durationGrid->addWidget(f.timerModeRadio, 1, 0);
    durationGrid->addWidget(f.durationEdit, 1, 1);
    durationGrid->addWidget(f.durationUnitCombo, 1, 2);
    modeLayout->addWidget(f.gbDuration);
    f.labelHelp = named(new QLabel(tr("Help")), "labelHelp");
    f.labelHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    f.lblFooter = wrappedLabel(tr("After configuring SnapSet settings click Start to begin automatically capturing images. "
                                  "After the total time has elapsed or the total number of snapshots have been taken you "
                                  "can click the create SnapSet button to save your SnapSet. You will also be able to "
                                  "exit anytime."),
        "lblFooter");
    autoLayout->addWidget(f.lblHeader);
    autoLayout->addSpacing(10);
    autoLayout->addWidget(f.label);
    autoLayout->addSpacing(10);
    autoLayout->addWidget(f.gbSnapSetMode);
    autoLayout->addSpacing(10);
    autoLayout->addWidget(f.labelHelp);
    autoLayout->addSpacing(6);
    autoLayout->addWidget(f.lblFooter);
    autoLayout->addStretch();

    // Page order: index 0 is the start page and index 1 is the auto settings page.
    f.pagesStack->addWidget(f.startPage);
    f.pagesStack->addWidget(f.configureAutoModePage);
    f.verticalLayout->addWidget(f.pagesStack);

    f.buttonsLayout = named(new QHBoxLayout, "buttonsLayout");
    f.buttonsLayout->setSpacing(18);
    f.buttonsLayout->addStretch();
    f.backButton = named(new QPushButton(tr("Back")), "backButton");
    f.nextButton = named(new QPushButton(tr("Next")), "nextButton");
    f.startButton = named(new QPushButton(tr("Start")), "startButton");
    // Quit rejects through on_cancelButton_clicked and stores nothing.
    f.cancelButton = named(new QPushButton(tr("Quit")), "cancelButton");
    for (QPushButton* button : {f.backButton, f.nextButton, f.startButton, f.cancelButton})
        f.buttonsLayout->addWidget(button);
    f.verticalLayout->addLayout(f.buttonsLayout);

    // Connects each on_<objectName>_<signal> slot to the widget with that object name; a renamed
    // widget quietly loses its slot.
    QMetaObject::connectSlotsByName(this);
}

void SnapSetWizard2::postSetupUi()
{
    Form& f = *m_form;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
        | Qt::WindowCloseButtonHint);
    // With the styled delegate, the popup items are drawn in a way the style sheet applied later
    // can reach.
    f.intervalUnitCombo->setItemDelegate(new QStyledItemDelegate(f.intervalUnitCombo));
    f.durationUnitCombo->setItemDelegate(new QStyledItemDelegate(f.durationUnitCombo));
    // The start page is current before load runs, so the button logic in load sees the first page.
    f.pagesStack->setCurrentWidget(f.startPage);
    // Each group makes its pair exclusive by itself, whichever parent widget or nested row the
    // buttons sit in.
    m_targetGroup.addButton(f.snapSetFileRadio);
    m_targetGroup.addButton(f.snapSetFolderRadio);
    m_modeGroup.addButton(f.manualModeRadio);
    m_modeGroup.addButton(f.autoModeRadio);
    m_limitGroup.addButton(f.counterModeRadio);
    m_limitGroup.addButton(f.timerModeRadio);
    // Both combos hold the unit ids as item data, and save stores that id rather than the
    // translated text.
    for (QComboBox* combo : {f.intervalUnitCombo, f.durationUnitCombo}) {
        combo->addItem(tr("seconds"), IntervalUnit::Seconds.id());
        combo->addItem(tr("minutes"), IntervalUnit::Minutes.id());
    }
}

void SnapSetWizard2::load()
{
    Form& f = *m_form;
    // A missing key gives an empty QVariant, which reads false for the choices and 0 for the
    // counts.
    const auto value = [this](const QString& key) { return m_settings->value(sessionKey(key)); };
    const bool singleFile = value(SKey::SnapToSingleFile).toBool();
    (singleFile ? f.snapSetFileRadio : f.snapSetFolderRadio)->setChecked(true);
    const bool manual = value(SKey::ManualMode).toBool();
    (manual ? f.manualModeRadio : f.autoModeRadio)->setChecked(true);
    f.snapsetFolderNameEdit->setText(value(SKey::FilesFolderName).toString());
    // The spin box clamps values outside 1..999, so an absent setting shows 1.
    f.intervalEdit->setValue(value(SKey::Interval).toInt());
    f.quantityEdit->setValue(value(SKey::Quantity).toInt());
    f.durationEdit->setValue(value(SKey::Duration).toInt());
    selectComboBoxDataOrFirst(f.intervalUnitCombo, value(SKey::IntervalUnit).toString());
    selectComboBoxDataOrFirst(f.durationUnitCombo, value(SKey::DurationUnit).toString());
    const bool counter = value(SKey::UseCounter).toBool();
    // Both radios are set. With counter false, checking the timer radio unchecks the counter
    // radio, and the two toggled slots enable the duration row and disable the quantity row. With
    // counter true, nothing changes from the constructed state.
    f.counterModeRadio->setChecked(counter);
    f.timerModeRadio->setChecked(!counter);
    // Called last, once the mode radios hold their final state.
    showButtons();
}

void SnapSetWizard2::save()
{
    Form& f = *m_form;
    // Writes every field, including those hidden or disabled for the chosen mode, so a later load
    // restores them all.
    const auto set = [this](const QString& key, const QVariant& v) { m_settings->setValue(sessionKey(key), v); };
    set(SKey::SnapToSingleFile, f.snapSetFileRadio->isChecked());
    set(SKey::ManualMode, f.manualModeRadio->isChecked());
    set(SKey::FilesFolderName, f.snapsetFolderNameEdit->text());
    set(SKey::Interval, f.intervalEdit->value());
    set(SKey::IntervalUnit, f.intervalUnitCombo->currentData().toString());
    set(SKey::UseCounter, f.counterModeRadio->isChecked());
    set(SKey::Quantity, f.quantityEdit->value());
    set(SKey::Duration, f.durationEdit->value());
    set(SKey::DurationUnit, f.durationUnitCombo->currentData().toString());
}

void SnapSetWizard2::showButtons()
{
    Form& f = *m_form;
    // The row stops managing its buttons while their visibility changes and takes them back once
    // all of them are set.
    f.buttonsLayout->setEnabled(false);
    const bool autoPage = f.pagesStack->currentWidget() == f.configureAutoModePage;
    // Example: auto mode on the start page shows Next and hides Start; manual mode, or the auto
    // page, shows Start and hides Next.
    f.startButton->setVisible(f.manualModeRadio->isChecked() || autoPage);
    f.nextButton->setVisible(f.autoModeRadio->isChecked() && !autoPage);
    for (QPushButton* button : {f.startButton, f.nextButton}) {
        const bool shown = button->isVisible();
        // Whichever of Start or Next is visible becomes the default, so Enter advances or starts;
        // the hidden one gives up that role.
        button->setDefault(shown);
        button->setAutoDefault(shown);
    }
    // Back follows whether the second page is actually on screen.
    f.backButton->setVisible(f.configureAutoModePage->isVisible());
    f.buttonsLayout->setEnabled(true);
}

void SnapSetWizard2::accept()
{
    // Saves before QDialog::accept, so the settings are written by the time accepted() or
    // finished() reaches listeners; Quit and other rejects skip this.
    save();
    QDialog::accept();
}

void SnapSetWizard2::on_manualModeRadio_toggled(bool)
{
    // The manual and auto radios share a group, so this one slot sees every mode change.
    showButtons();
}

void SnapSetWizard2::on_snapSetFileRadio_toggled(bool)
{
    // Reads the folder radio rather than the argument, because the slot fires both when the file
    // radio is checked and when it is unchecked.
    const bool folder = m_form->snapSetFolderRadio->isChecked();
    m_form->snapsetFolderNameLabel->setEnabled(folder);
    m_form->snapsetFolderNameEdit->setEnabled(folder);
}

void SnapSetWizard2::on_nextButton_clicked()
{
    // Only reachable while auto mode is chosen; the page change itself calls showButtons through
    // on_pagesStack_currentChanged.
    m_form->pagesStack->setCurrentWidget(m_form->configureAutoModePage);
}

void SnapSetWizard2::on_timerModeRadio_toggled(bool)
{
    // The timer and counter slots each handle their own row, and a change of choice fires both, so
    // the two rows end up in opposite states.
    const bool timer = m_form->timerModeRadio->isChecked();
    m_form->durationEdit->setEnabled(timer);
    m_form->durationUnitCombo->setEnabled(timer);
}

void SnapSetWizard2::on_counterModeRadio_toggled(bool)
{
    const bool counter = m_form->counterModeRadio->isChecked();
    m_form->quantityEdit->setEnabled(counter);
    m_form->quantityLabel->setEnabled(counter);
}

// Covers Next and Back alike.
void SnapSetWizard2::on_pagesStack_currentChanged(int)
{
    showButtons();
}

void SnapSetWizard2::on_startButton_clicked()
{
    // Start goes through the overridden accept, so it saves.
    accept();
}

void SnapSetWizard2::on_cancelButton_clicked()
{
    reject();
}

void SnapSetWizard2::on_backButton_clicked()
{
    // Going back keeps every field as entered; nothing is saved until Start.
    m_form->pagesStack->setCurrentWidget(m_form->startPage);
}
