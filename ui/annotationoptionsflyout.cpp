/*
 * Presents four tabs of annotation settings: pen and highlighter style, text style, and saving
 * options. updateActiveTabData fills the active tab from the settings on a programmatic show or a
 * tab switch, and every change signal from a tab is written back to its group and key at once
 * through write. A load flag guards this round trip: the setters emit change signals while a tab
 * is being filled, and write drops them so a load never rewrites the store. The save folder is
 * kept by the media library module, not in the settings.
 */
#include "ui/annotationoptionsflyout.h"

#include "core/savenames.h"
#include "core/settingskeys.h"
#include "snapshots/medialibrarymodule.h"
#include "ui/pentab.h"
#include "ui/texttab.h"
#include "view/browsebutton.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// m_loading starts true and is cleared only on the last line, so nothing emitted while the form is
// built and wired reaches the settings. The default folder asker is a directory-only QFileDialog,
// and setFolderAsker replaces it.
AnnotationOptionsFlyout::AnnotationOptionsFlyout(QAction* action, QToolBar* toolBar, QSettings* settings,
                                                 MediaLibraryModule* library)
    : ToolBarFlyout(action, toolBar)
    , WidgetHelper(this)
    , m_settings(settings)
    , m_library(library)
    , m_askFolder([](QWidget* parent, const QString& folder) {
        return QFileDialog::getExistingDirectory(parent, QString(), folder, QFileDialog::ShowDirsOnly);
    })
{
    buildForm();
    applyThemeStyle();
    // This is set before currentChanged is connected, so it does not reach on_tabs_currentChanged.
    m_tabs->setCurrentIndex(PenTabIndex);
    connect(m_penTab, &PenTab::colorChanged, this, &AnnotationOptionsFlyout::on_penColorChanged);
    connect(m_penTab, &PenTab::sizeChanged, this, &AnnotationOptionsFlyout::on_penSizeChanged);
    connect(m_penTab, &PenTab::opacityChanged, this, &AnnotationOptionsFlyout::on_penOpacityChanged);
    connect(m_highlighterTab, &PenTab::colorChanged, this, &AnnotationOptionsFlyout::on_highlighterColorChanged);
    connect(m_highlighterTab, &PenTab::sizeChanged, this, &AnnotationOptionsFlyout::on_hilighterSizeChanged);
    connect(m_highlighterTab, &PenTab::opacityChanged, this, &AnnotationOptionsFlyout::on_hilighterOpacityChanged);
    connect(m_fontTab, &TextTab::colorChanged, this, &AnnotationOptionsFlyout::on_fontColorChanged);
    connect(m_fontTab, &TextTab::fontFamilyChanged, this, &AnnotationOptionsFlyout::on_fontFamilyChanged);
    connect(m_fontTab, &TextTab::fontSizeChanged, this, &AnnotationOptionsFlyout::on_fontSizeChanged);
    connect(m_fontTab, &TextTab::boldChanged, this, &AnnotationOptionsFlyout::on_boldChanged);
    connect(m_fontTab, &TextTab::italicChanged, this, &AnnotationOptionsFlyout::on_italicChanged);
    connect(m_fontTab, &TextTab::underlineChanged, this, &AnnotationOptionsFlyout::on_underlineChanged);
    connect(m_fontTab, &TextTab::opacityChanged, this, &AnnotationOptionsFlyout::on_fontOpacityChanged);
    connect(m_saveOnExit, &QCheckBox::clicked, this, &AnnotationOptionsFlyout::on_checkboxSaveOnExit_clicked);
    connect(m_browse, &QPushButton::clicked, this, &AnnotationOptionsFlyout::on_buttonBrowseSaveOnExit_clicked);
    connect(m_closeButton, &QPushButton::clicked, this, &AnnotationOptionsFlyout::on_closeFlyoutButton_clicked);
    connect(m_tabs, &QTabWidget::currentChanged, this, &AnnotationOptionsFlyout::on_tabs_currentChanged);
    m_loading = false;
}

