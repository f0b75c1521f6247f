#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>

// Camera pictures made in the test: 32-bit BGRA like the capture layer delivers them.
namespace testsupport {

QImage solidFrame(const QSize& size, QRgb color, QImage::Format format = QImage::Format_RGB32);

// Left and right halves in two colours (the boundary at the integer half of the width).
QImage halvesFrame(const QSize& size, QRgb left, QRgb right);

// Four quadrants: top left, top right, bottom left, bottom right.
QImage quadrantFrame(const QSize& size, QRgb topLeft, QRgb topRight, QRgb bottomLeft, QRgb bottomRight);

// Random opaque pixels (the same for the same seed): a picture no encoder can shrink.
QImage noisyPicture(int width, int height, quint32 seed = 7);

}  // namespace testsupport
