/*
 * Returns a new CameraWorkerLinux as the capture worker; the caller deletes it.
 */
#include "capture/objectfactory.h"

#include "capture/cameraworkerlinux.h"

CameraWorkerBace* ObjectFactory::getCameraWorker()
{
    return new CameraWorkerLinux();
}
