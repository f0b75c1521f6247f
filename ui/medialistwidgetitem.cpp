#include "ui/medialistwidgetitem.h"

#include "snapshots/imagefit.h"
#include "snapshots/media.h"
#include "ui/mediabrowserwidget.h"

#include <QGuiApplication>

MediaListWidgetItem::MediaListWidgetItem(Media* media, MediaBrowserWidget* browser, QListWidget* list)
    : QListWidgetItem(media->fileName(), nullptr, Type)
    , _media(media)
    , _browser(browser)
    , _modifiedMs(media->lastModified().toMSecsSinceEpoch())
{
    browser->registerItem(this);
    // The entry signals on a pool thread; the panel looks the item up again in the GUI thread,
    // so a notification for an item or entry that is gone finds nothing.
    _thumbnailConnection = QObject::connect(media, &Media::thumbnailChanged, browser,
        [browser, media] {
            if (MediaListWidgetItem* item = browser->itemForMedia(media))
                item->thumbnailChanged();
        },
        Qt::QueuedConnection);
    thumbnailChanged();
    // Added last, once the item can answer for its entry.
    if (list)
        list->addItem(this);
}

MediaListWidgetItem::~MediaListWidgetItem()
{
    QObject::disconnect(_thumbnailConnection);
    _browser->unregisterItem(this);
}

void MediaListWidgetItem::entryChanged()
{
    setText(_media->fileName());
    _modifiedMs = _media->lastModified().toMSecsSinceEpoch();
}

void MediaListWidgetItem::thumbnailChanged()
{
    const qreal ratio = qApp->devicePixelRatio();
    const QSize target(static_cast<int>(_browser->iconSize().width() * ratio),
        static_cast<int>(_browser->iconSize().height() * ratio));
    QPixmap picture = _media->thumbnail();
    if (!_media->hasThumbnail()) {
        setIcon(_browser->placeholderIcon(_media->kind()));
        return;
    }
    if (picture.size() != target)
        picture = Imaging::scaleAndFitIn(picture, target);
    picture.setDevicePixelRatio(ratio);
    setIcon(QIcon(picture));
    _browser->scheduleRepaint();
}

QVariant MediaListWidgetItem::data(int role) const
{
    // List rows have an icon size of 0: Qt would make the selected row's tinted icon from an
    // empty picture and paint into a null image.
    if (role == Qt::DecorationRole && _browser->viewMode() == MediaBrowserWidget::List)
        return QVariant();
    return QListWidgetItem::data(role);
}

bool MediaListWidgetItem::operator<(const QListWidgetItem& other) const
{
    const auto* that = dynamic_cast<const MediaListWidgetItem*>(&other);
    if (!that)
        return QListWidgetItem::operator<(other);
    const int mode = static_cast<int>(_browser->sortMode());
    int result = 0;
    if ((mode & 0xFFFF) == MediaBrowserWidget::SortByDate) {
        const qint64 delta = that->_modifiedMs - _modifiedMs;
        if (delta > 0)
            result = -1;
        else if (delta < 0)
            result = 1;
        else
            result = text().compare(that->text(), Qt::CaseInsensitive);
    } else if ((mode & 0xFFFF) == MediaBrowserWidget::SortByName) {
        result = text().compare(that->text(), Qt::CaseInsensitive);
    }
    if ((mode & 0xF0000) == MediaBrowserWidget::SortDescending)
        result = -result;
    return result < 0;
}
