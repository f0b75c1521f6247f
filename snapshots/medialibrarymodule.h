#pragma once

#include <QObject>

class MediaLibrary;

// Stand-in for the media library module; initialize() creates its library.
class MediaLibraryModule : public QObject
{
    Q_OBJECT

public:
    explicit MediaLibraryModule(QObject* parent);

    void initialize();
    // Null until initialize().
    MediaLibrary* library() const;

private:
    MediaLibrary* _library = nullptr;  // Qt child
};
