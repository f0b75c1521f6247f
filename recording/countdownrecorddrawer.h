#pragma once

#include <QObject>
#include <QSize>

#include <chrono>

// Stand-in for the record countdown overlay: keeps the view size and whether a countdown shows.
class CountdownRecordDrawer : public QObject
{
    Q_OBJECT
public:
    explicit CountdownRecordDrawer(QObject* parent = nullptr);
    ~CountdownRecordDrawer() override;

    // Device pixels; a size that is not positive both ways is ignored.
    void changeView(const QSize& size);
    QSize viewSize() const { return m_viewSize; }
    std::chrono::seconds remaining() const { return m_remaining; }

public slots:
    // 0 does nothing.
    void startRecordTimeOut(const std::chrono::seconds& seconds);
    void stopRecordTimeOut();

signals:
    void redraw();

private:
    QSize m_viewSize{-1, -1};
    std::chrono::seconds m_remaining{0};
};
