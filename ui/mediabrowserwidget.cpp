#include "ui/mediabrowserwidget.h"

#include "snapshots/medialibrary.h"

#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

MediaBrowserWidget::MediaBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , _list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list->setObjectName(QStringLiteral("mediaList"));
    _list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(_list);
}

void MediaBrowserWidget::loadSettings()
{
}

void MediaBrowserWidget::setMediaLibrary(MediaLibrary* library)
{
    _library = library;
    refresh();
}

void MediaBrowserWidget::refresh()
{
    _list->clear();
    if (!_library)
        return;
    for (const QString& file : _library->files())
        _list->addItem(QFileInfo(file).fileName());
}
