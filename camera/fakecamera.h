#pragma once

#include "core/intvalue.h"

#include <QObject>
#include <QTimer>

class Debounce;
class QSize;

// Drives the scene's redraw while no camera delivers pictures: emits update() every period
// once started, directly or after a delay. Main thread only.
class FakeCamera : public QObject
{
    Q_OBJECT

public:
    // How a generated frame would be filled; kept for init(), which ignores it.
    struct FillFrameKind : IntValue {
        enum : int { Solid = 0 };
        using IntValue::IntValue;
    };

    static constexpr int DefaultPeriodMs = 66;
    static constexpr int DefaultStartDelayMs = 1500;

    explicit FakeCamera(QObject* parent = nullptr);
    ~FakeCamera() override;

    // Stops ticking and sets the period to 1000 / fps; the size and the kind are not used.
    void init(int fps, const QSize& size, const FillFrameKind& kind);

    bool isTicking() const { return m_tickTimer.isActive(); }
    bool isStartPending() const;
    int period() const { return m_period; }

public slots:
    // Starts ticking after `delay` ms (a negative delay keeps the last one). A start already
    // pending is not pushed back; a new delay applies to later starts.
    void delayedStart(int delay = DefaultStartDelayMs);
    void onDelayedStart();
    void start();
    // Cancels a pending start and stops ticking.
    void stop();

signals:
    void update();

private:
    int m_period = DefaultPeriodMs;
    int m_startDelay = DefaultStartDelayMs;
    QTimer m_tickTimer;
    Debounce* m_delayedStart = nullptr;  // made when first needed
};
