/*
 * Shows the media library's files in a MediaListWidget, with File, View, Sort and Help menus and a
 * context menu. setupUi creates the actions, stores them by object name in _actions, and lets
 * connectSlotsByName bind each to its on_..._triggered slot; postSetupUi then groups the view and
 * sort actions. setMediaLibrary connects the library's signals, so additions, removals, renames
 * and refreshes rebuild or update the list, and _items maps each Media to its list item for those
 * updates. syncUi recomputes which actions are enabled whenever the selection or content changes.
 * View and sort modes are written to QSettings as they change, and outside work goes through
 * UiServices callbacks, each checked before it is called.
 */
#include "ui/mediabrowserwidget.h"

#include "core/appsettings.h"
#include "core/debounce.h"
#include "core/picturelimits.h"
#include "core/savenames.h"
#include "core/settingskeys.h"
#include "engine/picturereader.h"
#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "snapshots/medialibrarymodule.h"
#include "ui/medialistwidget.h"
#include "ui/medialistwidgetitem.h"
#include "ui/renamemediadialog.h"
#include "ui/uilog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The delay in milliseconds of the debounce that batches viewport repaints.
constexpr int RepaintDelayMs = 37;
// A sort mode joins a key (by date or by name) with an optional SortDescending flag. NewestFirst
// is date plus descending, and FilenameAZ is name alone.
constexpr int NewestFirst = MediaBrowserWidget::SortByDate | MediaBrowserWidget::SortDescending;
constexpr int OldestFirst = MediaBrowserWidget::SortByDate;
constexpr int FilenameAZ = MediaBrowserWidget::SortByName;
constexpr int FilenameZA = MediaBrowserWidget::SortByName | MediaBrowserWidget::SortDescending;

}  // namespace

MediaBrowserWidget::MediaBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _repaintDebounce(new Debounce(RepaintDelayMs, this))
{
    // The order matters: postSetupUi and syncUi look actions up by name, so setupUi must create
    // them first.
    setupUi();
    postSetupUi();
    applyThemeStyle();
    syncUi();
    commitViewMode();
}

MediaBrowserWidget::~MediaBrowserWidget()
{
    // With a null library, on_allMediasChanged clears the list and appends nothing, which also
    // disconnects the old library.
    setMediaLibrary(nullptr);
    // The items go with the list; they must not find a half-destroyed panel.
    _list->clear();
}

// The action is stored under its object name, which the later _actions.value lookups and
// connectSlotsByName's slot names both depend on.
QAction* MediaBrowserWidget::makeAction(const char* name, const QString& text, bool checkable)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    _actions.insert(QByteArray(name), action);
    return action;
}

void MediaBrowserWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MediaBrowserWidget"));
    resize(650, 384);
    setWindowTitle(tr("Form"));

    QAction* saveTo = makeAction("actionSave_To", tr("Save To..."));
    QAction* openFolder = makeAction("actionOpen_Folder", tr("Open Folder"));
    QAction* list = makeAction("actionList", tr("List"), true);
    QAction* thumbnail = makeAction("actionThumbnail", tr("Thumbnail"), true);
    thumbnail->setChecked(true);
    QAction* newest = makeAction("actionSortNewestFirst", tr("Newest First"), true);
    QAction* oldest = makeAction("actionSortOldestFirst", tr("Oldest First"), true);
    QAction* nameAZ = makeAction("actionSortFilenameAZ", tr("Filename A-Z"), true);
    QAction* nameZA = makeAction("actionSortFilenameZA", tr("Filename Z-A"), true);
    QAction* onlineHelp = makeAction("actionOnline_Help", tr("Online Help"));
    QAction* about = makeAction("actionAbout", tr("About Lumora HD Viewer"));
    QAction* deleteItem = makeAction("actionDelete_Item", tr("Delete"));
    QAction* rename = makeAction("actionRename_Item", tr("Rename"));
    QAction* refresh = makeAction("actionRefresh_Items", tr("Refresh"));
    QAction* selectAll = makeAction("actionSelect_All_Items", tr("Select All"));
    QAction* updates = makeAction("actionCheck_for_Updates", tr("Check for Updates"));
    updates->setToolTip(tr("Check for Updates"));
    QAction* console = makeAction("actionDebugger_Console", tr("Debugger Console"), true);
    QAction* openFile = makeAction("actionOpen_File", tr("Open File"));
    openFile->setToolTip(tr("Open File"));
    QAction* copy = makeAction("actionCopy_Item", tr("Copy"));
    copy->setToolTip(tr("Copy"));
    QAction* paste = makeAction("actionPaste_Item", tr("Paste"));
    paste->setToolTip(tr("Paste"));
    QAction* whatsNew = makeAction("actionWhat_s_New", tr("What's New"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // This menu bar stays hidden. It only holds the context menu, which is opened by hand at the
    // click position.
    _contextMenuHolder = new QMenuBar(this);
    _contextMenuHolder->setObjectName(QStringLiteral("contextMenuHolder"));
    _contextMenuHolder->setNativeMenuBar(false);
    _contextMenuHolder->hide();
    _contextMenu = new QMenu(tr("<< Media List Context Menu >>"), _contextMenuHolder);
    _contextMenu->setObjectName(QStringLiteral("mediaListContextMenu"));
    _contextMenu->addActions({deleteItem, rename, refresh});
    _contextMenu->addSeparator();
    _contextMenu->addAction(selectAll);
    _contextMenuHolder->addMenu(_contextMenu);
    verticalLayout->addWidget(_contextMenuHolder);

    _menuBar = new QMenuBar(this);
    _menuBar->setObjectName(QStringLiteral("menuBar"));
    _menuBar->setNativeMenuBar(false);
    auto* menuFile = new QMenu(tr("File"), _menuBar);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    menuFile->addActions({saveTo, openFolder});
    menuFile->addSeparator();
    // rename and deleteItem are the same objects as in the context menu, so syncUi enables or
    // disables both menus at once.
    menuFile->addActions({openFile, rename, deleteItem});
    menuFile->addSeparator();
    menuFile->addActions({copy, paste});
    auto* menuAs = new QMenu(tr("View"), _menuBar);
    menuAs->setObjectName(QStringLiteral("menuAs"));
    menuAs->addActions({list, thumbnail});
    auto* menuSort = new QMenu(tr("Sort"), _menuBar);
    menuSort->setObjectName(QStringLiteral("menuSort"));
    menuSort->addActions({newest, oldest, nameAZ, nameZA});
    _menuHelp = new QMenu(tr("Help"), _menuBar);
    _menuHelp->setObjectName(QStringLiteral("menuHelp"));
    _menuHelp->addActions({updates, onlineHelp, whatsNew, about, console});
    _menuBar->addMenu(menuFile);
    _menuBar->addMenu(menuAs);
    _menuBar->addMenu(menuSort);
    _menuBar->addMenu(_menuHelp);
    verticalLayout->addWidget(_menuBar);

    _list = new MediaListWidget(this);
    _list->setObjectName(QStringLiteral("mediasListWidget"));
    _list->setMouseTracking(true);
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _list->setAcceptDrops(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    _list->setDragEnabled(true);
    _list->setDragDropMode(QAbstractItemView::DragDrop);
    _list->setDefaultDropAction(Qt::CopyAction);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _list->setMovement(QListView::Free);
    _list->setFlow(QListView::TopToBottom);
    _list->setWrapping(false);
    _list->setResizeMode(QListView::Adjust);
    _list->setLayoutMode(QListView::SinglePass);
    _list->setSpacing(8);
    _list->setViewMode(QListView::ListMode);
    _list->setBatchSize(100);
    _list->setWordWrap(true);
    // Sorted by hand where the order can change: a sorted QListWidget moves an item and relays
    // out the whole list on every change of an icon, once per arriving thumbnail.
    _list->setSortingEnabled(false);
    _list->setUniformItemSizes(true);
    _list->setAttribute(Qt::WA_MacShowFocusRect, false);
    verticalLayout->addWidget(_list);

    // Binds slots by object name: "actionList" goes to on_actionList_triggered, and the list,
    // named "mediasListWidget", goes to on_mediasListWidget_itemDoubleClicked and its siblings.
    QMetaObject::connectSlotsByName(this);
}

void MediaBrowserWidget::postSetupUi()
{
    // Exclusive groups allow only one view action and one sort action to be checked at a time.
    _viewGroup = new QActionGroup(this);
    _viewGroup->setExclusive(true);
    _viewGroup->addAction(_actions.value("actionList"));
    _viewGroup->addAction(_actions.value("actionThumbnail"));
    _sortGroup = new QActionGroup(this);
    _sortGroup->setExclusive(true);
    for (const char* name : {"actionSortNewestFirst", "actionSortOldestFirst", "actionSortFilenameAZ",
             "actionSortFilenameZA"})
        _sortGroup->addAction(_actions.value(name));
    // Debugger Console stays hidden until on_menuHelp_aboutToShow finds Ctrl and Alt held.
    _actions.value("actionDebugger_Console")->setVisible(false);
    // The list's key presses go through eventFilter for the delete, copy, paste and rename
    // shortcuts.
    _list->installEventFilter(this);
    connect(_repaintDebounce, &Debounce::timeout, this, &MediaBrowserWidget::updateMediasList);
    // Paste follows the clipboard live, not only when syncUi runs.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        _actions.value("actionPaste_Item")->setEnabled(clipboardHasImage());
    });
}

