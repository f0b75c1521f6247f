/*
 * Keeps the panel's modes and one list item per library entry, and answers the items' questions.
 * Each MediaListWidgetItem registers itself in its constructor and unregisters in its destructor,
 * so _items always maps a live entry to its live item. Queued thumbnail notifications find their
 * item again through itemForMedia(). Items read viewMode(), sortMode() and iconSize() every time
 * they paint, sort or build an icon. They also take placeholderIcon() and call scheduleRepaint()
 * after each new thumbnail.
 */
#pragma once

#include "snapshots/medialibrary.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QFlags>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class Debounce;
class Media;
class MediaListWidget;
class MediaListWidgetItem;
class QAction;
class QListWidgetItem;
class QActionGroup;
class QMenu;
class QMenuBar;

// The panel that shows the media library as tiles or a list, sorted by date or name, with its
// menus, keys, drag and drop. Built in the side bar ("snapshots") and in the captured-files
// window ("mediaBrowser", browser mode); each keeps its modes in its own settings group.
class MediaBrowserWidget : public QWidget, public WidgetHelper
{
    Q_OBJECT
    Q_PROPERTY(bool browserMode READ browserMode WRITE setBrowserMode)

public:
    // Stored in the settings: keep the numbers.
    enum ViewMode { List = 1, Thumbnail = 2 };
    Q_ENUM(ViewMode)
    enum SortModeFlag { SortByName = 1, SortByDate = 2, SortDescending = 0x10000 };
    Q_DECLARE_FLAGS(SortMode, SortModeFlag)
    Q_FLAG(SortMode)

    explicit MediaBrowserWidget(QWidget* parent = nullptr);
    ~MediaBrowserWidget() override;

    // The settings, the save folders and the Help menu's functions; before loadSettings().
    void setServices(const UiServices& services);
    void loadSettings();
    void saveSettings();
    void setMediaLibrary(MediaLibrary* library);
    MediaLibrary* mediaLibrary() const { return _library; }

    // While this is List, MediaListWidgetItem::data() returns no decoration.
    ViewMode viewMode() const { return _viewMode; }
    void setViewMode(const ViewMode& mode);
    // Each item's operator< reads this on every comparison.
    SortMode sortMode() const { return _sortMode; }
    void setSortMode(const SortMode& mode);
    bool browserMode() const { return _browserMode; }
    void setBrowserMode(bool on);
    // Items scale thumbnails to this size times the device pixel ratio: 96x96 at ratio 2 gives a
    // 192x192 picture.
    QSize iconSize() const { return _iconSize; }

    MediaListWidget* listWidget() const { return _list; }
    // Looked up in _items. The item code treats a null answer as an item or entry that is gone.
    MediaListWidgetItem* itemForMedia(Media* media) const;

    // For the items: their bookkeeping, a shared placeholder icon and the folded repaint.
    void registerItem(MediaListWidgetItem* item);
    void unregisterItem(MediaListWidgetItem* item);
    // Items show it when their entry has no thumbnail. It is keyed by the entry's kind, as
    // _placeholderIcons is.
    QIcon placeholderIcon(int kind);
    // Items call this after setting each new thumbnail icon.
    void scheduleRepaint();

public slots:
    void updateMediasList();

signals:
    void openFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_actionSave_To_triggered();
    void on_actionOpen_Folder_triggered();
    void on_actionList_triggered();
    void on_actionThumbnail_triggered();
    void on_actionSortNewestFirst_triggered();
    void on_actionSortOldestFirst_triggered();
    void on_actionSortFilenameAZ_triggered();
    void on_actionSortFilenameZA_triggered();
    void on_actionOpen_File_triggered();
    void on_actionRename_Item_triggered();
    void on_actionDelete_Item_triggered();
    void on_actionCopy_Item_triggered();
    void on_actionPaste_Item_triggered();
    void on_actionRefresh_Items_triggered();
    void on_actionSelect_All_Items_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_actionOnline_Help_triggered();
    void on_actionWhat_s_New_triggered();
    void on_actionAbout_triggered();
    void on_actionDebugger_Console_toggled(bool checked);
    void on_menuHelp_aboutToShow();
    void on_mediasListWidget_itemDoubleClicked(QListWidgetItem* item);
    void on_mediasListWidget_customContextMenuRequested(const QPoint& pos);
    void on_mediasListWidget_itemSelectionChanged();

private:
    void setupUi();
    QAction* makeAction(const char* name, const QString& text, bool checkable = false);
    void postSetupUi();
    void syncUi();
    void commitViewMode();
    void writeSetting(const QString& key, int value);
    QString settingsGroup() const;
    QList<MediaListWidgetItem*> selectedMediaItems() const;
    bool clipboardHasImage() const;

    void on_mediasAdded(QList<Media*>& medias);
    void on_mediasRemoved(QList<Media*>& medias);
    void on_mediaRenamed(Media* media);
    void on_allMediasChanged();
    void on_mediasRefrash(Media* media);
    void on_mediasError(const QStringList& troubleFiles, Qt::DropAction& action);
    void appendItems(const QList<Media*>& medias);

    // The form.
    QMenuBar* _contextMenuHolder = nullptr;
    QMenu* _contextMenu = nullptr;
    QMenuBar* _menuBar = nullptr;
    QMenu* _menuHelp = nullptr;
    MediaListWidget* _list = nullptr;
    QHash<QByteArray, QAction*> _actions;

    QActionGroup* _viewGroup = nullptr;
    ViewMode _viewMode = Thumbnail;
    // Becomes null on its own when the library object is destroyed.
    QPointer<MediaLibrary> _library;
    // Default 0x10002. Ascending by date puts the older file first. Descending negates the result,
    // so the newest comes first, and equal times fall back to the name, reversed.
    SortMode _sortMode = SortMode(SortByDate | SortDescending);
    QActionGroup* _sortGroup = nullptr;
    Debounce* _repaintDebounce = nullptr;
    bool _browserMode = false;
    QSize _iconSize{96, 96};

    UiServices _services;
    // Filled and emptied only through registerItem() and unregisterItem().
    QHash<Media*, MediaListWidgetItem*> _items;
    QHash<int, QIcon> _placeholderIcons;
};

// Lets code outside the class combine SortModeFlag values with | into a SortMode.
Q_DECLARE_OPERATORS_FOR_FLAGS(MediaBrowserWidget::SortMode)
