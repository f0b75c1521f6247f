/*
 * Draws the current date and time as text over the picture. The server sets the font, format and
 * mode; any visible mode starts a one-second timer whose ticks only ask for a view redraw, so the
 * text is formatted anew on every paint. The first valid view size asks the GUI once for the
 * options. The main camera's position, reported by the camera manager, moves the text onto the
 * camera picture when the text fits there. drawOnView paints while no recording runs,
 * drawOnRecordFrame only while one does, and renderSnapshot whenever the text is shown; all three
 * go through paintText.
 */
#include "engine/timestamptool.h"

#include "camera/cameramanager.h"
#include "camera/transformmanager.h"
#include "camera/videoframeprocessing.h"
#include "core/engineinterface.h"
#include "core/guiinterface.h"
#include "engine/enginelog.h"
#include "engine/sceneview.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {

// The clock ticks once a second, each tick a redraw.
constexpr int ClockMs = 1000;

qreal deviceRatio()
{
    // Without a QGuiApplication the ratio is 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

}  // namespace

TimeStampTool::TimeStampTool(QObject* parent)
    : PresenterInterface(PresenterToolType::TimeStamp, parent)
{
    m_font.setFamily(QStringLiteral("Roboto"));
    m_font.setPointSize(14);
    m_font.setWeight(75);
    m_font.setItalic(false);
    const QFontMetrics metrics(m_font);
    const int ascent = metrics.ascent();
    // The baseline origin sits one ascent from the left and two down: an ascent of 19 gives (19,
    // 38).
    m_position = QPointF(ascent, 2 * ascent);
    // The width of a time in the default format plus one ascent, measured once here and used to
    // decide whether the text fits the camera picture.
    m_textWidth = ascent + metrics.horizontalAdvance(QDateTime::currentDateTime().toString(m_format));
    m_clock.setInterval(ClockMs);
    connect(&m_clock, &QTimer::timeout, this, &TimeStampTool::updateTime);
}

void TimeStampTool::connectServer(const EngineInterface* server)
{
    connect(server, &EngineInterface::setTimeStampProperties, this, &TimeStampTool::setTimeStampProperties);
    connect(server, &EngineInterface::enableTimeStamp, this, &TimeStampTool::enableTimeStamp);
}

void TimeStampTool::disconnectServer(const EngineInterface* server)
{
    disconnect(server, &EngineInterface::setTimeStampProperties, this, &TimeStampTool::setTimeStampProperties);
    disconnect(server, &EngineInterface::enableTimeStamp, this, &TimeStampTool::enableTimeStamp);
}

void TimeStampTool::connectGui(const GuiInterface* gui)
{
    connect(this, &TimeStampTool::getTimeStampProperties, gui, &GuiInterface::getTimeStampProperties);
}

void TimeStampTool::disconnectGui(const GuiInterface* gui)
{
    disconnect(this, &TimeStampTool::getTimeStampProperties, gui, &GuiInterface::getTimeStampProperties);
}

void TimeStampTool::connectView(const SceneView* view)
{
    connect(view, &SceneView::changeView, this, &TimeStampTool::changeView);
}

void TimeStampTool::disconnectView(const SceneView* view)
{
    disconnect(view, &SceneView::changeView, this, &TimeStampTool::changeView);
}

void TimeStampTool::connectCameraManager(const CameraManager* manager)
{
    connect(manager, &CameraManager::mainCameraPosChange, this, &TimeStampTool::videoLoptLeftPosChange);
}

void TimeStampTool::disconnectCameraManager(const CameraManager* manager)
{
    disconnect(manager, &CameraManager::mainCameraPosChange, this, &TimeStampTool::videoLoptLeftPosChange);
}

bool TimeStampTool::enabled() const
{
    return m_mode != TimeStampProperties::ShowMode::Hidden;
}

// Only logs; showing and hiding go through enableTimeStamp.
void TimeStampTool::setEnabled(bool)
{
    qCDebug(lcEngine) << "TimeStampTool::setEnabled not used. Call enableTimeStamp instead.";
}

void TimeStampTool::setTimeStampProperties(const TimeStampProperties& properties)
{
    // enableTimeStamp starts the clock again unless the new mode is Hidden.
    m_clock.stop();
    QFont font;
    // A font string that does not parse keeps the previous font.
    if (font.fromString(properties.font))
        m_font = font;
    m_format = properties.format;
    enableTimeStamp(properties.state);
}

void TimeStampTool::enableTimeStamp(const TimeStampProperties::ShowMode& mode)
{
    m_mode = mode;
    if (m_mode == TimeStampProperties::ShowMode::Hidden)
        m_clock.stop();
    else
        m_clock.start();
    // Redraws at once, so a change shows without waiting for a tick.
    emit redrawView();
}

void TimeStampTool::changeView(const QSize& viewSize)
{
    // Asks for the options only on the first valid view size.
    if (!m_askOnce || viewSize.width() < 1 || viewSize.height() < 1)
        return;
    m_askOnce = false;
    emit getTimeStampProperties();
}

void TimeStampTool::videoLoptLeftPosChange(const QPointF& pos)
{
    const QRect visible = visibleCameraRect(m_transformManager.data(), false);
    // An empty visible camera rectangle, or one narrower than 90% of the text width, puts the text
    // at the view's corner: text 200 wide in a picture 170 wide (less than 180) gets no offset.
    if (visible.right() < visible.left() || visible.bottom() < visible.top() || 0.9 * m_textWidth > visible.width())
        m_cameraOffset = QPointF(0, 0);
    else
        m_cameraOffset = pos / deviceRatio();
}

void TimeStampTool::updateTime()
{
    emit redrawView();
}

bool TimeStampTool::recording() const
{
    return m_transformManager && m_transformManager->isRecordMode();
}

void TimeStampTool::paintText(QPainter& painter, const QPointF& origin) const
{
    painter.save();
    painter.setPen(m_mode == TimeStampProperties::ShowMode::BlackText ? Qt::black : Qt::white);
    painter.setFont(m_font);
    // Clipping is off, so the text shows past the painter's clip.
    painter.setClipping(false);
    const qreal ratio = deviceRatio();
    // Origins are in widget units; at ratio 2 the origin (19, 38) lands on device pixel (38, 76).
    painter.scale(ratio, ratio);
    painter.drawText(origin, QDateTime::currentDateTime().toString(m_format));
    painter.restore();
}

void TimeStampTool::drawOnView(QPainter& painter)
{
    // While recording, the text goes into the record frame instead, so it is not drawn on the view
    // as well.
    if (m_mode == TimeStampProperties::ShowMode::Hidden || !m_transformManager || recording())
        return;
    paintText(painter, m_position + m_cameraOffset);
}

void TimeStampTool::drawOnRecordFrame(QPainter& painter)
{
    if (m_mode == TimeStampProperties::ShowMode::Hidden || !recording())
        return;
    painter.save();
    // The frame's own coordinates, without the camera offset.
    painter.resetTransform();
    // The record frame has a layout of its own: the text keeps to the frame's corner.
    paintText(painter, m_position);
    painter.restore();
}

void TimeStampTool::renderSnapshot(QPainter& painter)
{
    if (m_mode == TimeStampProperties::ShowMode::Hidden)
        return;
    painter.save();
    painter.resetTransform();
    paintText(painter, m_position + m_cameraOffset);
    painter.restore();
}
