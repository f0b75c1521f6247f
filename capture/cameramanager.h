#pragma once

#include <QObject>

class QPainter;
class QPoint;

// Owner of the main and picture-in-picture cameras. Only the drawing calls of the composition
// are here so far; the holders and devices come with the cameras.
class CameraManager : public QObject
{
    Q_OBJECT
public:
    explicit CameraManager(QObject* parent = nullptr);
    ~CameraManager() override;

    void drawMainCamera(QPainter& painter, const QPoint& offset);
    void drawPip(QPainter& painter);
    bool drawAnnotationsOverPip() const;
};
