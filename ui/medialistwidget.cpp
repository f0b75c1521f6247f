/*
 * Turns the list into a drag source and a drop target for files. Dragging out packs each media
 * item's file as a local-file URL and offers only a copy. Drops from other sources go to the
 * library's grabFiles(). Drops from the list itself are ignored. _dragging is true only while Qt's
 * blocking drag loop runs, so other code can ask isDragging() and end the drag with cancelDrag().
 */
#include "ui/medialistwidget.h"

#include "snapshots/media.h"
#include "snapshots/medialibrary.h"
#include "ui/medialistwidgetitem.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

MediaListWidget::MediaListWidget(QWidget* parent)
    : QListWidget(parent)
{
}

void MediaListWidget::setMediaLibrary(MediaLibrary* library)
{
    _library = library;
}

QStringList MediaListWidget::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* MediaListWidget::mimeData(const QList<QListWidgetItem*> items) const
{
    QList<QUrl> urls;
    // Items that are not media items add no URL. The data is still returned, possibly with an
    // empty list.
    for (QListWidgetItem* item : items) {
        if (auto* mediaItem = dynamic_cast<MediaListWidgetItem*>(item))
            urls.append(QUrl::fromLocalFile(mediaItem->media()->absoluteFilePath()));
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions MediaListWidget::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool MediaListWidget::dropMimeData(int index, const QMimeData* data, Qt::DropAction action)
{
    Q_UNUSED(index)
    if ((action != Qt::CopyAction && action != Qt::MoveAction) || !data || !_library)
        return false;
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // Returning false refuses a drop that carried no local file.
    if (paths.isEmpty())
        return false;
    // The drop counts as handled once the paths are handed over, whatever the library then does
    // with them.
    _library->grabFiles(paths, action);
    return true;
}

void MediaListWidget::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    // Another program must never move a captured file away from us.
    _dragging = true;
    // This runs QDrag::exec and returns only after the drop or cancel, so the flag covers exactly
    // that loop.
    QListWidget::startDrag(Qt::CopyAction);
    _dragging = false;
}

void MediaListWidget::cancelDrag()
{
    // The guard keeps this list from cancelling a drag some other widget started.
    if (_dragging)
        QDrag::cancel();
}

void MediaListWidget::dragEnterEvent(QDragEnterEvent* event)
{
    QListWidget::dragEnterEvent(event);
    // Forces copy even when the source proposed a move.
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void MediaListWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this) {
        // Ignoring here makes the cursor show no-drop over the list's own tiles.
        event->ignore();
        return;
    }
    QListWidget::dragMoveEvent(event);
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void MediaListWidget::dropEvent(QDropEvent* event)
{
    // Tiles are not rearranged by hand: the sort order places them.
    if (event->source() == this) {
        event->ignore();
        return;
    }
    QListWidget::dropEvent(event);
}
