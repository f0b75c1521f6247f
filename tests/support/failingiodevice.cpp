/*
 * An in-memory QIODevice whose writes count against a fixed total capacity. QIODevice tracks
 * pos(), and this code reads and writes m_data at that position.
 */
#include "support/failingiodevice.h"

#include <cstring>

namespace testsupport {

FailingIODevice::FailingIODevice(qint64 capacity, QObject* parent)
    : QIODevice(parent)
    , m_capacity(capacity)
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

qint64 FailingIODevice::readData(char* data, qint64 maxSize)
{
    // After a seek past the end, pos() can lie beyond the data; clamping to 0 makes the read
    // return nothing.
    const qint64 available = qMax<qint64>(0, m_data.size() - pos());
    const qint64 count = qMin(maxSize, available);
    if (count > 0)
        std::memcpy(data, m_data.constData() + pos(), size_t(count));
    return count;
}

qint64 FailingIODevice::writeData(const char* data, qint64 size)
{
    // Capacity counts every byte accepted, overwrites included. With capacity 10, a write of 6, a
    // seek to 0 and another write of 6, the second write takes only 4.
    const qint64 room = m_capacity - m_accepted;
    if (room <= 0) {
        m_refused = true;
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 count = qMin(size, room);
    const qint64 end = pos() + count;
    if (end > m_data.size()) {
        const qint64 oldSize = m_data.size();
        m_data.resize(int(end));
        // A gap left by seeking past the end is filled with zeros.
        if (pos() > oldSize)
            std::memset(m_data.data() + oldSize, 0, size_t(pos() - oldSize));
    }
    std::memcpy(m_data.data() + pos(), data, size_t(count));
    m_accepted += count;
    // A short write still returns its count but marks the refusal; the next write then gets -1.
    if (count < size) {
        m_refused = true;
        setErrorString(QStringLiteral("No space left on device"));
    }
    return count;
}

}  // namespace testsupport