void AnnotationOptionsFlyout::buildForm()
{
    setObjectName(QStringLiteral("AnnotationOptionsFlyout"));
    setWindowTitle(QStringLiteral("Form"));
    resize(273, 278);
    setProperty("toolBarFlyout", true);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(Margin, Margin, Margin, Margin);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setTabPosition(QTabWidget::North);
    m_tabs->setTabShape(QTabWidget::Rounded);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(false);
    // Wraps each content widget in a margin-free page and reparents it there; a null contentName
    // keeps the widget's own object name.
    auto addTab = [this](const char* tabName, QWidget* content, const char* contentName, const QString& text) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(tabName));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        content->setParent(page);
        if (contentName)
            content->setObjectName(QLatin1String(contentName));
        layout->addWidget(content);
        m_tabs->addTab(page, text);
    };
    m_penTab = new PenTab;
    m_highlighterTab = new PenTab;
    m_fontTab = new TextTab;
    addTab("tabPen", m_penTab, "penTab", tr("  Pen  "));
    addTab("tabHiLighter", m_highlighterTab, "hilighterTab", tr("  Hi-Lighter  "));
    addTab("tabFont", m_fontTab, "fontTab", tr("  Font  "));

    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(6);
    optionsLayout->setContentsMargins(10, 10, 10, 10);
    m_saveOnExit = new QCheckBox(tr("Prompt to save on exit"), options);
    m_saveOnExit->setObjectName(QStringLiteral("checkboxSaveOnExit"));
    m_saveOnExit->setFocusPolicy(Qt::NoFocus);
    m_saveOnExit->setStyleSheet(QStringLiteral("background-color: transparent"));
    optionsLayout->addWidget(m_saveOnExit);
    auto* folderRow = new QHBoxLayout;
    m_saveTo = new QLineEdit(options);
    m_saveTo->setObjectName(QStringLiteral("editSaveTo"));
    // The path cannot be typed; it changes only through the browse button.
    m_saveTo->setEnabled(false);
    m_browse = new BrowseButton(options);
    m_browse->setObjectName(QStringLiteral("buttonBrowseSaveOnExit"));
    folderRow->addWidget(m_saveTo);
    folderRow->addWidget(m_browse);
    optionsLayout->addLayout(folderRow);
    optionsLayout->addStretch();
    addTab("tabOptions", options, nullptr, tr("  Options  "));
    outer->addWidget(m_tabs);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeFlyoutButton"));
    m_closeButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_closeButton->setIconSize(QSize(19, 15));
    outer->addWidget(m_closeButton, 0, Qt::AlignHCenter);
}

void AnnotationOptionsFlyout::showEvent(QShowEvent* event)
{
    ToolBarFlyout::showEvent(event);
    // Only a show requested by code reloads the tab; a spontaneous show from the window system,
    // such as restoring a minimised window, keeps what is displayed.
    if (!event->spontaneous())
        updateActiveTabData();
}

void AnnotationOptionsFlyout::setActiveTab(Tab tab)
{
    // Returning on an unchanged tab also ends the re-entry: setCurrentIndex emits currentChanged,
    // which calls back here with the tab already stored. For that reason m_activeTab must be
    // assigned before the call.
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    m_tabs->setCurrentIndex(tab);
    updateActiveTabData();
}

void AnnotationOptionsFlyout::on_tabs_currentChanged(int index)
{
    // Indices outside 0 to 3 are ignored, such as the -1 that QTabWidget reports when it has no
    // current tab.
    if (index >= PenTabIndex && index <= OptionsTabIndex)
        setActiveTab(Tab(index));
}

void AnnotationOptionsFlyout::loadPen(PenTab* tab, const QString& group)
{
    // Reads colour, opacity and size from the given group, so the pen and highlighter tabs share
    // one loader and differ only in group name.
    tab->setColor(read(group, SKey::Color).value<QColor>());
    tab->setOpacity(read(group, SKey::Opacity).toInt());
    tab->setSize(read(group, SKey::Size).toInt());
}

