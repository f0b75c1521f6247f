/*
 * Test helpers for the virtual capture devices. They switch device listing to the virtual cameras
 * and microphone at a fast frame rate. They build the camera and microphone configurations that
 * name those devices. They also find where each camera's picture lands in a composed frame, taken
 * as the bounding box of that camera's desk colour. insetOutOfCorner compares the two boxes to
 * check a picture-in-picture layout and returns text describing any mismatch, or an empty string
 * when the layout matches. useVirtualDevices sets the environment variable, the shared metatypes
 * and the rate once; resetVirtualDevices restores the shared virtual state between tests.
 */
#include "support/virtualcamerafixtures.h"

#include "capture/virtualdevices.h"
#include "core/pipgeometry.h"
#include "core/sharedmetatypes.h"

#include <QColor>

#include <cstdlib>
#include <utility>
#include <vector>

namespace testsupport {

namespace {
// Applied by both useVirtualDevices and resetVirtualDevices, so a reset between tests brings back
// the same rate.
constexpr int FastFramesPerSecond = 200;

// The desk colours the virtual cameras paint around their page.
const QColor DocumentDesk(58, 46, 36);
const QColor SecondDesk(20, 40, 70);

// Counts, for each row and each column, the pixels within Tolerance of the colour on every
// channel. The first and last row and column holding at least MinimumRun such pixels become the
// box's corners. A column with three matching pixels is left out and one with four counts, so a
// few stray pixels cannot widen the box. Gaps between qualifying rows do not split the box.
// Returns an empty QRect when no row or no column reaches MinimumRun.
QRect areaOfColour(const QImage& frame, const QColor& colour)
{
    // Scaling keeps a uniform area at its colour; the few blended pixels along the lines of the
    // other camera's page that come near it do not make a row or column of the area.
    constexpr int Tolerance = 6;
    constexpr int MinimumRun = 4;
    // Converting first lets every scan line be read as 32-bit QRgb values, whatever format the
    // frame came in.
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    std::vector<int> perRow(size_t(argb.height()), 0);
    std::vector<int> perColumn(size_t(argb.width()), 0);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Each channel must be within Tolerance on its own. For the desk (58, 46, 36), a pixel
            // (63, 41, 36) matches but (65, 46, 36) does not, since 65 - 58 = 7.
            if (std::abs(qRed(line[x]) - colour.red()) <= Tolerance
                && std::abs(qGreen(line[x]) - colour.green()) <= Tolerance
                && std::abs(qBlue(line[x]) - colour.blue()) <= Tolerance) {
                ++perRow[size_t(y)];
                ++perColumn[size_t(x)];
            }
        }
    }
    // Returns the index of the first and last entry reaching MinimumRun, or (-1, -1) when none
    // does.
    const auto span = [](const std::vector<int>& counts) {
        int first = -1;
        int last = -1;
        for (int i = 0; i < int(counts.size()); ++i) {
            if (counts[size_t(i)] >= MinimumRun) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return std::make_pair(first, last);
    };
    const auto rows = span(perRow);
    const auto columns = span(perColumn);
    if (rows.first < 0 || columns.first < 0)
        return QRect();
    // A QRect built from two corner points includes both, so columns 10 to 20 give a width of 11.
    return QRect(QPoint(columns.first, rows.first), QPoint(columns.second, rows.second));
}
}  // namespace

// Sets the environment variable before any device is listed, registers the shared metatypes, then
// applies the fast rate.
void useVirtualDevices()
{
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    registerSharedMetaTypes();
    VirtualDevices::setFramesPerSecond(FastFramesPerSecond);
}

void resetVirtualDevices()
{
    VirtualDevices::reset();
    VirtualDevices::setFramesPerSecond(FastFramesPerSecond);
}

// The document camera in BGRA at the given size. virtualSecondCamera copies it and changes only
// its name and id.
nsVideoLM::CameraCfg virtualDocumentCamera(const QSize& size)
{
    nsVideoLM::CameraCfg camera;
    camera.devName = VirtualDevices::DocumentCameraName;
    camera.devUniqueID = VirtualDevices::DocumentCameraId;
    camera.codec = QStringLiteral("BGRA");
    camera.resolution = size;
    return camera;
}

nsVideoLM::CameraCfg virtualSecondCamera(const QSize& size)
{
    nsVideoLM::CameraCfg camera = virtualDocumentCamera(size);
    camera.devName = VirtualDevices::PipCameraName;
    camera.devUniqueID = VirtualDevices::PipCameraId;
    return camera;
}

QRect documentCameraArea(const QImage& frame)
{
    return areaOfColour(frame, DocumentDesk);
}

QRect secondCameraArea(const QImage& frame)
{
    return areaOfColour(frame, SecondDesk);
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1, %2) %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// dx and dy are the gaps between the inset's and the picture's matching edges: left or right, top
// or bottom. The expected inset width is fraction times the picture width, and its height follows
// insetCamera's aspect ratio. Edges may be off by 2 pixels and sizes by 3. For example, a
// 600-pixel-wide picture with fraction 0.25 and a 640 x 480 inset camera expects 150 x 112.5.
QString insetOutOfCorner(const QImage& frame, int corner, double fraction, const QSize& insetCamera)
{
    const QRect picture = documentCameraArea(frame);
    const QRect inset = secondCameraArea(frame);
    if (picture.isEmpty() || inset.isEmpty())
        return QStringLiteral("no camera picture");
    // Any corner value other than the two left ones is treated as a right corner, and any other
    // than the two top ones as a bottom corner.
    const bool left = corner == nsVideoLM::PipGeometry::TopLeft || corner == nsVideoLM::PipGeometry::BottomLeft;
    const bool top = corner == nsVideoLM::PipGeometry::TopLeft || corner == nsVideoLM::PipGeometry::TopRight;
    const int dx = left ? inset.left() - picture.left() : inset.right() - picture.right();
    const int dy = top ? inset.top() - picture.top() : inset.bottom() - picture.bottom();
    const double width = fraction * picture.width();
    const double height = width * insetCamera.height() / insetCamera.width();
    if (std::abs(dx) <= 2 && std::abs(dy) <= 2 && std::abs(inset.width() - width) <= 3
        && std::abs(inset.height() - height) <= 3)
        return QString();
    return QStringLiteral("inset %1 in picture %2 of a %3 x %4 frame")
        .arg(rectText(inset), rectText(picture))
        .arg(frame.width())
        .arg(frame.height());
}

// kHz goes straight into sampleRate, with stereo on and legacySampleRate off.
nsVideoLM::MicCfg virtualMicrophone(float kHz)
{
    nsVideoLM::MicCfg mic;
    mic.devName = VirtualDevices::MicrophoneName;
    mic.devUniqueID = VirtualDevices::MicrophoneId;
    mic.stereo = true;
    mic.sampleRate = kHz;
    mic.legacySampleRate = false;
    return mic;
}

}  // namespace testsupport
