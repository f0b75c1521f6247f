#pragma once

#include <QDialog>

class MediaBrowserWidget;

// The "View Captured Files" window: a media browser panel in browser mode, beside the main
// window and not blocking it.
class FolderBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit FolderBrowser(QWidget* parent = nullptr);

    // For the owner's setServices(), loadSettings() and setMediaLibrary().
    MediaBrowserWidget* mediaBrowser() const { return _mediaBrowser; }

private:
    MediaBrowserWidget* _mediaBrowser;
};
