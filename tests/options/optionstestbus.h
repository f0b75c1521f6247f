/*
 * Stands in for the engine in option-page tests. The constructor wires each device and codec
 * request on the engine client to a lambda that at once emits the matching reply on the GUI
 * server, built from the public lists. bus() hands out both ends as a MessageBus, and the static
 * helpers build list entries. Tests must fill the lists before the code under test asks, because
 * each reply reads them at the moment of the request.
 */
#pragma once

#include "core/audiocodecparam.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/infomedia.h"
#include "core/miccfg.h"
#include "core/stuvccameraprop.h"
#include "view/uiservices.h"

#include <QObject>
#include <QVector>

// A bus without an engine: the device and codec requests are answered at once from the lists
// a test sets, the way the engine hub answers them.
class OptionsTestBus : public QObject
{
public:
    OptionsTestBus()
    {
        connect(&engine, &EngineInterface::enumVideoDevices, this, [this] { emit gui.enumVideoDevices(cameras, false); });
        connect(&engine, &EngineInterface::enumAudioDevices, this, [this] { emit gui.enumAudioDevices(microphones); });
        connect(&engine, &EngineInterface::enumVideoCodecs, this, [this] { emit gui.enumVideoCodecs(videoCodecs); });
        connect(&engine, &EngineInterface::enumAudioCodecs, this, [this](int) { emit gui.enumAudioCodecs(audioCodecs); });
        connect(&engine, &EngineInterface::getAudioCodecParam, this,
            [this](record::audioCodecParamList& out, int, const QString& mic) {
                // Only a real microphone gets parameters: an empty identifier or the "None" entry
                // leaves the caller's list untouched, so the audio format box stays empty.
                if (!mic.isEmpty() && mic != QLatin1String("None"))
                    out = audioParams;
            });
    }

    MessageBus bus()
    {
        MessageBus ends;
        ends.engineClient = &engine;
        ends.guiServer = &gui;
        return ends;
    }

    static nsVideoLM::stUVCCameraProp camera(const QString& id, const QList<QSize>& sizes,
                                             const QStringList& formats = {QStringLiteral("YUYV"), QStringLiteral("MJPG")})
    {
        nsVideoLM::stUVCCameraProp camera;
        camera.devName = QStringLiteral("Camera ") + id;
        camera.devUniqueID = id;
        for (const QSize& size : sizes)
            camera.formats.insert(size, QSet<QString>(formats.cbegin(), formats.cend()));
        return camera;
    }

    static nsVideoLM::MicCfg microphone(const QString& id)
    {
        nsVideoLM::MicCfg mic;
        mic.devName = id == QLatin1String("None") ? id : QStringLiteral("Microphone ") + id;
        mic.devUniqueID = id;
        return mic;
    }

    static record::InfoMedia codec(const QString& name, int id)
    {
        record::InfoMedia info;
        info.name = name;
        info.description = name + QStringLiteral(" codec");
        info.id = id;
        return info;
    }

    EngineClient engine;
    GuiServer gui;
    QVector<nsVideoLM::stUVCCameraProp> cameras;
    QVector<nsVideoLM::MicCfg> microphones;
    QList<record::InfoMedia> videoCodecs;
    QList<record::InfoMedia> audioCodecs;
    record::audioCodecParamList audioParams;
};
