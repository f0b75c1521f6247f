#include "core/settingsdefaults.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"

#include <QColor>
#include <QDebug>
#include <QPointF>
#include <QSettings>
#include <QStandardPaths>

#include <vector>

namespace __internal {
namespace {

enum class Write { IfAbsent, Always };

struct SettingDefault {
    const QString& group;
    const QString& key;
    QVariant value;
    Write write;
};

// In the order they are written. Folders are the standard locations at the time of writing.
std::vector<SettingDefault> builtInDefaults()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString seconds = QStringLiteral("seconds");
    const QString high = QStringLiteral("high");
    const QString pdf = QStringLiteral("text/pdf");
    const auto A = Write::IfAbsent;
    using namespace SGroup;
    using namespace SKey;
    return {
        {Global, Version, SValue::Version_2_00, Write::Always},
        {AnnotationOptions, PromptSaveOnExit, true, A},
        {AnnotationOptions, SaveToDir, pictures, A},
        {SGroup::MainWindow, RefreshZoomRotateMirror, true, A},
        {SGroup::MainWindow, HasSideBar, true, A},
        {SGroup::MainWindow, Rotate, 0, A},
        {SGroup::MainWindow, Zoom, 1, A},
        {SGroup::MainWindow, Mirror, false, A},
        {Pen, Id, 1, A},
        {Pen, Color, QColor(Qt::blue), A},
        {Pen, Size, 8, A},
        {Pen, Opacity, 100, A},
        {PenPreset1, Id, 1, A},
        {PenPreset1, Color, QColor(Qt::blue), A},
        {PenPreset1, Size, 8, A},
        {PenPreset1, Opacity, 100, A},
        {PenPreset2, Id, 2, A},
        {PenPreset2, Color, QColor(Qt::yellow), A},
        {PenPreset2, Size, 18, A},
        {PenPreset2, Opacity, 90, A},
        {PenPreset3, Id, 3, A},
        {PenPreset3, Color, QColor(Qt::red), A},
        {PenPreset3, Size, 20, A},
        {PenPreset3, Opacity, 60, A},
        {PenPreset4, Id, 4, A},
        {PenPreset4, Color, QColor(Qt::green), A},
        {PenPreset4, Size, 24, A},
        {PenPreset4, Opacity, 60, A},
        {Hilighter, Color, QColor(Qt::yellow), A},
        {Hilighter, Size, 8, A},
        {Hilighter, Opacity, 40, A},
        {SGroup::Eraser, Size, 15, A},
        {SGroup::Text, Color, QColor(Qt::black), A},
        {SGroup::Text, Size, 14, A},
        {SGroup::Text, Opacity, 100, A},
        {SGroup::Text, FontFamily, QStringLiteral("Roboto"), A},
        {SGroup::Text, Bold, false, A},
        {SGroup::Text, Italic, false, A},
        {SGroup::Text, Underline, false, A},
        {SGroup::Text, MirrorText, false, A},
        {Snapshots, SaveToDir, pictures, A},
        {Snapshots, PromptName, false, A},
        {Snapshots, EnableFlash, true, A},
        {Snapshots, DrawAnnotationsOverScannedDocument, true, A},
        {Snapshots, FileNamePrefix, QString(), A},
        {Snapshots, SKey::ImageFormat, QStringLiteral("image/jpeg"), A},
        {Snapshots, SKey::ImageQuality, high, A},
        {Snapshots, SnapshotFlashTime, 500, A},
        {SnapSets, EnableFlash, true, A},
        {SnapSetFile, SaveToDir, pictures, A},
        {SnapSetFile, PromptName, false, A},
        {SnapSetFile, EnableFlash, true, A},
        {SnapSetFile, FileNamePrefix, QString(), A},
        {SnapSetFile, SKey::ImageFormat, pdf, A},
        {SnapSetFolder, SaveToDir, pictures, A},
        {SnapSetFolder, SKey::ImageFormat, pdf, A},
        {SnapSetFolder, SKey::ImageQuality, high, A},
        {SnapSetSession, SnapToSingleFile, true, A},
        {SnapSetSession, ManualMode, true, A},
        {SnapSetSession, Interval, 1, A},
        {SnapSetSession, SKey::IntervalUnit, seconds, A},
        {SnapSetSession, UseCounter, true, A},
        {SnapSetSession, Duration, 1, A},
        {SnapSetSession, DurationUnit, seconds, A},
        {Recording, SaveToDir, movies, A},
        {Recording, Resolution, 2, A},
        {Recording, ApplyZoom, false, A},
        {Recording, UseHardwareEncoding, true, A},
        {Recording, ShowFlyout, true, A},
        {Recording, ApplyTimeOut, true, A},
        {Recording, TimeOut, 6, A},
        {Recording, ApplyLimitRecod, false, A},
        {Recording, LimitRecod, 10, A},
        {Recording, VideoCodecID, -1, A},
        {Recording, AudioCodecID, -1, A},
        {MainCamera, SowtwareRotate, true, A},
        {MainCamera, MirrorAndRotate, false, A},
        {MainCamera, AudioDelay, 0, A},
        {Mask, Color, QColor(50, 50, 50), A},
        {Mask, Edges, int(Qt::LeftEdge), A},
        {Mask, Size, 0.0, Write::Always},
        {Mask, Enabled, false, Write::Always},
        {Update, UpdateUrl, QStringLiteral("https://update.corvantausa.example/software/ver-update.txt"), A},
        {Update, DisableUpdates, false, A},
        {Update, WhatsNewVersion, 0, A},
        {SGroup::Laser, Color, QColor(246, 247, 27), A},
        {SGroup::Laser, Size, 10, A},
        {SGroup::Magnify, Zoom, 200, A},
        {SGroup::Magnify, Size, 30, A},
        {SGroup::Magnify, SquareShape, true, A},
        {Spotlight, Color, QColor(0, 0, 0), A},
        {Spotlight, Size, 30, A},
        {Spotlight, Opacity, 60, A},
        {Spotlight, SquareShape, true, A},
        {SGroup::TimeStamp, State, 2, A},
        {PiP, Enabled, false, A},
        {PiP, SKey::Position, 0, A},
        {PiP, FloatingPosition, QPointF(0, 0), A},
        {PiP, Size, 0.5, A},
        {PiP, MirrorAndRotate, false, A},
    };
}

}  // namespace
}  // namespace __internal

