#pragma once

#include <QObject>
#include <QTimer>

// start() clicks at once and starts a repeating timer of the given interval; further starts
// click nothing until stop(). Nothing in the program creates one today.
class ConditionalClicker : public QObject
{
    Q_OBJECT

public:
    explicit ConditionalClicker(int interval = 0, QObject* parent = nullptr);

    int interval() const { return m_interval; }
    void setInterval(int interval) { m_interval = interval; }
    bool isRunning() const { return m_timer.isActive(); }

public slots:
    void start();
    void stop();

signals:
    void clicked();

private:
    QTimer m_timer;
    int m_interval;  // milliseconds
};
