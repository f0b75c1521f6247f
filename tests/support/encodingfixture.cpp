/*
 * Builds inputs for the encoding tests and reads back what the encoder wrote. ToneFeeder writes a
 * sine tone into an audioDataContainer: open() once to clear it and describe the format, then
 * pushBlock() for each block. probeMedia() runs ffprobe once, and the other probe helpers filter
 * its packet list by stream index. decodeMedia() runs ffmpeg to shrink each video frame to one
 * grey byte and the audio to mono 16-bit PCM.
 */
#include "support/encodingfixture.h"

#include "capture/audiodatacontainer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

namespace {
// Waits up to 60 s; on a timeout, crash or non-zero exit it logs the command with its standard
// error and returns empty bytes, which the callers then parse as empty JSON or ignore.
QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ') << "failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

// Sample counts per block, which pushBlock() cycles through in this order; open() also announces
// the first one as samplesCount.
constexpr int BlockSizes[] = {512, 480, 1000, 256, 1536};
}  // namespace

QImage encodingPicture(const QSize& size, bool bright)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(bright ? QColor(200, 200, 200) : QColor(40, 40, 40));
    return picture;
}

ToneFeeder::ToneFeeder(QSharedPointer<audioDataContainer> container, int sampleRate, int channels,
                       AudioSampleTypeLM sampleFormat)
    : m_container(std::move(container))
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_sampleFormat(sampleFormat)
{
}

void ToneFeeder::open()
{
    audioSampleParams format;
    format.samplesCount = BlockSizes[0];
    format.sampleRate = m_sampleRate;
    format.channels = m_channels;
    format.layout = m_channels == 2 ? AudioLayoutStereo : AudioLayoutMono;
    format.sampleFormat = m_sampleFormat;
    format.endian = 0;
    // Counts a whole frame, one float per channel (8 bytes for stereo), whatever sampleFormat is
    // announced.
    format.bytesPerSample = static_cast<qint32>(sizeof(float)) * m_channels;
    // Accepting is switched on and earlier chunks are dropped before the format is recorded, so a
    // reused container starts empty.
    m_container->setAccept(true);
    clearAudioChunks(*m_container);
    m_container->recordFormat(format);
}

int ToneFeeder::pushBlock()
{
    // Post-increment takes the current size and then advances; the modulo wraps after five blocks,
    // so the sixth block is 512 again.
    const int count = BlockSizes[m_blockIndex++ % int(std::size(BlockSizes))];
    std::vector<float> samples(static_cast<size_t>(count * m_channels));
    for (int i = 0; i < count; ++i) {
        // The phase comes from the running total m_pushed, so the tone carries on without a jump
        // between blocks; every channel of a frame gets the same interleaved value.
        const float value = 0.3f * std::sin(2.0 * M_PI * 440.0 * double(m_pushed + i) / m_sampleRate);
        for (int c = 0; c < m_channels; ++c)
            samples[static_cast<size_t>(i * m_channels + c)] = value;
    }
    audioDataParams params;
    // Covers all channels: for example 512 stereo frames are 4096 bytes.
    params.byteLength = samples.size() * sizeof(float);
    // The block's time is that of its first sample: after one 512-sample block at 48000 Hz the
    // next starts at about 0.01067 s.
    params.ptsSeconds = double(m_pushed) / m_sampleRate;
    pushAudioChunk(*m_container, samples.data(), params);
    m_pushed += count;
    return count;
}

QJsonObject probeMedia(const QString& file)
{
    // Asks for packet counts and for the packet list with only the fields the helpers below read;
    // a failed run gives empty bytes, which parse to an empty object.
    return QJsonDocument::fromJson(runTool(QStringLiteral("ffprobe"),
                                           {"-v", "error", "-count_packets", "-show_streams", "-show_format",
                                            "-show_entries", "packet=stream_index,flags,pts_time,dts_time,duration_time", "-of", "json", file}))
        .object();
}

QJsonObject probeStream(const QJsonObject& media, const QString& type)
{
    const QJsonArray streams = media.value("streams").toArray();
    for (const QJsonValue& stream : streams) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

QList<bool> keyFrames(const QJsonObject& media, int streamIndex)
{
    QList<bool> keys;
    const QJsonArray packets = media.value("packets").toArray();
    for (const QJsonValue& packet : packets) {
        if (packet.toObject().value("stream_index").toInt() == streamIndex)
            keys.append(packet.toObject().value("flags").toString().startsWith('K'));
    }
    return keys;
}

QList<double> keyFrameTimes(const QJsonObject& media, int streamIndex)
{
    QList<double> times;
    const QJsonArray packets = media.value("packets").toArray();
    for (const QJsonValue& value : packets) {
        const QJsonObject packet = value.toObject();
        if (packet.value("stream_index").toInt() == streamIndex && packet.value("flags").toString().startsWith('K'))
            times.append(packet.value("pts_time").toString().toDouble());
    }
    return times;
}

double firstPacketReorderSeconds(const QJsonObject& media, int streamIndex)
{
    const QJsonArray packets = media.value("packets").toArray();
    for (const QJsonValue& value : packets) {
        const QJsonObject packet = value.toObject();
        if (packet.value("stream_index").toInt() == streamIndex)
            return packet.value("pts_time").toString().toDouble() - packet.value("dts_time").toString().toDouble();
    }
    return 0;
}

double streamEndSeconds(const QJsonObject& media, int streamIndex)
{
    double end = 0;
    const QJsonArray packets = media.value("packets").toArray();
    for (const QJsonValue& value : packets) {
        const QJsonObject packet = value.toObject();
        if (packet.value("stream_index").toInt() == streamIndex)
            end = std::max(end, packet.value("pts_time").toString().toDouble()
                                    + packet.value("duration_time").toString().toDouble());
    }
    return end;
}

DecodedMedia decodeMedia(const QString& file)
{
    constexpr int AudioRate = 48000;
    const QString video = file + QStringLiteral(".gray");
    const QString audio = file + QStringLiteral(".pcm");
    // One run writes both outputs. scale=1:1 with gray leaves one byte per frame, and the trailing
    // '?' makes the audio map optional so a file without audio still decodes its video.
    runTool(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", file, "-map", "0:v:0", "-vf", "scale=1:1", "-f",
                                       "rawvideo", "-pix_fmt", "gray", video, "-map", "0:a:0?", "-f", "s16le", "-ac",
                                       "1", "-ar", QString::number(AudioRate), audio});
    DecodedMedia decoded;
    QFile videoFile(video);
    if (videoFile.open(QIODevice::ReadOnly))
        decoded.brightness = videoFile.readAll();
    // Two bytes per mono s16 sample: 96000 bytes are 48000 samples, or 1.0 s; a missing file has
    // size 0 and gives 0.
    decoded.audioSeconds = double(QFileInfo(audio).size() / 2) / AudioRate;
    // The temporary files are removed whether or not decoding worked.
    QFile::remove(video);
    QFile::remove(audio);
    return decoded;
}

}  // namespace testsupport
