#pragma once

#include <QSize>
#include <QString>
#include <QVector>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The built-in virtual cameras and microphone, listed only when LUMORA_VIRTUAL_DEVICES=1:
// for machines without devices and for tests. A test can make a virtual device fail in each
// of the ways a real one does.
class VirtualDevices
{
public:
    struct Faults
    {
        bool failOpen = false;        // the device's input cannot be created
        bool refuseInput = false;     // the session refuses the input
        bool refuseOutput = false;    // the session refuses the output
        bool failStart = false;       // the stream does not start
        bool refuseSampleRate = false;
        int vanishAfter = -1;         // the device disappears after this many pictures or blocks
        int brokenFrames = 0;         // the first pictures of each start are broken
    };

    static const QString DocumentCameraId;
    static const QString PipCameraId;
    static const QString MicrophoneId;
    static const QString DocumentCameraName;
    static const QString PipCameraName;
    static const QString MicrophoneName;
    static constexpr int DefaultFramesPerSecond = 30;
    static constexpr int MicrophoneRate = 48000;
    static constexpr int MicrophoneChannels = 2;
    static constexpr int ToneHz = 440;

    static bool enabled();
    static QVector<QSize> cameraSizes();
    static bool isCamera(const QString& uniqueId);
    static bool isMicrophone(const QString& uniqueId);

    static void setFaults(const QString& uniqueId, const Faults& faults);
    static Faults faults(const QString& uniqueId);
    static void setSessionCreationFails(bool fails);
    static bool sessionCreationFails();
    // Tests run the virtual cameras faster than a real camera.
    static void setFramesPerSecond(int fps);
    static int framesPerSecond();
    // Back to no faults and the normal frame rate.
    static void reset();

    // Paces a virtual device: sleeps until a time point unless woken.
    class Pacer
    {
    public:
        using Clock = std::chrono::steady_clock;
        // False when woken before the time point.
        bool sleepUntil(Clock::time_point when);
        void wake();

    private:
        std::mutex m_mutex;
        std::condition_variable m_condition;
        bool m_woken = false;
    };
};