void MediaBrowserWidget::setServices(const UiServices& services)
{
    _services = services;
}

QString MediaBrowserWidget::settingsGroup() const
{
    // Each instance gets its own settings group by adding its object name to the class name, so
    // two browsers keep separate modes.
    return QStringLiteral("MediaBrowserWidget") + SGroup::THE_UNDERSCOPE + objectName();
}

void MediaBrowserWidget::loadSettings()
{
    // With no settings, both modes read as 0, and setViewMode and setSortMode treat 0 as "keep the
    // current mode".
    int view = 0;
    int sort = 0;
    if (QSettings* settings = _services.settings ? _services.settings->settings() : nullptr) {
        settings->beginGroup(settingsGroup());
        view = settings->value(SKey::ViewMode).toInt();
        sort = settings->value(SKey::SortMode).toInt();
        settings->endGroup();
    }
    setViewMode(static_cast<ViewMode>(view));
    setSortMode(SortMode(sort));
}

void MediaBrowserWidget::saveSettings()
{
}

// Each mode change is written at once; nothing is kept back for saveSettings.
void MediaBrowserWidget::writeSetting(const QString& key, int value)
{
    QSettings* settings = _services.settings ? _services.settings->settings() : nullptr;
    if (!settings)
        return;
    settings->beginGroup(settingsGroup());
    settings->setValue(key, value);
    settings->endGroup();
}

void MediaBrowserWidget::setMediaLibrary(MediaLibrary* library)
{
    if (library == _library)
        return;
    if (_library)
        disconnect(_library, nullptr, this, nullptr);
    _library = library;
    if (_library) {
        connect(_library, &MediaLibrary::mediasAdded, this, &MediaBrowserWidget::on_mediasAdded);
        connect(_library, &MediaLibrary::mediasRemoved, this, &MediaBrowserWidget::on_mediasRemoved);
        connect(_library, &MediaLibrary::mediaRenamed, this, &MediaBrowserWidget::on_mediaRenamed);
        connect(_library, &MediaLibrary::allMediasChanged, this, &MediaBrowserWidget::on_allMediasChanged);
        connect(_library, &MediaLibrary::mediasRefrash, this, &MediaBrowserWidget::on_mediasRefrash);
        connect(_library, &MediaLibrary::mediasError, this, &MediaBrowserWidget::on_mediasError);
    }
    // The list gets the new library before the rebuild, so the items created in appendItems see
    // the same library.
    _list->setMediaLibrary(_library);
    on_allMediasChanged();
}

void MediaBrowserWidget::setViewMode(const ViewMode& mode)
{
    // 0 gets past this check on purpose: it re-applies and re-saves the current mode. A value that
    // is neither List nor Thumbnail leaves _viewMode unchanged but is still committed.
    if (mode != 0 && mode == _viewMode)
        return;
    if (mode == List || mode == Thumbnail)
        _viewMode = mode;
    commitViewMode();
    writeSetting(SKey::ViewMode, _viewMode);
}

