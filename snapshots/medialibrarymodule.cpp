#include "snapshots/medialibrarymodule.h"

#include "snapshots/medialibrary.h"

MediaLibraryModule::MediaLibraryModule(QObject* parent)
    : QObject(parent)
{
}

void MediaLibraryModule::initialize()
{
    if (!_library)
        _library = new MediaLibrary(this);
}

MediaLibrary* MediaLibraryModule::library() const
{
    return _library;
}
