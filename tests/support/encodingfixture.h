#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>

#include <cstdint>

#include "capture/audiodatacontainer.h"

namespace testsupport {

// A flat grey picture in the encoder's input format (32-bit BGRA); bright or dark, so the
// picture a decoded frame came from can be told from its brightness.
QImage encodingPicture(const QSize& size, bool bright);

// Plays a microphone: a 440 Hz float tone in blocks of varying length, pushed into an audio
// container as the capture side does.
class ToneFeeder
{
public:
    // The samples are always float; `sampleFormat` is what the container is told they are.
    ToneFeeder(QSharedPointer<audioDataContainer> container, int sampleRate, int channels,
               AudioSampleTypeLM sampleFormat = AudioSampleFloat);
    // Opens the container and describes the format, as the start of a recording and the first
    // microphone block do.
    void open();
    // Pushes the next block; block lengths cycle through a few sizes. Returns its sample count.
    int pushBlock();
    std::int64_t samplesPushed() const { return m_pushed; }
    int sampleRate() const { return m_sampleRate; }

private:
    QSharedPointer<audioDataContainer> m_container;
    int m_sampleRate;
    int m_channels;
    AudioSampleTypeLM m_sampleFormat;
    std::int64_t m_pushed = 0;
    int m_blockIndex = 0;
};

// ffprobe's view of a media file: {"streams": [...], "format": {...}, "packets": [...]}, with
// the packets of each stream counted ("nb_read_packets").
QJsonObject probeMedia(const QString& file);
// The first stream of that type ("video", "audio") from probeMedia(); empty when none.
QJsonObject probeStream(const QJsonObject& media, const QString& type);
// The key-frame flag of every packet of that stream, in file order.
QList<bool> keyFrames(const QJsonObject& media, int streamIndex);
// When each key frame of that stream shows, in seconds on the stream's own clock, in file order.
QList<double> keyFrameTimes(const QJsonObject& media, int streamIndex);
// How long the first packet of that stream was decoded before it shows, in seconds.
double firstPacketReorderSeconds(const QJsonObject& media, int streamIndex);
// Where that stream's last packet ends, in seconds on the stream's own clock (slots the encoder
// left out are counted, unlike in the packet count).
double streamEndSeconds(const QJsonObject& media, int streamIndex);

// What a player gets out of a media file.
struct DecodedMedia
{
    QByteArray brightness;  // one byte per decoded video frame: its mean brightness
    double audioSeconds = 0;  // of the first audio stream
};
DecodedMedia decodeMedia(const QString& file);

}  // namespace testsupport
