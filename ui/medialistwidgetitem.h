#pragma once

#include <QListWidgetItem>
#include <QMetaObject>

class Media;
class MediaBrowserWidget;

// One row or tile of a media browser panel, bound to one library entry.
class MediaListWidgetItem : public QListWidgetItem
{
public:
    MediaListWidgetItem(Media* media, MediaBrowserWidget* browser, QListWidget* list);
    ~MediaListWidgetItem() override;

    Media* media() const { return _media; }
    // Takes the entry's new name and time.
    void entryChanged();
    // Shows the entry's current thumbnail (or placeholder) as the icon. GUI thread only.
    void thumbnailChanged();

    // No picture in the panel's list mode.
    QVariant data(int role) const override;
    bool operator<(const QListWidgetItem& other) const override;

private:
    Media* _media;
    MediaBrowserWidget* _browser;
    QMetaObject::Connection _thumbnailConnection;
    // The entry's modification time, read once: sorting compares it thousands of times.
    qint64 _modifiedMs;
};
