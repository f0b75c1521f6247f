/*
 * Builds the modal options dialog and ties its four pages together. The constructor first makes
 * sure a SaveFolders exists, then builds each page from the same services and wraps it in a tab.
 * It connects the dialog's accepted signal to each page's save and the device page's microphone
 * signal to the record page, then loads every page. Save and Cancel go through the two slots,
 * which remember the current tab in the static currenntPage before closing the dialog.
 */
#include "options/optionsdialog.h"

#include "options/camerasoptionspage.h"
#include "options/recordoptionspage.h"
#include "options/savefolders.h"
#include "options/snapshotoptionspage.h"
#include "options/snapsetoptionspage.h"

#include "core/appsettings.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// The dialog starts on the first tab in each run of the program.
int OptionsDialog::currenntPage = 0;

namespace {

QWidget* tab(QTabWidget* tabs, const char* name, const char* layoutName, QWidget* page, const QString& title)
{
    auto* tab = new QWidget;
    tab->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(tab);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(6);
    layout->setContentsMargins(9, 14, 9, 9);
    // The page, created without a parent, is reparented into the tab wrapper.
    page->setParent(tab);
    layout->addWidget(page);
    tabs->addTab(tab, title);
    return tab;
}

}  // namespace

OptionsDialog::OptionsDialog(const OptionsServices& services, QWidget* parent)
    : QDialog(parent)
    , m_services(services)
{
    if (!m_services.folders) {
        // The media library module is preferred over the settings; with neither, folders stays
        // null.
        if (m_services.ui.mediaLibraryModule)
            m_ownFolders = std::make_unique<SaveFolders>(m_services.ui.mediaLibraryModule);
        else if (m_services.ui.settings)
            m_ownFolders = std::make_unique<SaveFolders>(m_services.ui.settings->settings());
        // This runs before setupUi because the pages are built there from m_services.
        m_services.folders = m_ownFolders.get();
    }
    setupUi();
    // Save order: snap sets, snapshots, devices, recording.
    connect(this, &QDialog::accepted, snapsetOptionsPage, &SnapsetOptionsPage::save);
    // Slots connected to one signal run in connection order, so the save() calls follow the order
    // of these lines.
    connect(this, &QDialog::accepted, snapshotOptionsPage, &SnapshotOptionsPage::save);
    connect(this, &QDialog::accepted, cameraOptionsPage, &CamerasOptionsPage::save);
    connect(this, &QDialog::accepted, recordOptionsPage, &RecordOptionsPage::save);
    connect(cameraOptionsPage, &CamerasOptionsPage::templateMicChange, recordOptionsPage,
        &RecordOptionsPage::setTemplateMicId);
    postSetupUi();
    // Loading comes after the connections, so a templateMicChange the device page emits while
    // loading already reaches the record page.
    loadConfig();
    // This overrides the first tab chosen in setupUi with the one remembered from the last Save or
    // Cancel.
    tabWidget->setCurrentIndex(currenntPage);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    resize(704, 734);
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QMargins margins = layout->contentsMargins();
    margins.setRight(4);
    layout->setContentsMargins(margins);

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("optionsScrollArea"));
    scrollArea->setMinimumSize(0, 0);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 688, 713);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    contentsLayout->setContentsMargins(0, 0, 4, 0);

    tabWidget = new QTabWidget(contents);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    cameraOptionsPage = new CamerasOptionsPage(m_services);
    cameraOptionsPage->setObjectName(QStringLiteral("cameraOptionsPage"));
    tab(tabWidget, "tabDevice", "verticalLayout_6", cameraOptionsPage, tr("  Device  "));
    recordOptionsPage = new RecordOptionsPage(m_services);
    recordOptionsPage->setObjectName(QStringLiteral("recordOptionsPage"));
    tab(tabWidget, "tabRecord", "verticalLayout_3", recordOptionsPage, tr("  Record Options  "));
    snapshotOptionsPage = new SnapshotOptionsPage(m_services);
    snapshotOptionsPage->setObjectName(QStringLiteral("snapshotOptionsPage"));
    tab(tabWidget, "tabSnapshotOptions", "verticalLayout_2", snapshotOptionsPage, tr("  Snapshot Options   "));
    snapsetOptionsPage = new SnapsetOptionsPage(m_services);
    snapsetOptionsPage->setObjectName(QStringLiteral("snapsetOptionsPage"));
    tab(tabWidget, "tabSnapsetOptions", "verticalLayout_11", snapsetOptionsPage, tr("  Snapset Options   "));
    tabWidget->setCurrentIndex(0);
    contentsLayout->addWidget(tabWidget);

    // The buttons sit inside the scrolled contents, so they scroll along with the tabs.
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, contents);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    contentsLayout->addWidget(buttonBox);
    scrollArea->setWidget(contents);
    layout->addWidget(scrollArea);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &OptionsDialog::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &OptionsDialog::on_buttonBox_rejected);
}

void OptionsDialog::postSetupUi()
{
    // With CustomizeWindowHint, only the listed hints apply: a fixed-size dialog with a title and
    // a close button, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // QRect's bottom is top + height - 1, so the span is the available height. For example,
        // 95% of 1040 is 988, which a 734-high dialog stays under, leaving its maximum untouched.
        const int cap = static_cast<int>((available.bottom() - available.top() + 1) * 0.95);
        if (height() > cap)
            setMaximumHeight(cap);
    }
}

void OptionsDialog::loadConfig()
{
    cameraOptionsPage->load();
    snapshotOptionsPage->load();
    recordOptionsPage->load();
    snapsetOptionsPage->load();
}

void OptionsDialog::on_buttonBox_accepted()
{
    // The tab is stored before accept(), which emits accepted and runs the page saves.
    currenntPage = tabWidget->currentIndex();
    accept();
}

void OptionsDialog::on_buttonBox_rejected()
{
    // Escape and the window's close button call reject() directly and bypass this slot, so they
    // keep the previously remembered tab.
    currenntPage = tabWidget->currentIndex();
    reject();
}