bool settingValueFits(const QVariant& value, const QVariant& defaultValue)
{
    if (!value.isValid() || !defaultValue.isValid())
        return true;
    if (value.userType() == QMetaType::QString && value.toString().isEmpty())
        return true;
    bool ok = false;
    switch (defaultValue.userType()) {
    case QMetaType::Int:  // a fraction is still a number (the view zoom is stored as one)
    case QMetaType::Double:
        value.toDouble(&ok);
        return ok;
    case QMetaType::Bool: {
        if (value.userType() == QMetaType::Bool)
            return true;
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("false") || text == QLatin1String("1")
            || text == QLatin1String("0");
    }
    case QMetaType::QColor:
        return value.value<QColor>().isValid();
    case QMetaType::QPointF:
        return value.userType() == QMetaType::QPointF || value.userType() == QMetaType::QPoint;
    case QMetaType::QString: {
        QVariant text = value;
        return value.userType() != QMetaType::QByteArray && text.convert(QMetaType::QString);
    }
    default:
        return true;
    }
}

QVariant builtInSettingDefault(const QString& group, const QString& key)
{
    for (const auto& entry : __internal::builtInDefaults()) {
        if (entry.group == group && entry.key == key)
            return entry.value;
    }
    return QVariant();
}

void setSettingsDefaults(AppSettings* settings)
{
    QSettings* qsettings = settings->settings();
    const auto defaults = __internal::builtInDefaults();
    for (std::size_t first = 0; first < defaults.size();) {
        const QString& group = defaults[first].group;
        qsettings->beginGroup(group);
        std::size_t i = first;
        for (; i < defaults.size() && defaults[i].group == group; ++i) {
            const auto& entry = defaults[i];
            if (entry.write == __internal::Write::Always) {
                qsettings->setValue(entry.key, entry.value);
                continue;
            }
            const QVariant stored = qsettings->value(entry.key);
            if (stored.isValid() && !settingValueFits(stored, entry.value)) {
                qWarning().noquote() << "Setting" << group + QLatin1Char('/') + entry.key << "holds"
                                     << stored.toString() << "which does not read as"
                                     << QMetaType::typeName(entry.value.userType()) << "- using the default";
                qsettings->setValue(entry.key, entry.value);
                continue;
            }
            settings->setDefaultValue(entry.key, entry.value);
        }
        qsettings->endGroup();
        first = i;
    }
    qsettings->sync();
    if (qsettings->status() != QSettings::NoError)
        qWarning().noquote() << "Could not write the settings file" << qsettings->fileName();
}
