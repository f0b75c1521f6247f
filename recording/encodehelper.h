#pragma once

#include "capture/audiodatacontainer.h"
#include "core/audiocodecparam.h"
#include "core/infomedia.h"
#include "core/recordoptions.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

// The encoders a recording may use, the audio choices that fit them and the mappings from
// the capture layer's sample description to FFmpeg's.
class EncodeHelper
{
public:
    static QList<record::InfoMedia> availableVideoCodecs();
    static QList<record::InfoMedia> availableAudioCodecs(int videoCodecId);
    // Appends the audio choices for the codec and the microphone with the given unique id.
    static void getAudioCodecParam(record::audioCodecParamList& list, int codecId, const QString& micId);
    // The same, given the sample rates and the stereo flag of the microphone's formats
    // (no rates: the microphone is unknown).
    static void appendAudioCodecParams(record::audioCodecParamList& list, int codecId,
                                       const QVector<double>& micRates, int micStereo);
    static QString getVideoCodecContainer(int codecId);
    static AVSampleFormat audioAvFormatForCodecID(const AVCodecID& id);
    static AVSampleFormat sampleFormatToAvSampleFormat(const AudioSampleTypeLM& type);
    static AVChannelLayout sampleLayoutToAvLayout(const AudioLayOutLM& layout);

    // The size a recording encodes: the options' size when it is valid, else the size of the
    // resolution index (0 to 6), else (-1, -1).
    static QSize recordFrameSize(const record::RecordOptions& options);
};
