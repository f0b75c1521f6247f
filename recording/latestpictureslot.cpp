/*
 * Every method holds the one mutex for its whole body, so the picture, the waiting flag and the
 * replaced count change together between the main and encoder threads.
 */
#include "recording/latestpictureslot.h"

bool LatestPictureSlot::put(const QImage& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool wasEmpty = !m_waiting;
    if (m_waiting)
        ++m_replaced;
    m_picture = picture;
    m_waiting = true;
    return wasEmpty;
}

QImage LatestPictureSlot::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting = false;
    QImage picture;
    picture.swap(m_picture);
    return picture;
}

int LatestPictureSlot::takeReplacedCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int replaced = m_replaced;
    m_replaced = 0;
    return replaced;
}
