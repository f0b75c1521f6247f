#include "capture/cameramanager.h"

CameraManager::CameraManager(QObject* parent)
    : QObject(parent)
{
}

CameraManager::~CameraManager() = default;

void CameraManager::drawMainCamera(QPainter&, const QPoint&) {}

void CameraManager::drawPip(QPainter&) {}

bool CameraManager::drawAnnotationsOverPip() const
{
    // Without an inset camera the annotations lie over everything.
    return true;
}
