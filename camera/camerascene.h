#pragma once

#include <QObject>
#include <QSize>
#include <QSizeF>

// What the camera holders need of the scene that composes their pictures: a redraw when a new
// picture is ready, the camera's picture size, whether annotations are drawn while an inset is
// being placed, and the view size the pictures are scaled for. The scene lives in the engine.
class CameraScene : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    virtual void redraw() = 0;
    virtual void changeVideoFrameSize(QSizeF size) = 0;
    virtual void drawAnnotationsAllow(bool on) = 0;

signals:
    // Device pixels of the view the scene composes for.
    void viewSizeChangeToCam(QSize viewSize);
};
