/*
 * Lists the encoders a recording may offer, and builds the audio choices from a microphone's
 * formats and a rate table for each codec. The video and audio lists both come from one scan of
 * FFmpeg's registered encoders, filtered by name. Each list ends up with an "Auto" entry whose id
 * is -1. Which audio names are allowed depends on the chosen video codec. The other functions are
 * fixed switches that map codec ids and capture-layer enum values to FFmpeg sample formats,
 * channel layouts, containers and frame sizes.
 */
#include "recording/encodehelper.h"

#include "capture/audiodevicecfg.h"

#include <QStringList>

#include <algorithm>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Only these names are offered. A name the FFmpeg build lacks simply does not appear, so the list
// can be shorter than this.
const QStringList OfferedVideoEncoders{QStringLiteral("mpeg4"), QStringLiteral("mpeg2video"), QStringLiteral("flv")};
const QString AutoName = QStringLiteral("Auto");

// Sample rates (Hz) and bit rate (kbit/s) of the audio choices per codec.
struct AudioCodecRates
{
    std::vector<int> rates;
    int bitRate;
};

AudioCodecRates audioCodecRates(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_MP2:
        return {{22050, 32000, 44100, 48000}, 96};
    case AV_CODEC_ID_AAC:
        return {{22050, 32000, 44100, 48000}, 64};
    case AV_CODEC_ID_AC3:
        return {{32000, 44100, 48000}, 112};
    default:
        // An unknown codec gets no rates, so appendAudioCodecParams appends nothing for it,
        // whatever the microphone supports.
        return {{}, 64};
    }
}

// MPEG video pairs with ac3 or mp2, and FLV with aac. Any other video id, including the -1 of
// "Auto", offers all three.
QStringList audioEncodersFor(int videoCodecId)
{
    switch (videoCodecId) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
        return {QStringLiteral("ac3"), QStringLiteral("mp2")};
    case AV_CODEC_ID_FLV1:
        return {QStringLiteral("aac")};
    default:
        return {QStringLiteral("ac3"), QStringLiteral("aac"), QStringLiteral("mp2")};
    }
}

// Every encoder of the library of the given media type whose name is in `names`, in the
// library's order.
QList<record::InfoMedia> encodersNamed(AVMediaType type, const QStringList& names)
{
    QList<record::InfoMedia> result;
    void* iterator = nullptr;
    // av_codec_iterate keeps its position in `iterator` and returns null after the last codec. If
    // several encoders share a listed name, each of them yields its own entry.
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!av_codec_is_encoder(codec) || codec->type != type)
            continue;
        const QString name = QString::fromUtf8(codec->name);
        if (!names.contains(name))
            continue;
        record::InfoMedia info;
        info.name = name;
        info.description = QString::fromUtf8(codec->long_name ? codec->long_name : codec->name);
        // Only video entries name a container; audio entries leave it empty.
        info.container = type == AVMEDIA_TYPE_VIDEO ? EncodeHelper::getVideoCodecContainer(codec->id) : QString();
        info.id = codec->id;
        result.append(info);
    }
    return result;
}

record::InfoMedia autoEntry(const QString& container)
{
    record::InfoMedia info;
    info.name = AutoName;
    info.description = AutoName;
    info.container = container;
    // A video id of -1 makes RecordManager::startRecord choose the codec itself.
    info.id = -1;
    return info;
}

}  // namespace

QList<record::InfoMedia> EncodeHelper::availableVideoCodecs()
{
    QList<record::InfoMedia> result = encodersNamed(AVMEDIA_TYPE_VIDEO, OfferedVideoEncoders);
    // The video "Auto" reports mp4, which matches the default of getVideoCodecContainer.
    result.append(autoEntry(QStringLiteral("mp4")));
    // QString's operator< compares UTF-16 code units, so "Auto" sorts before lower case names.
    std::stable_sort(result.begin(), result.end(), [](const record::InfoMedia& a, const record::InfoMedia& b) {
        // The sort is by name and then description, so the result reads "Auto", "flv",
        // "mpeg2video", "mpeg4". Being stable, it keeps library order for identical pairs.
        if (a.name != b.name)
            return a.name < b.name;
        return a.description < b.description;
    });
    return result;
}

QList<record::InfoMedia> EncodeHelper::availableAudioCodecs(int videoCodecId)
{
    QList<record::InfoMedia> result = encodersNamed(AVMEDIA_TYPE_AUDIO, audioEncodersFor(videoCodecId));
    // The audio list is not sorted, so its "Auto" always comes last, after the encoders in library
    // order.
    result.append(autoEntry(QString()));
    return result;
}

