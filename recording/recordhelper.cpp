#include "recording/recordhelper.h"

RecordHelper::RecordHelper(QObject* parent)
    : QObject(parent)
{
}

RecordHelper::~RecordHelper() = default;

void RecordHelper::addVideoFrame(QImage)
{
    // No recording runs yet: frames are ignored.
}
