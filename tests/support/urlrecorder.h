#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

// Records the addresses handed to the desktop to open, in place of opening them: register it
// with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);
};

}  // namespace testsupport
