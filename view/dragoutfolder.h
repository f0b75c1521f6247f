#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QImage;

// The private folder that holds the pictures dragged out of the live view. Only this user
// may enter it (mode 0700), every picture is created under a new name that no other program
// can have placed there first, and the pictures go when the folder object does or at
// removeFiles(), which the application's quit reaches.
class DragOutFolder
{
public:
    // basePath empty: "drag-out" in the user's cache folder.
    explicit DragOutFolder(const QString& basePath = QString());
    ~DragOutFolder();
    DragOutFolder(const DragOutFolder&) = delete;
    DragOutFolder& operator=(const DragOutFolder&) = delete;

    QString path() const { return m_path; }

    // Writes image as a JPEG of quality 95 named after now ("yyyyMMdd_hhmmss", with "_" and a
    // counter when that name is taken) and returns its path; empty, with a warning logged,
    // when the folder or the picture cannot be written.
    QString writePicture(const QImage& image, const QDateTime& now = QDateTime::currentDateTime());

    // Removes the pictures written so far.
    void removeFiles();

private:
    bool makeFolder();

    QString m_path;
    QStringList m_files;
};
