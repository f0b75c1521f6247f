/*
 * Builds the "group/key" paths of the settings file and reads and writes values through them. None
 * of the three functions fails on a null QSettings pointer. SGroup and SKey hold the exact text of
 * each group and key. Callers pass one of each to settingsKey, readSetting or writeSetting, which
 * join them with a slash so that QSettings files the key under that group. Nothing here keeps
 * state beyond these constants, so the calls may come in any order.
 */
#include "core/settingskeys.h"

#include <QSettings>

// QSettings reads the slash as a group separator. So settingsKey(SGroup::Pen, SKey::Color) gives
// "pen/color", stored in an INI file as the key color under [pen]. Neither part is checked, so a
// part that holds a slash nests the key one group deeper.
QString settingsKey(const QString& group, const QString& key)
{
    return group + QLatin1Char('/') + key;
}

QVariant readSetting(const QSettings* settings, const QString& group, const QString& key, const QVariant& fallback)
{
    // The fallback answers both a null settings pointer and a key that QSettings does not hold. A
    // caller therefore cannot tell either case from a stored value equal to the fallback. The
    // default fallback is an invalid QVariant, which lets callers test isValid().
    return settings ? settings->value(settingsKey(group, key), fallback) : fallback;
}

void writeSetting(QSettings* settings, const QString& group, const QString& key, const QVariant& value)
{
    // With a null pointer the write is silently dropped and the caller gets no sign of it.
    // Otherwise QSettings may hold the value in memory until it syncs, so the file need not hold
    // it yet on return.
    if (settings)
        settings->setValue(settingsKey(group, key), value);
}

namespace SGroup {
// Each value below is the literal text the file holds. Renaming the C++ constant is harmless.
// Changing the string leaves values already saved under the old text unread, and readers get their
// fallback instead.
const QString THE_DASH = QStringLiteral("-");
const QString THE_UNDERSCOPE = QStringLiteral("_");
const QString Global = QStringLiteral("global");
const QString Pen = QStringLiteral("pen");
const QString PenPreset1 = QStringLiteral("penPreset1");
const QString PenPreset2 = QStringLiteral("penPreset2");
const QString PenPreset3 = QStringLiteral("penPreset3");
const QString PenPreset4 = QStringLiteral("penPreset4");
const QString Hilighter = QStringLiteral("hilighter");
const QString Eraser = QStringLiteral("eraser");
const QString Text = QStringLiteral("text");
const QString Snapshots = QStringLiteral("snapshots");
const QString SnapSets = QStringLiteral("snapSets");
const QString SnapSetSession = QStringLiteral("snapSetSession");
const QString SnapSetFile = QStringLiteral("snapSetFile");
const QString SnapSetFolder = QStringLiteral("snapSetFolder");
const QString Recording = QStringLiteral("recording");
const QString MainCamera = QStringLiteral("mainCamera");
const QString The3d = QStringLiteral("the3d");
const QString Spotlight = QStringLiteral("spotlight");
const QString Magnify = QStringLiteral("magnify");
const QString Mask = QStringLiteral("mask");
const QString Laser = QStringLiteral("laser");
const QString MainWindow = QStringLiteral("mainWindow");
const QString AnnotationOptions = QStringLiteral("annotationOptions");
const QString Update = QStringLiteral("update");
const QString TimeStamp = QStringLiteral("timeStamp");
// These two are stored with capitals, unlike the other groups. What the file holds is the quoted
// text, not the constant's name.
const QString PiP = QStringLiteral("PictureInPicture");
const QString AllCameras = QStringLiteral("AllCameras");
}  // namespace SGroup

