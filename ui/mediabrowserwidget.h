#pragma once

#include <QPointer>
#include <QWidget>

class MediaLibrary;
class QListWidget;

// Stand-in for the media browser of the side bar: lists the files the library collected.
class MediaBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MediaBrowserWidget(QWidget* parent = nullptr);

    void loadSettings();
    void setMediaLibrary(MediaLibrary* library);

signals:
    void openFolder();

private:
    void refresh();

    QPointer<MediaLibrary> _library;
    QListWidget* _list;
};