void EncodeHelper::appendAudioCodecParams(record::audioCodecParamList& list, int codecId,
                                          const QVector<double>& micRates, int micStereo)
{
    const AudioCodecRates codec = audioCodecRates(codecId);
    // The choices are the codec's rates that the microphone also lists. When none match, or the
    // microphone is unknown, every codec rate is offered and marked legacy. Example: AAC with a
    // microphone at 44100 and 48000 gives 44.1 and 48 kHz, not legacy, at 64 kbit/s. A microphone
    // at 16000 only gives all four AAC rates as legacy.
    const std::set<int> codecRates(codec.rates.begin(), codec.rates.end());
    std::set<int> common;
    for (double rate : micRates) {
        // The rate is truncated, not rounded, so 44099.9 becomes 44099 and matches nothing.
        const int hz = static_cast<int>(rate);
        if (codecRates.count(hz))
            common.insert(hz);
    }
    const bool checked = !common.empty();
    // Both candidates are std::set, so the rates come out ascending and a rate the microphone
    // lists twice is appended once.
    for (int hz : checked ? common : codecRates) {
        if (hz == 0)
            continue;
        record::audioCodecParam param;
        // The rate is stored in kHz: 22050 becomes 22.05.
        param.sampleRate = static_cast<float>(hz) / 1000.0f;
        param.bitRate = codec.bitRate;
        param.stereo = micStereo;
        param.legacy = !checked;
        list.append(param);
    }
}

void EncodeHelper::getAudioCodecParam(record::audioCodecParamList& list, int codecId, const QString& micId)
{
    std::map<QString, std::vector<audioDeviceCfg::audioInputParam>> inputs;
    audioDeviceCfg::getAudioInputConfig(inputs);
    QVector<double> rates;
    int stereo = 0;
    const auto mic = inputs.find(micId);
    // An unknown id, or a microphone with no formats, leaves the rates empty and stereo at 0.
    if (mic != inputs.end() && !mic->second.empty()) {
        for (const audioDeviceCfg::audioInputParam& format : mic->second)
            rates.append(format.sampleRate);
        // Stereo is judged by the last listed format alone: 2 channels gives 1, and any other
        // count gives 0.
        stereo = mic->second.back().channels == 2 ? 1 : 0;
    }
    appendAudioCodecParams(list, codecId, rates, stereo);
}

QString EncodeHelper::getVideoCodecContainer(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
        return QStringLiteral("mpeg");
    case AV_CODEC_ID_FLV1:
        return QStringLiteral("flv");
    default:
        // The default also covers mpeg4 and any unknown id.
        return QStringLiteral("mp4");
    }
}

AVSampleFormat EncodeHelper::audioAvFormatForCodecID(const AVCodecID& id)
{
    switch (id) {
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AC3:
        // AAC and AC3 take planar float. Every other id, MP2 included, takes interleaved 16-bit.
        return AV_SAMPLE_FMT_FLTP;
    default:
        return AV_SAMPLE_FMT_S16;
    }
}

AVSampleFormat EncodeHelper::sampleFormatToAvSampleFormat(const AudioSampleTypeLM& type)
{
    // Values 1 and 2 give S16 and 3 gives FLT. Any other value gives AV_SAMPLE_FMT_NONE.
    switch (static_cast<int>(type)) {
    case 1:
    case 2:
        return AV_SAMPLE_FMT_S16;
    case 3:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

AVChannelLayout EncodeHelper::sampleLayoutToAvLayout(const AudioLayOutLM& layout)
{
    AVChannelLayout result{};
    // Layout value 1 gets the default two-channel layout; every other value gets the default mono
    // layout.
    av_channel_layout_default(&result, static_cast<int>(layout) == 1 ? 2 : 1);
    return result;
}

QSize EncodeHelper::recordFrameSize(const record::RecordOptions& options)
{
    // A size with both sides at least 1 wins. Otherwise resolution 2 gives 1280x720, while 7 or -1
    // gives (-1, -1).
    if (options.size.width() >= 1 && options.size.height() >= 1)
        return options.size;
    static const QSize BySizeIndex[] = {{320, 240},   {640, 480},   {1280, 720}, {1920, 1080},
                                        {2560, 1440}, {3840, 2160}, {7680, 4320}};
    if (options.resolution >= 0 && options.resolution < int(std::size(BySizeIndex)))
        return BySizeIndex[options.resolution];
    return QSize(-1, -1);
}
