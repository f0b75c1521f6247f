/*
 * Produces the pictures of a virtual camera. configureOutput() paints a still desk-and-page scene
 * once for the chosen size. Each nextFrame() waits on the pacer until the next picture is due,
 * copies that scene into the output buffer, draws a marker whose place follows the picture number,
 * and stamps the number and capture time into the first four pixels. The faults read at
 * construction decide which set-up step refuses and when the stream breaks or ends, and
 * frameNumber() and captureTime() read the stamps back.
 */
#include "capture/virtualcamera.h"

#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

// The faults are copied once here, so a test sets them before the camera is created.
VirtualCamera::VirtualCamera(const QString& uniqueId, const QString& name)
    : m_id(uniqueId)
    , m_name(name)
    , m_secondCamera(uniqueId == VirtualDevices::PipCameraId)
    , m_faults(VirtualDevices::faults(uniqueId))
{
}

bool VirtualCamera::attach()
{
    return !m_faults.refuseInput;
}

bool VirtualCamera::configureOutput(const QSize& size, const QString&)
{
    if (m_faults.refuseOutput || size.isEmpty())
        return false;
    // The scene is painted at the output size and in the output format, so the per-picture copy in
    // nextFrame() is one flat memcpy of equal-sized buffers; the codec name is not used.
    renderBackground(size);
    m_output = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return !m_output.isNull();
}

void VirtualCamera::renderBackground(const QSize& size)
{
    m_background = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const QColor desk = m_secondCamera ? QColor(20, 40, 70) : QColor(58, 46, 36);
    const QColor page = m_secondCamera ? QColor(250, 235, 180) : QColor(250, 250, 248);
    const QColor ink = m_secondCamera ? QColor(120, 30, 30) : QColor(30, 30, 40);
    m_background.fill(desk);

    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal h = size.height();
    // At 480 pixels high the page is 384 tall and about 272 wide, centred and turned 3 degrees (-2
    // for the second camera).
    const QSizeF pageSize(h * 0.8 / 1.414, h * 0.8);  // an upright A4 sheet
    painter.translate(size.width() / 2.0, h / 2.0);
    painter.rotate(m_secondCamera ? -2.0 : 3.0);
    const QRectF pageRect(QPointF(-pageSize.width() / 2, -pageSize.height() / 2), pageSize);
    painter.setPen(QPen(QColor(25, 25, 25), qMax(2.0, h * 0.006)));
    painter.setBrush(page);
    painter.drawRect(pageRect);

    QFont font;
    // At least 6 pixels; at 480 high it is 10, which gives 18-pixel lines.
    font.setPixelSize(qMax(6, int(h * 0.022)));
    painter.setFont(font);
    painter.setPen(ink);
    const qreal margin = pageSize.width() * 0.1;
    const qreal lineHeight = font.pixelSize() * 1.8;
    static const char* const lines[] = {
        "Lesson 4: The water cycle",
        "Water evaporates from seas and lakes,",
        "rises as vapour and cools into clouds.",
        "Clouds release it as rain or snow,",
        "which flows back through rivers.",
        "Questions:",
        "1. Where does the energy come from?",
        "2. Why does vapour cool as it rises?",
    };
    qreal y = pageRect.top() + margin + lineHeight;
    for (const char* line : lines) {
        painter.drawText(QPointF(pageRect.left() + margin, y), QString::fromLatin1(line));
        y += lineHeight;
    }
}

bool VirtualCamera::startStream()
{
    // Fails until configureOutput() has succeeded, because the output buffer is still null; the
    // count restarts so that brokenFrames applies to each start.
    if (m_faults.failStart || m_output.isNull())
        return false;
    m_frameNumber = 0;
    m_errorCode = 0;
    m_nextDue = VirtualDevices::Pacer::Clock::now();
    return true;
}