void MediaBrowserWidget::setSortMode(const SortMode& mode)
{
    // As with the view mode, 0 keeps the current sort but still saves it, updates the checks and
    // re-sorts.
    if (mode != 0 && mode == _sortMode)
        return;
    if (mode != 0)
        _sortMode = mode;
    writeSetting(SKey::SortMode, static_cast<int>(_sortMode));
    // A mode with no matching entry here leaves every sort action unchecked.
    const QHash<int, const char*> actions{{NewestFirst, "actionSortNewestFirst"},
        {OldestFirst, "actionSortOldestFirst"}, {FilenameAZ, "actionSortFilenameAZ"},
        {FilenameZA, "actionSortFilenameZA"}};
    const char* checked = actions.value(static_cast<int>(_sortMode), nullptr);
    for (QAction* action : _sortGroup->actions())
        action->setChecked(checked && action->objectName() == QLatin1String(checked));
    // Sorting is switched off on the list, so every change that can alter the order re-sorts
    // explicitly.
    _list->sortItems(Qt::AscendingOrder);
}

void MediaBrowserWidget::setBrowserMode(bool on)
{
    // Browser mode hides Open Folder and the Help menu; commitViewMode also uses it to choose a
    // wrapping grid.
    if (on == _browserMode)
        return;
    _browserMode = on;
    QAction* openFolder = _actions.value("actionOpen_Folder");
    openFolder->setVisible(!on);
    openFolder->setEnabled(!on);
    _menuHelp->menuAction()->setVisible(!on);
    commitViewMode();
}

MediaListWidgetItem* MediaBrowserWidget::itemForMedia(Media* media) const
{
    return _items.value(media, nullptr);
}

void MediaBrowserWidget::registerItem(MediaListWidgetItem* item)
{
    _items.insert(item->media(), item);
}

void MediaBrowserWidget::unregisterItem(MediaListWidgetItem* item)
{
    auto found = _items.find(item->media());
    // The entry is erased only when it still points at this item, so an older item's
    // unregistration can't remove a newer item registered for the same Media.
    if (found != _items.end() && found.value() == item)
        _items.erase(found);
}

QIcon MediaBrowserWidget::placeholderIcon(int kind)
{
    // One icon is built per media kind and then reused from the cache.
    auto found = _placeholderIcons.constFind(kind);
    if (found != _placeholderIcons.constEnd())
        return *found;
    const QIcon icon(Media::placeholder(static_cast<Media::Kind>(kind)));
    _placeholderIcons.insert(kind, icon);
    return icon;
}

void MediaBrowserWidget::scheduleRepaint()
{
    // Repaint requests go through the debounce, whose timeout calls updateMediasList, so a burst
    // of requests can share one repaint.
    _repaintDebounce->startIfIdle();
}

void MediaBrowserWidget::updateMediasList()
{
    // Only the viewport is repainted; item layout and order are left alone.
    _list->viewport()->update();
}

void MediaBrowserWidget::commitViewMode()
{
    QAction* list = _actions.value("actionList");
    QAction* thumbnail = _actions.value("actionThumbnail");
    if (_viewMode == List) {
        // List mode hides icons by giving them a zero size and removes the spacing; Thumbnail mode
        // restores _iconSize and 8-pixel spacing.
        _list->setIconSize(QSize(0, 0));
        _list->setViewMode(QListView::ListMode);
        list->setChecked(true);
        _list->setSpacing(0);
    } else {
        _list->setIconSize(_iconSize);
        _list->setViewMode(QListView::IconMode);
        thumbnail->setChecked(true);
        _list->setSpacing(8);
    }
    // Setting the view mode resets these two.
    _list->setMovement(QListView::Free);
    // Only Thumbnail view in browser mode flows left to right and wraps into a grid; every other
    // case is a single column.
    if (_browserMode && _viewMode == Thumbnail) {
        _list->setFlow(QListView::LeftToRight);
        _list->setWrapping(true);
    } else {
        _list->setFlow(QListView::TopToBottom);
        _list->setWrapping(false);
    }
    // Unpolishing and polishing again re-applies the style to the list after its view settings
    // changed.
    _list->style()->unpolish(_list);
    _list->style()->polish(_list);
    _list->update();
}

