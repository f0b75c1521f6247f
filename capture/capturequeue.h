#pragma once

#include <QThread>

#include <atomic>
#include <functional>

// A serial capture queue: one named thread that runs `step` until it returns false or the
// queue is stopped. `wake` makes a waiting step return soon. stop() joins the thread, so no
// callback runs after it returns.
class CaptureQueue : public QThread
{
public:
    CaptureQueue(const QString& name, std::function<bool()> step, std::function<void()> wake);
    ~CaptureQueue() override;

    void stop();
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

protected:
    void run() override;

private:
    std::function<bool()> m_step;
    std::function<void()> m_wake;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
};
