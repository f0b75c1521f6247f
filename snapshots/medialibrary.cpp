#include "snapshots/medialibrary.h"

MediaLibrary::MediaLibrary(QObject* parent)
    : QObject(parent)
{
}

QStringList MediaLibrary::files() const
{
    return _files;
}

void MediaLibrary::filesAdded(const QStringList& files)
{
    _files += files;
}