QList<MediaListWidgetItem*> MediaBrowserWidget::selectedMediaItems() const
{
    QList<MediaListWidgetItem*> items;
    for (QListWidgetItem* item : _list->selectedItems()) {
        // Rows that are not MediaListWidgetItem are skipped.
        if (auto* mediaItem = dynamic_cast<MediaListWidgetItem*>(item))
            items.append(mediaItem);
    }
    return items;
}

bool MediaBrowserWidget::clipboardHasImage() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data && data->hasImage();
}

void MediaBrowserWidget::syncUi()
{
    const QList<MediaListWidgetItem*> selected = selectedMediaItems();
    // With two items selected, Delete is enabled while Rename, Open and Copy are not; Copy also
    // needs the single item to be an image.
    const bool one = selected.size() == 1;
    _actions.value("actionRename_Item")->setEnabled(one);
    _actions.value("actionDelete_Item")->setEnabled(!selected.isEmpty());
    _actions.value("actionOpen_File")->setEnabled(one);
    _actions.value("actionSelect_All_Items")->setEnabled(_list->count() > 0);
    // The && stops before selected.first() when the selection isn't exactly one, so an empty list
    // is never read.
    _actions.value("actionCopy_Item")->setEnabled(one && selected.first()->media()->kind() == Media::Image);
    _actions.value("actionPaste_Item")->setEnabled(clipboardHasImage());
}

