#pragma once

#include <QObject>
#include <QStringList>

// Stand-in for the media library behind the browser panel: collects the files handed to it.
class MediaLibrary : public QObject
{
    Q_OBJECT

public:
    explicit MediaLibrary(QObject* parent);

    QStringList files() const;

public slots:
    void filesAdded(const QStringList& files);

private:
    QStringList _files;
};
