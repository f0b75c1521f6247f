#pragma once

#include "view/widgethelper.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSettings;

// A translucent window over the whole screen of the main window, shown for a moment when a
// snapshot is taken; it hides itself after "snapshotFlashTime" milliseconds (group
// "snapshots", read at each show) and takes no input.
class SnapshotFlash : public QWidget, public WidgetHelper
{
    Q_OBJECT
    Q_PROPERTY(QString pixmap READ pixmap WRITE setPixmap)

public:
    // `parent` is the main window; `settings` may be null (the flash then hides at once).
    SnapshotFlash(QSettings* settings, QWidget* parent);

    // Path of the picture in the middle.
    QString pixmap() const { return m_pixmapPath; }
    void setPixmap(const QString& path);

signals:
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void coverParentScreen();

    QLabel* m_centerIcon = nullptr;
    QString m_pixmapPath;
    QPointer<QSettings> m_settings;
    QTimer m_hideTimer;
};
