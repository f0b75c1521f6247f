#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QStringList>

class Debounce;
class Media;

// The captured files lying directly in the watched folders, one entry per file, keyed by path.
// It does not watch the disk: files other programs add or remove show up at the next refresh.
// GUI thread only.
class MediaLibrary : public QObject
{
    Q_OBJECT

public:
    // What a file name may not contain: a character no file system takes, a control
    // character, "..", or nothing at all.
    static const QRegExp InvalidNamePattern;
    // The characters a file-name prefix may not keep.
    static const QRegExp InvalidPrefix;
    // A title the rename accepts: InvalidNamePattern finds nothing, it does not start with a
    // dot and it is not only blanks.
    static bool isValidTitleName(const QString& name);

    explicit MediaLibrary(QObject* parent);
    ~MediaLibrary() override;

    QStringList directories() const { return _directories; }
    void setDirectories(const QStringList& directories);
    QString defaultDirectory() const { return _defaultDirectory; }
    void setDefaultDirectory(const QString& directory);

    QList<Media*> medias() const;
    // The entry of the file at `path` (as stored, or its absolute path), or null.
    Media* findMedia(const QString& path) const;
    // Takes every entry out; observers see an empty library (allMediasChanged) before the old
    // entries go.
    void clearItems();
    // Asks the program the desktop associates with the file to open it.
    void openFile(const QString& path);

public slots:
    void refresh();
    void refreshNow();
    // Registers files the program has just written into a watched folder.
    void filesAdded(const QStringList& files);
    // With the copy or move action, the files are first copied or moved into the default
    // folder; an existing file of the same name there is never overwritten.
    void grabFiles(const QStringList& files, Qt::DropAction action = Qt::IgnoreAction);
    void filesRemoved(const QStringList& files);
    void fileRenamed(const QString& oldFilePath, const QString& newFilePath);

signals:
    void mediasAdded(QList<Media*>& medias);
    // The entries are destroyed right after this signal.
    void mediasRemoved(QList<Media*>& medias);
    void mediaRenamed(Media* media);
    void mediasRefrash(Media* media);
    // Emitted last by grabFiles, after mediasAdded, so that an observer may show a message box.
    void mediasError(const QStringList& files, Qt::DropAction& action);
    // Every earlier entry pointer is gone; re-read medias().
    void allMediasChanged();
    void openFileRequested(const QString& path);

private:
    // The key of the entry for a file: its path as stored, else the entry whose absolute path
    // it is; empty when unknown.
    QString keyOf(const QString& path) const;
    // Destroys entries, dropping their queued thumbnail jobs first so that only running ones
    // are waited for.
    static void destroyEntries(const QList<Media*>& entries);

    QStringList _directories;
    QStringList _filters;
    QString _defaultDirectory;
    QHash<QString, Media*> _entries;
    Debounce* _refreshDebounce;
};
