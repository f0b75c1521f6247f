#pragma once

#include <QByteArray>
#include <QIODevice>

namespace testsupport {

// An in-memory random-access device that takes `capacity` bytes in all and then refuses
// every further write as a full disk does (a short write, then -1 with "No space left on
// device"). Reads and seeks work as on a file. Opened ReadWrite on construction.
class FailingIODevice : public QIODevice {
public:
    explicit FailingIODevice(qint64 capacity, QObject* parent = nullptr);

    const QByteArray& data() const { return m_data; }
    // Whether a write has been refused.
    bool hasRefused() const { return m_refused; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 m_capacity;
    qint64 m_accepted = 0;
    bool m_refused = false;
    QByteArray m_data;
};

}  // namespace testsupport
