/*
 * Reads camera, microphone, recording and inset settings straight from a QSettings. Each key is
 * built as group/key, or as the bare key when the group is empty. microphone reuses recordOptions
 * for its sample rate, and pipGeometry lays stored values over the caller's defaults.
 */
#include "options/storedcameras.h"

#include "core/settingskeys.h"

#include <QSettings>
#include <QVariantMap>

namespace StoredCameras {

namespace {

QVariant value(const QSettings& settings, const QString& group, const QString& key)
{
    return settings.value(group.isEmpty() ? key : group + QLatin1Char('/') + key);
}

}  // namespace

// An empty identifier returns a default CameraCfg at once, so no other field is read for a camera
// that was never chosen.
nsVideoLM::CameraCfg camera(const QSettings& settings, const QString& group)
{
    nsVideoLM::CameraCfg camera;
    camera.devUniqueID = value(settings, group, SKey::CameraIdentifier).toString();
    if (camera.devUniqueID.isEmpty())
        return nsVideoLM::CameraCfg();
    camera.devName = value(settings, group, SKey::CameraName).toString();
    const QVariant size = value(settings, group, SKey::Resolution);
    // The resolution is taken only when it is stored as a QSize with non-negative width and
    // height; otherwise CameraCfg's default stays.
    if (size.type() == QVariant::Size && size.toSize().isValid())
        camera.resolution = size.toSize();
    camera.codec = value(settings, group, SKey::Compression).toString();
    // The mirror flag is kept per device, under a group named by the camera's identifier. It goes
    // to the PiP field or the main field depending on group.
    const bool mirrored = value(settings, camera.devUniqueID, SKey::MirrorAndRotate).toBool();
    if (group == SGroup::PiP)
        camera.rotateAndMirrorPipCam = mirrored;
    else
        camera.rotateAndMirrorMainCam = mirrored;
    return camera;
}

nsVideoLM::MicCfg microphone(const QSettings& settings)
{
    nsVideoLM::MicCfg mic;
    mic.devUniqueID = value(settings, SGroup::MainCamera, SKey::MicrophoneIdentifier).toString();
    mic.devName = value(settings, SGroup::MainCamera, SKey::MicrophoneName).toString();
    const record::RecordOptions options = recordOptions(settings);
    mic.sampleRate = options.audio.sampleRate;
    mic.legacySampleRate = options.audio.legacy;
    return mic;
}

record::RecordOptions recordOptions(const QSettings& settings)
{
    // The audio format is a map. Each absent entry falls back to zero or false, and stereo becomes
    // 1 or 0.
    const QVariantMap audio = value(settings, SGroup::Recording, SKey::AudioCodecFormat).toMap();
    record::RecordOptions options;
    options.resolution = 1;
    options.videoCodecId = value(settings, SGroup::Recording, SKey::VideoCodecID).toInt();
    options.audioCodecId = value(settings, SGroup::Recording, SKey::AudioCodecID).toInt();
    options.audio.sampleRate = audio.value(QStringLiteral("sampleRate"), 0.0f).toFloat();
    options.audio.bitRate = audio.value(QStringLiteral("bitRate"), 0).toInt();
    options.audio.stereo = audio.value(QStringLiteral("stereoSupport"), false).toBool() ? 1 : 0;
    options.audio.legacy = audio.value(QStringLiteral("legacy"), false).toBool();
    options.applyZoom = true;
    return options;
}

nsVideoLM::PipGeometry pipGeometry(const QSettings& settings, nsVideoLM::PipGeometry base)
{
    bool ok = false;
    // Position is taken only when the stored value converts to an integer; an absent key leaves
    // base.position as it was.
    const int position = value(settings, SGroup::PiP, SKey::Position).toInt(&ok);
    if (ok)
        base.position = position;
    const QVariant floating = value(settings, SGroup::PiP, SKey::FloatingPosition);
    if (floating.canConvert<QPointF>())
        base.floatingPosition = floating.toPointF();
    // A size outside (0, 1] cannot be drawn; the engine would clamp it anyway.
    const double size = value(settings, SGroup::PiP, SKey::Size).toDouble(&ok);
    if (ok && size > 0.0 && size <= 1.0)
        base.size = size;
    // An absent key gives an invalid QVariant, which keeps base.showOnTop instead of turning it
    // off.
    const QVariant onTop = value(settings, SGroup::PiP, SKey::ShowOnTop);
    if (onTop.isValid())
        base.showOnTop = onTop.toBool();
    return base;
}

bool pipEnabled(const QSettings& settings)
{
    return value(settings, SGroup::PiP, SKey::Enabled).toBool();
}

}  // namespace StoredCameras