bool MediaBrowserWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _list || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is removed so that keys pressed on the keypad match the same sequences
    // as the main keys.
    const QKeySequence pressed(static_cast<int>(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    // Rows are tried in order, and the first match whose action is enabled is triggered. A match
    // on a disabled action falls through to later rows and then to the base filter.
    const std::pair<bool, const char*> rows[] = {
        {pressed == QKeySequence(QStringLiteral("Ctrl+Backspace")), "actionDelete_Item"},
        {key->matches(QKeySequence::Paste), "actionPaste_Item"},
        {key->matches(QKeySequence::Copy), "actionCopy_Item"},
        {key->matches(QKeySequence::Delete), "actionDelete_Item"},
        {pressed == QKeySequence(Qt::Key_F2), "actionRename_Item"},
    };
    for (const auto& row : rows) {
        QAction* action = _actions.value(row.second);
        if (row.first && action->isEnabled()) {
            action->trigger();
            event->accept();
            // The key is consumed so the list doesn't also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MediaBrowserWidget::appendItems(const QList<Media*>& medias)
{
    // Each item is created with the list as its parent; the list is sorted once after all are
    // added, not once per item.
    for (Media* media : medias)
        new MediaListWidgetItem(media, this, _list);
    _list->sortItems(Qt::AscendingOrder);
    syncUi();
}

void MediaBrowserWidget::on_mediasAdded(QList<Media*>& medias)
{
    appendItems(medias);
}

void MediaBrowserWidget::on_mediasRemoved(QList<Media*>& medias)
{
    // Deleting an item removes it from the list. A Media with no item gives nullptr, and deleting
    // nullptr does nothing.
    for (Media* media : medias)
        delete itemForMedia(media);
    syncUi();
}

void MediaBrowserWidget::on_mediaRenamed(Media* media)
{
    if (MediaListWidgetItem* item = itemForMedia(media)) {
        item->entryChanged();
        _list->sortItems(Qt::AscendingOrder);
    }
}

void MediaBrowserWidget::on_allMediasChanged()
{
    // A full rebuild; with no library the list ends up empty, and syncUi still runs through
    // appendItems.
    _list->clear();
    appendItems(_library ? _library->medias() : QList<Media*>());
}

void MediaBrowserWidget::on_mediasRefrash(Media* media)
{
    if (MediaListWidgetItem* item = itemForMedia(media)) {
        // The file is reloaded only when it has an item, but the list is re-sorted either way.
        media->reload();
        item->entryChanged();
    }
    _list->sortItems(Qt::AscendingOrder);
}

void MediaBrowserWidget::on_mediasError(const QStringList& troubleFiles, Qt::DropAction& action)
{
    if (troubleFiles.isEmpty())
        return;
    QString files = troubleFiles.size() == 1 ? tr("File\n") : tr("Files\n");
    for (const QString& file : troubleFiles)
        files += file + QLatin1Char('\n');
    // A drop that includes CopyAction is reported as "copied", and anything else as "moved".
    const QString verb = (action & Qt::CopyAction) ? tr("copied") : tr("moved");
    QMessageBox::warning(this, tr("Error"), tr("%1 can't be %2 to watched directory.\n").arg(files, verb),
        QMessageBox::Ok);
}

void MediaBrowserWidget::on_actionSave_To_triggered()
{
    MediaLibraryModule* module = _services.mediaLibraryModule;
    if (!module)
        return;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QString(), savenames::existingDialogFolder(module->snapshotsDir()), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        module->setSnapshotsDir(folder);
}

void MediaBrowserWidget::on_actionOpen_Folder_triggered()
{
    emit openFolder();
}

void MediaBrowserWidget::on_actionList_triggered()
{
    setViewMode(List);
}

void MediaBrowserWidget::on_actionThumbnail_triggered()
{
    setViewMode(Thumbnail);
}

void MediaBrowserWidget::on_actionSortNewestFirst_triggered()
{
    setSortMode(SortMode(NewestFirst));
}

void MediaBrowserWidget::on_actionSortOldestFirst_triggered()
{
    setSortMode(SortMode(OldestFirst));
}

void MediaBrowserWidget::on_actionSortFilenameAZ_triggered()
{
    setSortMode(SortMode(FilenameAZ));
}

void MediaBrowserWidget::on_actionSortFilenameZA_triggered()
{
    setSortMode(SortMode(FilenameZA));
}

void MediaBrowserWidget::on_actionOpen_File_triggered()
{
    for (MediaListWidgetItem* item : selectedMediaItems())
        item->media()->run();
}

void MediaBrowserWidget::on_actionRename_Item_triggered()
{
    const QList<MediaListWidgetItem*> selected = selectedMediaItems();
    if (selected.isEmpty())
        return;
    // The dialog runs events: a refresh, a finished recording or a saved snapshot may replace
    // every entry meanwhile, so the choice is kept by path and its entry looked up afterwards.
    const Media* chosen = selected.first()->media();
    // Path, file name and title are copied before exec, since the Media they came from may not
    // exist afterwards.
    const QString path = chosen->absoluteFilePath();
    const QString fileName = chosen->fileName();
    const QString title = chosen->titleName();
    RenameMediaDialog dialog(window());
    dialog.setOriginalName(title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The entry is looked up again by path. A file that has vanished, or a missing library, ends
    // in the warning below instead of a rename.
    Media* media = _library && QFileInfo::exists(path) ? _library->findMedia(path) : nullptr;
    if (!media) {
        QMessageBox::warning(this, QString(),
            tr("\"%1\" was not renamed: the file was deleted or moved while the Rename dialog was open.")
                .arg(fileName),
            QMessageBox::Ok);
        return;
    }
    // setTitleName reports failure through its result, which is shown as a warning.
    if (!media->setTitleName(dialog.newName()))
        QMessageBox::warning(this, QString(), tr("Can not rename original file"), QMessageBox::Ok);
}

void MediaBrowserWidget::on_actionDelete_Item_triggered()
{
    // No is the default button, so pressing Enter does not delete.
    if (QMessageBox::question(this, QString(), tr("Delete File?"), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The Media pointers are gathered before any file is deleted, so the loop does not walk list
    // items that a deletion may remove.
    QList<Media*> medias;
    for (MediaListWidgetItem* item : selectedMediaItems())
        medias.append(item->media());
    QStringList failed;
    for (Media* media : medias) {
        // The name is taken before deleteFile, so the failure report lists each file as it was
        // named.
        const QString name = media->fileName();
        if (!media->deleteFile())
            failed.append(name);
    }
    syncUi();
    if (failed.isEmpty())
        return;
    QString text = failed.size() == 1 ? tr("Cannot delete file:\n\n") : tr("Cannot delete files:\n\n");
    for (const QString& name : failed)
        text += name + QLatin1Char('\n');
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

void MediaBrowserWidget::on_actionCopy_Item_triggered()
{
    const QList<MediaListWidgetItem*> selected = selectedMediaItems();
    if (selected.isEmpty())
        return;
    // The files go as file URLs; the picture itself only where it fits the cap, so that a
    // huge file is never decoded just to be offered.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (MediaListWidgetItem* item : selected)
        urls.append(QUrl::fromLocalFile(item->media()->absoluteFilePath()));
    data->setUrls(urls);
    if (selected.size() == 1) {
        const QString path = selected.first()->media()->absoluteFilePath();
        QImageReader reader(path);
        // The format is judged from the file's content, not from its extension.
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        // reader.size() reads only the header. An 8000x6000 file (48,000,000 pixels) is decoded
        // only if that count is within MaxPicturePixels, and an unknown size means it goes as a
        // file only.
        if (size.isValid() && pixelCount(size) <= MaxPicturePixels) {
            const QImage picture = reader.read();
            if (picture.isNull())
                qCWarning(lcUi).noquote() << "Could not read" << path << "for the clipboard:" << reader.errorString();
            else
                data->setImageData(picture);
        } else {
            qCDebug(lcUi).noquote() << path << "goes to the clipboard as a file only; its size is" << size;
        }
    }
    // QClipboard takes ownership of the QMimeData passed to setMimeData.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void MediaBrowserWidget::on_actionPaste_Item_triggered()
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Nothing happens without an image on the clipboard or without a saveSingleSnapshot service to
    // receive it.
    if (!data || !data->hasImage() || !_services.saveSingleSnapshot)
        return;
    // The view's paste rules: the pixel cap, and the same words when a picture is refused.
    QString refusal;
    const QImage image = PictureReader::fromMimeData(*data, PictureReader::MaxPicturePixels, &refusal);
    if (image.isNull()) {
        // A null image with no refusal text ends quietly; only a refusal is reported to the user.
        if (refusal.isEmpty())
            return;
        qCWarning(lcUi).noquote() << "Paste refused:" << refusal;
        // Not exec(): this may come from within the list's key handling.
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Error"), PictureReader::refusedPasteText(refusal),
            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("refusedPicturesMessage"));
        // The box deletes itself when closed, since open() returns at once and nothing else holds
        // it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    _services.saveSingleSnapshot(image);
}

void MediaBrowserWidget::on_actionRefresh_Items_triggered()
{
    if (_library)
        _library->refresh();
}

void MediaBrowserWidget::on_actionSelect_All_Items_triggered()
{
    _list->selectAll();
}

void MediaBrowserWidget::on_actionCheck_for_Updates_triggered()
{
    if (_services.checkForUpdates)
        _services.checkForUpdates();
}

void MediaBrowserWidget::on_actionOnline_Help_triggered()
{
    if (_services.openOnlineHelp)
        _services.openOnlineHelp();
}

void MediaBrowserWidget::on_actionWhat_s_New_triggered()
{
    if (_services.showWhatsNew)
        _services.showWhatsNew();
}

void MediaBrowserWidget::on_actionAbout_triggered()
{
    if (_services.showAbout)
        _services.showAbout(nullptr);
}

void MediaBrowserWidget::on_actionDebugger_Console_toggled(bool checked)
{
    if (_services.setDebugConsoleVisible)
        _services.setDebugConsoleVisible(checked);
}

void MediaBrowserWidget::on_menuHelp_aboutToShow()
{
    // The keyboard state is read when the menu opens, so Debugger Console appears only while Ctrl
    // and Alt are both held.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    _actions.value("actionDebugger_Console")
        ->setVisible(held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::AltModifier));
}

void MediaBrowserWidget::on_mediasListWidget_itemDoubleClicked(QListWidgetItem* item)
{
    if (auto* mediaItem = dynamic_cast<MediaListWidgetItem*>(item))
        mediaItem->media()->run();
}

void MediaBrowserWidget::on_mediasListWidget_customContextMenuRequested(const QPoint& pos)
{
    // The enabled states are refreshed before the menu appears, so they match the current
    // selection.
    syncUi();
    _contextMenu->popup(_list->viewport()->mapToGlobal(pos));
}

void MediaBrowserWidget::on_mediasListWidget_itemSelectionChanged()
{
    syncUi();
}