void AnnotationOptionsFlyout::updateActiveTabData()
{
    // Sets m_loading for the length of the load and restores the previous value on return, so the
    // change signals the setters emit are not written back.
    QScopedValueRollback<bool> loading(m_loading, true);
    switch (m_activeTab) {
    case PenTabIndex:
        loadPen(m_penTab, SGroup::Pen);
        break;
    case HighlighterTabIndex:
        loadPen(m_highlighterTab, SGroup::Hilighter);
        break;
    case FontTabIndex:
        // The text tab has no shared loader; it reads seven keys of the Text group.
        m_fontTab->setColor(read(SGroup::Text, SKey::Color).value<QColor>());
        m_fontTab->setSize(read(SGroup::Text, SKey::Size).toInt());
        m_fontTab->setFont(read(SGroup::Text, SKey::FontFamily).toString());
        m_fontTab->setBold(read(SGroup::Text, SKey::Bold).toBool());
        m_fontTab->setItalic(read(SGroup::Text, SKey::Italic).toBool());
        m_fontTab->setUnderline(read(SGroup::Text, SKey::Underline).toBool());
        m_fontTab->setOpacity(read(SGroup::Text, SKey::Opacity).toInt());
        break;
    case OptionsTabIndex:
        m_saveOnExit->setChecked(read(SGroup::AnnotationOptions, SKey::PromptSaveOnExit).toBool());
        // Without a library the field is emptied.
        m_saveTo->setText(m_library ? m_library->annotationsDir() : QString());
        break;
    }
}

void AnnotationOptionsFlyout::write(const QString& group, const QString& key, const QVariant& value,
                                    bool evenWhileLoading)
{
    // A write is dropped while loading unless the caller forces it, as the save-on-exit checkbox
    // does.
    if (!m_loading || evenWhileLoading)
        writeSetting(m_settings, group, key, value);
}

QVariant AnnotationOptionsFlyout::read(const QString& group, const QString& key) const
{
    return readSetting(m_settings, group, key);
}

void AnnotationOptionsFlyout::on_penColorChanged(const QColor& color) { write(SGroup::Pen, SKey::Color, color); }
void AnnotationOptionsFlyout::on_penSizeChanged(int value) { write(SGroup::Pen, SKey::Size, value); }
void AnnotationOptionsFlyout::on_penOpacityChanged(int value) { write(SGroup::Pen, SKey::Opacity, value); }

void AnnotationOptionsFlyout::on_highlighterColorChanged(const QColor& color)
{
    write(SGroup::Hilighter, SKey::Color, color);
}

void AnnotationOptionsFlyout::on_hilighterSizeChanged(int value) { write(SGroup::Hilighter, SKey::Size, value); }
void AnnotationOptionsFlyout::on_hilighterOpacityChanged(int value) { write(SGroup::Hilighter, SKey::Opacity, value); }
void AnnotationOptionsFlyout::on_fontColorChanged(const QColor& color) { write(SGroup::Text, SKey::Color, color); }

void AnnotationOptionsFlyout::on_fontFamilyChanged(const QString& family)
{
    write(SGroup::Text, SKey::FontFamily, family);
}

void AnnotationOptionsFlyout::on_fontSizeChanged(int value) { write(SGroup::Text, SKey::Size, value); }
void AnnotationOptionsFlyout::on_boldChanged(bool on) { write(SGroup::Text, SKey::Bold, on); }
void AnnotationOptionsFlyout::on_italicChanged(bool on) { write(SGroup::Text, SKey::Italic, on); }
void AnnotationOptionsFlyout::on_underlineChanged(bool on) { write(SGroup::Text, SKey::Underline, on); }
void AnnotationOptionsFlyout::on_fontOpacityChanged(int value) { write(SGroup::Text, SKey::Opacity, value); }

// Only a click reaches here, never a load.
void AnnotationOptionsFlyout::on_checkboxSaveOnExit_clicked()
{
    // Forces the write, so the new state is stored whatever the load flag says.
    write(SGroup::AnnotationOptions, SKey::PromptSaveOnExit, m_saveOnExit->isChecked(), true);
}

void AnnotationOptionsFlyout::on_buttonBrowseSaveOnExit_clicked()
{
    // The dialog opens at savenames::existingDialogFolder of the current path. With no folder
    // asker set the result is empty and is treated like a cancelled dialog.
    const QString folder = m_askFolder ? m_askFolder(this, savenames::existingDialogFolder(m_saveTo->text())) : QString();
    if (folder.isEmpty())
        return;
    m_saveTo->setText(folder);
    // The folder is stored by the library module, not in the settings; with no library only the
    // field changes.
    if (m_library)
        m_library->setAnnotationsDir(folder);
}

void AnnotationOptionsFlyout::on_closeFlyoutButton_clicked()
{
    // The flyout is closed by unchecking its anchor action; with no anchor action the button does
    // nothing.
    if (QAction* action = anchorAction())
        action->setChecked(false);
}