void VirtualCamera::drawMovingMarker(QImage& picture, int number) const
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int travel = picture.width() - picture.height() / 10;
    // The marker moves width/120 pixels per picture and wraps before the right edge; at 640x480
    // the travel is 592, so picture 120 sits at x = 640 % 592 = 48.
    const int x = travel > 0 ? (number * picture.width() / 120) % travel : 0;
    const int diameter = qMax(4, picture.height() / 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_secondCamera ? QColor(40, 200, 90) : QColor(220, 40, 40));
    painter.drawEllipse(QRect(x, picture.height() * 3 / 4, diameter, diameter));
}

VideoSource::Result VirtualCamera::nextFrame(Frame& frame)
{
    frame = Frame();
    // A wake() through interrupt() ends the wait early and gives NoFrame.
    if (!m_pacer.sleepUntil(m_nextDue))
        return Result::NoFrame;
    const auto period = std::chrono::microseconds(1000000 / VirtualDevices::framesPerSecond());
    // The next due time is one period on, but never more than one period in the past, so a late
    // caller gets at most one picture at once instead of a burst of catch-up pictures; at 30 fps
    // the period is 33333 microseconds.
    m_nextDue = std::max(m_nextDue + period, VirtualDevices::Pacer::Clock::now() - period);
    // The count is not advanced here, so once gone every later call stays Gone; vanishAfter 0 ends
    // the stream on the first call.
    if (m_faults.vanishAfter >= 0 && m_frameNumber >= m_faults.vanishAfter) {
        m_errorCode = ENODEV;
        return Result::Gone;
    }
    const int number = m_frameNumber++;
    if (number < m_faults.brokenFrames)
        return Result::Frame;  // a picture without data
    const int64_t taken = std::chrono::duration_cast<std::chrono::microseconds>(
                              VirtualDevices::Pacer::Clock::now().time_since_epoch())
                              .count();

    // The one copy per picture: the prepared scene into the output buffer.
    std::memcpy(m_output.bits(), m_background.constBits(), size_t(m_output.sizeInBytes()));
    drawMovingMarker(m_output, number);
    if (m_output.width() >= 4) {
        auto* pixels = reinterpret_cast<uint32_t*>(m_output.bits());
        // The number and its complement: a reader accepts the number only when the two XOR to all
        // ones, e.g. 5 is stored as 0x000005 and 0xFFFFFA.
        pixels[0] = 0xFF000000u | (uint32_t(number) & 0xFFFFFFu);
        pixels[1] = 0xFF000000u | (~uint32_t(number) & 0xFFFFFFu);
        // The microsecond time split into two 24-bit halves, 48 bits in all.
        pixels[2] = 0xFF000000u | (uint32_t(taken) & 0xFFFFFFu);
        pixels[3] = 0xFF000000u | (uint32_t(taken >> 24) & 0xFFFFFFu);
    }
    frame.data = m_output.constBits();
    frame.width = m_output.width();
    frame.height = m_output.height();
    frame.bytesPerLine = int(m_output.bytesPerLine());
    return Result::Frame;
}

int VirtualCamera::frameNumber(const uint8_t* bgra)
{
    uint32_t first = 0;
    uint32_t second = 0;
    std::memcpy(&first, bgra, 4);
    std::memcpy(&second, bgra + 4, 4);
    // A picture without the complementary pair gives -1.
    if (((first ^ second) & 0xFFFFFFu) != 0xFFFFFFu)
        return -1;
    return int(first & 0xFFFFFFu);
}

int64_t VirtualCamera::captureTime(const uint8_t* bgra)
{
    if (frameNumber(bgra) < 0)
        return -1;
    uint32_t low = 0;
    uint32_t high = 0;
    std::memcpy(&low, bgra + 8, 4);
    std::memcpy(&high, bgra + 12, 4);
    return int64_t(low & 0xFFFFFFu) | (int64_t(high & 0xFFFFFFu) << 24);
}

int VirtualCamera::frameNumber(const QImage& picture)
{
    // The raw frameNumber() reads the first two pixels and captureTime() the first four, and
    // neither checks its buffer; this overload checks the picture first.
    if (picture.isNull() || picture.depth() != 32 || picture.width() < 4)
        return -1;
    return frameNumber(picture.constBits());
}