namespace SKey {
// As with the groups, the quoted text is what QSettings looks up, letter for letter. A key
// constant may be written under several groups, giving paths such as "pen/size" and "eraser/size".
const QString Id = QStringLiteral("id");
const QString Collapsed = QStringLiteral("collapsed");
const QString Visible = QStringLiteral("visible");
const QString Area = QStringLiteral("area");
const QString Position = QStringLiteral("position");
const QString FloatingPosition = QStringLiteral("floatingPosition");
const QString Color = QStringLiteral("color");
const QString Size = QStringLiteral("size");
const QString Opacity = QStringLiteral("opacity");
const QString Zoom = QStringLiteral("zoom");
const QString ViewMode = QStringLiteral("viewMode");
const QString SortMode = QStringLiteral("sortMode");
const QString ImageFormat = QStringLiteral("imageFormat");
const QString ImageQuality = QStringLiteral("imageQuality");
const QString PromptName = QStringLiteral("promptName");
const QString SaveToDir = QStringLiteral("saveToDir");
const QString FileNamePrefix = QStringLiteral("fileNamePrefix");
const QString EnableFlash = QStringLiteral("enableFlash");
const QString DrawAnnotationsOverScannedDocument = QStringLiteral("drawAnnotationsOverScannedDocument");
// CameraName and CameraIdentifier are stored as the bare "name" and "identifier". Only the group
// they are written under sets them apart from other uses of those words.
const QString CameraName = QStringLiteral("name");
const QString CameraIdentifier = QStringLiteral("identifier");
const QString AudioDelay = QStringLiteral("audioDelay");
const QString MicrophoneName = QStringLiteral("microphoneName");
const QString MicrophoneIdentifier = QStringLiteral("microphoneIdentifier");
const QString Compression = QStringLiteral("compression");
const QString Version = QStringLiteral("version");
const QString SnapToSingleFile = QStringLiteral("snapToSingleFile");
const QString ManualMode = QStringLiteral("manualMode");
const QString FilesFolderName = QStringLiteral("filesFolderName");
const QString Interval = QStringLiteral("interval");
const QString IntervalUnit = QStringLiteral("intervalUnit");
// UseCounter is stored as "counterMode", so a search of the file must use that text.
const QString UseCounter = QStringLiteral("counterMode");
const QString Duration = QStringLiteral("duration");
const QString DurationUnit = QStringLiteral("durationUnit");
const QString Quantity = QStringLiteral("quantity");
const QString SnapshotFlashTime = QStringLiteral("snapshotFlashTime");
const QString Enable3d = QStringLiteral("enable3d");
const QString Annotations3d = QStringLiteral("annotations3d");
const QString Pip3d = QStringLiteral("pip3d");
const QString FontFamily = QStringLiteral("fontFamily");
const QString Bold = QStringLiteral("bold");
const QString Italic = QStringLiteral("italic");
const QString Underline = QStringLiteral("underline");
const QString Geometry = QStringLiteral("geometry");
const QString UserGeometry = QStringLiteral("userGeometry");
const QString ForcedGeometry = QStringLiteral("forcedGeometry");
const QString SquareShape = QStringLiteral("squareShape");
const QString PromptSaveOnExit = QStringLiteral("promptSaveOnExit");
const QString WhatsNewVersion = QStringLiteral("whatsNewVersion");
const QString DisableUpdates = QStringLiteral("disableUpdates");
const QString DisableSpecificUpdate = QStringLiteral("disableSpecificUpdate");
const QString UpdateUrl = QStringLiteral("updateUrl");
const QString Edges = QStringLiteral("edges");
const QString Enabled = QStringLiteral("enabled");
const QString State = QStringLiteral("state");
const QString Format = QStringLiteral("format");
// This text must stay exactly as written, since existing files hold it in this form. The same
// holds for every other quoted key whose spelling differs from its constant's name.
const QString SowtwareRotate = QStringLiteral("sowtwareRotate");
const QString MirrorText = QStringLiteral("mirrorText");
const QString Rotate = QStringLiteral("rotate");
const QString Mirror = QStringLiteral("mirror");
const QString HasSideBar = QStringLiteral("hasSideBar");
const QString RefreshZoomRotateMirror = QStringLiteral("refreshZoomRotateMirror");
const QString ShowOnTop = QStringLiteral("showOnTop");
const QString Resolution = QStringLiteral("resolution");
const QString TimeOut = QStringLiteral("timeOut");
const QString ApplyTimeOut = QStringLiteral("applyTimeOut");
const QString ApplyZoom = QStringLiteral("applyZoom");
const QString ApplyLimitRecod = QStringLiteral("applyLimitRecod");
const QString LimitRecod = QStringLiteral("limitRecod");
const QString ShowFlyout = QStringLiteral("showFlyout");
const QString UseHardwareEncoding = QStringLiteral("useHardwareEncoding");
const QString RecordFormat = QStringLiteral("recordFormat");
const QString VideoCodecID = QStringLiteral("videoCodecID");
const QString AudioCodecID = QStringLiteral("audioCodecID");
const QString AudioCodecFormat = QStringLiteral("audioCodecFormat");
const QString FileInProgress = QStringLiteral("fileInProgress");
const QString PartialFiles = QStringLiteral("partialFiles");
const QString MirrorAndRotate = QStringLiteral("mirrorAndRotate");
const QString HideDialog = QStringLiteral("hideDialog");
}  // namespace SKey
