#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// The names of every settings group and key. The stored names are part of the file format of
// "config2.ini", misspellings included.

// The settings path of `key` in `group`: "group/key".
QString settingsKey(const QString& group, const QString& key);
// `key` of `group` in `settings`; `fallback` without settings or a stored value.
QVariant readSetting(const QSettings* settings, const QString& group, const QString& key,
    const QVariant& fallback = QVariant());
// Stores `value` as `key` of `group`; nothing without settings.
void writeSetting(QSettings* settings, const QString& group, const QString& key, const QVariant& value);

namespace SGroup {
extern const QString THE_DASH;
extern const QString THE_UNDERSCOPE;  // joins class and object names into a group name
extern const QString Global;
extern const QString Pen;
extern const QString PenPreset1;
extern const QString PenPreset2;
extern const QString PenPreset3;
extern const QString PenPreset4;
extern const QString Hilighter;
extern const QString Eraser;
extern const QString Text;
extern const QString Snapshots;
extern const QString SnapSets;
extern const QString SnapSetSession;
extern const QString SnapSetFile;
extern const QString SnapSetFolder;
extern const QString Recording;
extern const QString MainCamera;
extern const QString The3d;
extern const QString Spotlight;
extern const QString Magnify;
extern const QString Mask;
extern const QString Laser;
extern const QString MainWindow;
extern const QString AnnotationOptions;
extern const QString Update;
extern const QString TimeStamp;
extern const QString PiP;
extern const QString AllCameras;
}  // namespace SGroup

namespace SKey {
extern const QString Id;
extern const QString Collapsed;
extern const QString Visible;
extern const QString Area;
extern const QString Position;
extern const QString FloatingPosition;
extern const QString Color;
extern const QString Size;
extern const QString Opacity;
extern const QString Zoom;
extern const QString ViewMode;
extern const QString SortMode;
extern const QString ImageFormat;
extern const QString ImageQuality;
extern const QString PromptName;
extern const QString SaveToDir;
extern const QString FileNamePrefix;
extern const QString EnableFlash;
extern const QString DrawAnnotationsOverScannedDocument;
extern const QString CameraName;
extern const QString CameraIdentifier;
extern const QString AudioDelay;
extern const QString MicrophoneName;
extern const QString MicrophoneIdentifier;
extern const QString Compression;
extern const QString Version;
extern const QString SnapToSingleFile;
extern const QString ManualMode;
extern const QString FilesFolderName;
extern const QString Interval;
extern const QString IntervalUnit;
extern const QString UseCounter;
extern const QString Duration;
extern const QString DurationUnit;
extern const QString Quantity;
extern const QString SnapshotFlashTime;
extern const QString Enable3d;
extern const QString Annotations3d;
extern const QString Pip3d;
extern const QString FontFamily;
extern const QString Bold;
extern const QString Italic;
extern const QString Underline;
extern const QString Geometry;
// Beside "geometry" of "mainWindow" while it holds a place a screen forced on the window: the
// user's own geometry, and the "geometry" it stands in for.
extern const QString UserGeometry;
extern const QString ForcedGeometry;
extern const QString SquareShape;
extern const QString PromptSaveOnExit;
extern const QString WhatsNewVersion;
extern const QString DisableUpdates;
extern const QString DisableSpecificUpdate;
extern const QString UpdateUrl;
extern const QString Edges;
extern const QString Enabled;
extern const QString State;
extern const QString Format;
extern const QString SowtwareRotate;
extern const QString MirrorText;
extern const QString Rotate;
extern const QString Mirror;
extern const QString HasSideBar;
extern const QString RefreshZoomRotateMirror;
extern const QString ShowOnTop;
extern const QString Resolution;
extern const QString TimeOut;
extern const QString ApplyTimeOut;
extern const QString ApplyZoom;
extern const QString ApplyLimitRecod;
extern const QString LimitRecod;
extern const QString ShowFlyout;
extern const QString UseHardwareEncoding;
extern const QString RecordFormat;
extern const QString VideoCodecID;
extern const QString AudioCodecID;
extern const QString AudioCodecFormat;
// Group recording: the file of the recording in progress, removed when the recording ends.
extern const QString FileInProgress;
// Group snapSetFile: the partial files of the snap sets being written, each removed when its set ends.
extern const QString PartialFiles;
extern const QString MirrorAndRotate;
extern const QString HideDialog;
}  // namespace SKey

namespace SValue {
constexpr int Version_2_00 = 200;  // layout version of the settings file
}  // namespace SValue
