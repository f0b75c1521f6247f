#include "recording/countdownrecorddrawer.h"

CountdownRecordDrawer::CountdownRecordDrawer(QObject* parent)
    : QObject(parent)
{
}

CountdownRecordDrawer::~CountdownRecordDrawer() = default;

void CountdownRecordDrawer::changeView(const QSize& size)
{
    if (size.width() > 0 && size.height() > 0)
        m_viewSize = size;
}

void CountdownRecordDrawer::startRecordTimeOut(const std::chrono::seconds& seconds)
{
    if (seconds.count() == 0)
        return;
    m_remaining = seconds;
    emit redraw();
}

void CountdownRecordDrawer::stopRecordTimeOut()
{
    m_remaining = std::chrono::seconds(0);
    emit redraw();
}
