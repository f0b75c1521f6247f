#pragma once

#include <QDateTime>
#include <QString>

class QImage;

// The private folder that holds the pictures dragged out of the live view. Only this user
// may enter it (mode 0700) and every picture is created under a new name that no other program
// can have placed there first. The pictures stay after the drag and after the program ends: a
// drop target such as a mail draft or a file manager's link reads the file later.
class DragOutFolder
{
public:
    // basePath empty: "drag-out" in the user's cache folder.
    explicit DragOutFolder(const QString& basePath = QString());
    DragOutFolder(const DragOutFolder&) = delete;
    DragOutFolder& operator=(const DragOutFolder&) = delete;

    QString path() const { return m_path; }

    // Writes image as a JPEG of quality 95 named after now ("yyyyMMdd_hhmmss", with "_" and a
    // counter when that name is taken) and returns its path; empty, with a warning logged,
    // when the folder or the picture cannot be written.
    QString writePicture(const QImage& image, const QDateTime& now = QDateTime::currentDateTime());
    // Deletes a picture written here that no drop target took; false, with a warning logged,
    // when it is not one of this folder's or cannot be deleted.
    bool removePicture(const QString& filePath);

private:
    bool makeFolder();

    QString m_path;
};
