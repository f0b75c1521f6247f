#pragma once

#include <QSize>
#include <QString>

// "<width>x<height>" in decimal, as the camera sizes are written ("640x480").
QString SizeToString(const QSize& size);
