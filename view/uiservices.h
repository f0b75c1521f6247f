#pragma once

#include "core/messagebus.h"

#include <QList>

#include <functional>

class AppSettings;
class ApplicaionManagerBase;
class MaskTool;
class MediaLibrary;
class MediaLibraryModule;
class PresenterControl;
class QDialog;
class QImage;
class QWidget;
class RecordManager;
class SnapshotManager;
class UndoManager;

// The long-lived objects the windows, toolbars and dialogs work with. The application object
// owns them all, fills this in and hands it to the main window, which passes it on; every
// pointer outlives the widgets that hold a copy.
struct UiServices
{
    MessageBus bus;
    AppSettings* settings = nullptr;
    SnapshotManager* snapshotManager = nullptr;
    RecordManager* recordManager = nullptr;
    UndoManager* undoManager = nullptr;
    PresenterControl* presenterControl = nullptr;
    MaskTool* maskTool = nullptr;
    MediaLibrary* mediaLibrary = nullptr;
    // The managers the close protocol asks, in its order (a list that grows while the
    // windows are built); null for none.
    const QList<ApplicaionManagerBase*>* managers = nullptr;
    // The options dialog over `parent`, not yet shown; the caller owns it.
    std::function<QDialog*(QWidget* parent)> createOptionsDialog;
    // Shows the what's-new dialog.
    std::function<void()> showWhatsNew;
    // The keeper of the save folders; null for none.
    MediaLibraryModule* mediaLibraryModule = nullptr;
    // The media browser's Help menu and Paste; each may be empty.
    std::function<void()> checkForUpdates;
    std::function<void()> openOnlineHelp;
    std::function<void(QWidget* widget)> showAbout;
    std::function<void(bool visible)> setDebugConsoleVisible;
    // Saves a picture as a new single snapshot in the snapshots folder.
    std::function<void(const QImage& image)> saveSingleSnapshot;
};
