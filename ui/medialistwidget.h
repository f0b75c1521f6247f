#pragma once

#include <QListWidget>

class MediaLibrary;

// The list of a media browser panel: drags out the files of its items as a file list (copy
// only) and hands files dropped from elsewhere to the library.
class MediaListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit MediaListWidget(QWidget* parent = nullptr);

    void setMediaLibrary(MediaLibrary* library);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*> items) const override;
    Qt::DropActions supportedDropActions() const override;
    // Copies (or moves) the dropped local files into the snapshots folder.
    bool dropMimeData(int index, const QMimeData* data, Qt::DropAction action) override;

    // Whether files are being dragged out: the drag's own event loop is on the stack.
    bool isDragging() const { return _dragging; }
    // Ends a running drag as the Escape key would; nothing when none runs.
    void cancelDrag();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MediaLibrary* _library = nullptr;
    bool _dragging = false;
};
