#pragma once

#include "view/uiservices.h"

#include <QPointer>
#include <functional>

class SaveFolders;
class ViewOut;

// What the options dialog and its pages work with; the application fills it in for each
// opening. Every pointer outlives the dialog.
struct OptionsServices
{
    UiServices ui;
    // The save folders of snapshots, snap sets and recordings; null: the dialog keeps them
    // through the media library module, or in the settings when there is none.
    SaveFolders* folders = nullptr;
    // Hands a view to the engine and the cursor manager (the inset dialog borrows the engine).
    std::function<void(ViewOut*)> setView;
    // The main window's live view, given back to the engine when the inset dialog closes.
    QPointer<ViewOut> mainView;
};
