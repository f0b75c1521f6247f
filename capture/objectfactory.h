#pragma once

class CameraWorkerBace;

// The one place that names the platform's capture worker.
class ObjectFactory
{
public:
    // A new capture worker; the caller owns it.
    static CameraWorkerBace* getCameraWorker();
};
