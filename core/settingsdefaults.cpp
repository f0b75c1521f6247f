/*
 * Keeps the table of built-in setting defaults and uses it twice: to judge a stored value against
 * the default's type and range, and to write or register the defaults at start. The table is built
 * once as a function-local static. findDefault searches it by group and key, and fits and
 * expectation read the default's type, min and max. setSettingsDefaults walks the table in order,
 * one QSettings group per run of equal group names. It overwrites values that fail the check and
 * those marked Always, and hands the rest to AppSettings as defaults. Folder entries are resolved
 * through QStandardPaths each time they are read.
 */
#include "core/settingsdefaults.h"
#include "core/corelog.h"

#include "core/appsettings.h"
#include "core/recordlimits.h"
#include "core/settingskeys.h"

#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QPointF>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <vector>

namespace __internal {
namespace {

// IfAbsent keeps a stored value that passes the check and only registers the default. Always
// writes the default over whatever is stored, on every call of setSettingsDefaults.
enum class Write { IfAbsent, Always };

constexpr int NoFolder = -1;

struct SettingDefault {
    // These are references: the group and key strings must outlive the static table that holds the
    // entries.
    const QString& group;
    const QString& key;
    QVariant value;  // its type is the setting's type; empty text for folders
    Write write = Write::IfAbsent;
    // fits and expectation read these only for Int and Double defaults; other types leave them at
    // 0.
    double min = 0;  // numbers only: the values a reader can use
    double max = 0;
    // NoFolder (-1) lies outside the StandardLocation values, so folder entries can be told apart
    // from the rest.
    int folder = NoFolder;  // a QStandardPaths::StandardLocation, looked up when written
};

constexpr double IntMax = std::numeric_limits<int>::max();
constexpr double MaxSize = 1000;  // pen, highlighter, eraser, text and laser sizes
constexpr double Percent = 100;
constexpr double MaxMinutesOrSeconds = 10000;  // snap-set timer: 10000 minutes still fit an int of ms

// In the order they are written.
const std::vector<SettingDefault>& builtInDefaults()
{
    const auto A = Write::IfAbsent;
    // A folder entry holds an empty QString, so it is judged as text; defaultValue replaces it
    // with the location's current path.
    const auto folder = [](const QString& group, const QString& key, QStandardPaths::StandardLocation location) {
        return SettingDefault{group, key, QString(), Write::IfAbsent, 0, 0, location};
    };
    const QString seconds = QStringLiteral("seconds");
    const QString high = QStringLiteral("high");
    const QString pdf = QStringLiteral("text/pdf");
    const auto pictures = QStandardPaths::PicturesLocation;
    using namespace SGroup;
    using namespace SKey;
    // Built on the first call and kept. The entries of one group stand next to each other, so
    // setSettingsDefaults opens each group once. The type of each value decides how a stored value
    // is checked: MainWindow Zoom's 1.0 makes it a Double that may hold fractions, while Magnify's
    // Zoom of 200 is an Int percent.
    static const std::vector<SettingDefault> defaults = {
        {Global, Version, SValue::Version_2_00, Write::Always, 0, IntMax},
        {AnnotationOptions, PromptSaveOnExit, true},
        folder(AnnotationOptions, SaveToDir, pictures),
        {SGroup::MainWindow, RefreshZoomRotateMirror, true},
        {SGroup::MainWindow, HasSideBar, true},
        {SGroup::MainWindow, Rotate, 0, A, 0, 3},
        {SGroup::MainWindow, Zoom, 1.0, A, 0.1, 100},  // a factor; written as "1"
        {SGroup::MainWindow, Mirror, false},
        {Pen, Id, 1, A, 1, 4},
        {Pen, Color, QColor(Qt::blue)},
        {Pen, Size, 8, A, 1, MaxSize},
        {Pen, Opacity, 100, A, 0, Percent},
        {PenPreset1, Id, 1, A, 1, 4},
        {PenPreset1, Color, QColor(Qt::blue)},
        {PenPreset1, Size, 8, A, 1, MaxSize},
        {PenPreset1, Opacity, 100, A, 0, Percent},
        {PenPreset2, Id, 2, A, 1, 4},
        {PenPreset2, Color, QColor(Qt::yellow)},
        {PenPreset2, Size, 18, A, 1, MaxSize},
        {PenPreset2, Opacity, 90, A, 0, Percent},
        {PenPreset3, Id, 3, A, 1, 4},
        {PenPreset3, Color, QColor(Qt::red)},
        {PenPreset3, Size, 20, A, 1, MaxSize},
        {PenPreset3, Opacity, 60, A, 0, Percent},
        {PenPreset4, Id, 4, A, 1, 4},
        {PenPreset4, Color, QColor(Qt::green)},
        {PenPreset4, Size, 24, A, 1, MaxSize},
        {PenPreset4, Opacity, 60, A, 0, Percent},
        {Hilighter, Color, QColor(Qt::yellow)},
        {Hilighter, Size, 8, A, 1, MaxSize},
        {Hilighter, Opacity, 40, A, 0, Percent},
        {SGroup::Eraser, Size, 15, A, 1, MaxSize},
        {SGroup::Text, Color, QColor(Qt::black)},
        {SGroup::Text, Size, 14, A, 1, MaxSize},  // points
        {SGroup::Text, Opacity, 100, A, 0, Percent},
        {SGroup::Text, FontFamily, QStringLiteral("Roboto")},
        {SGroup::Text, Bold, false},
        {SGroup::Text, Italic, false},
        {SGroup::Text, Underline, false},
        {SGroup::Text, MirrorText, false},
        folder(Snapshots, SaveToDir, pictures),
        {Snapshots, PromptName, false},
        {Snapshots, EnableFlash, true},
        {Snapshots, DrawAnnotationsOverScannedDocument, true},
        {Snapshots, FileNamePrefix, QString()},
        {Snapshots, SKey::ImageFormat, QStringLiteral("image/jpeg")},
        {Snapshots, SKey::ImageQuality, high},
        {Snapshots, SnapshotFlashTime, 500, A, 0, 10000},  // ms
        {SnapSets, EnableFlash, true},
        folder(SnapSetFile, SaveToDir, pictures),
        {SnapSetFile, PromptName, false},
        {SnapSetFile, EnableFlash, true},
        {SnapSetFile, FileNamePrefix, QString()},
        {SnapSetFile, SKey::ImageFormat, pdf},
        folder(SnapSetFolder, SaveToDir, pictures),
        {SnapSetFolder, SKey::ImageFormat, pdf},
        {SnapSetFolder, SKey::ImageQuality, high},
        {SnapSetSession, SnapToSingleFile, true},
        {SnapSetSession, ManualMode, true},
        {SnapSetSession, Interval, 1, A, 1, MaxMinutesOrSeconds},
        {SnapSetSession, SKey::IntervalUnit, seconds},
        {SnapSetSession, UseCounter, true},
        {SnapSetSession, Duration, 1, A, 1, MaxMinutesOrSeconds},
        {SnapSetSession, DurationUnit, seconds},
        folder(Recording, SaveToDir, QStandardPaths::MoviesLocation),
        {Recording, Resolution, 2, A, 0, 6},  // index of 240 ... 4320 lines
        {Recording, ApplyZoom, false},
        {Recording, UseHardwareEncoding, true},
        {Recording, ShowFlyout, true},
        {Recording, ApplyTimeOut, true},
        {Recording, TimeOut, 6, A, 0, record::MaxStoredCountdownSeconds},  // countdown, s; 0: none
        {Recording, ApplyLimitRecod, false},
        {Recording, LimitRecod, 10, A, record::MinStoredRecordLimitSeconds, record::MaxRecordLimitSeconds},  // s
        {Recording, VideoCodecID, -1, A, -1, 1000000},  // -1: the default; else an FFmpeg codec id
        {Recording, AudioCodecID, -1, A, -1, 1000000},
        {MainCamera, SowtwareRotate, true},
        {MainCamera, MirrorAndRotate, false},
        {MainCamera, AudioDelay, 0, A, -60000, 60000},  // ms
        {Mask, Color, QColor(50, 50, 50)},
        {Mask, Edges, int(Qt::LeftEdge), A, 0, 15},  // Qt::Edges flags
        {Mask, Size, 0.0, Write::Always, 0, 1},  // a fraction of the view
        {Mask, Enabled, false, Write::Always},
        {Update, UpdateUrl, QString()},  // no update server: checking stays off until one is set
        {Update, DisableUpdates, false},
        {Update, WhatsNewVersion, 0, A, 0, IntMax},
        {SGroup::Laser, Color, QColor(246, 247, 27)},
        {SGroup::Laser, Size, 10, A, 1, MaxSize},
        {SGroup::Magnify, Zoom, 200, A, 10, 1000},  // percent
        {SGroup::Magnify, Size, 30, A, 1, Percent},
        {SGroup::Magnify, SquareShape, true},
        {Spotlight, Color, QColor(0, 0, 0)},
        {Spotlight, Size, 30, A, 1, Percent},
        {Spotlight, Opacity, 60, A, 0, Percent},
        {Spotlight, SquareShape, true},
        {SGroup::TimeStamp, State, 2, A, 0, 2},
        {PiP, Enabled, false},
        {PiP, SKey::Position, 0, A, 0, 4},  // four corners, or floating
        {PiP, FloatingPosition, QPointF(0, 0)},
        {PiP, Size, 0.5, A, 0.01, 1},  // a fraction of the frame width
        {PiP, MirrorAndRotate, false},
    };
    return defaults;
}

const SettingDefault* findDefault(const QString& group, const QString& key)
{
    // A linear search in table order; the first entry whose group and key both match is returned.
    for (const SettingDefault& entry : builtInDefaults()) {
        if (entry.group == group && entry.key == key)
            return &entry;
    }
    return nullptr;
}

QVariant defaultValue(const SettingDefault& entry)
{
    if (entry.folder == NoFolder)
        return entry.value;
    // Looked up on each call, so the path follows the current standard location; it may be empty
    // where the platform has none.
    return QStandardPaths::writableLocation(QStandardPaths::StandardLocation(entry.folder));
}

// A colour stored as @Variant() bytes comes with whatever colour-type number the bytes say: Qt's stream
// operator does not check it, and copying such a QColor is undefined. So the colour type is looked at
// in Qt's own serialised form (its first byte) before any copy; only the types of the plain
// 16-bit forms are taken (an extended RGB colour carries half floats that may be NaN).
bool isPlainColour(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // QMetaType::save reads value.constData() as a QColor, so a caller must already know that the
    // variant holds one; fits checks userType first. Saving lets the spec byte be read without
    // copying the colour.
    if (!QMetaType::save(stream, QMetaType::QColor, value.constData()) || bytes.isEmpty())
        return false;
    const int colourType = static_cast<signed char>(bytes.at(0));
    // Any other spec, Invalid or ExtendedRgb among them, is refused.
    return colourType == QColor::Rgb || colourType == QColor::Hsv || colourType == QColor::Cmyk || colourType == QColor::Hsl;
}

bool fits(const SettingDefault& entry, const QVariant& value)
{
    switch (entry.value.userType()) {
    // Int and Double defaults both accept any value that reads as a finite number within min and
    // max; an Int default also needs it to be whole.
    case QMetaType::Int:
    case QMetaType::Double: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        const bool whole = entry.value.userType() == QMetaType::Int;
        // For an Int entry such as Pen/Size (1 to 1000): "8" fits, "8.5" fails because it is not
        // whole, and "2000" fails because it is above max.
        return ok && std::isfinite(number) && number >= entry.min && number <= entry.max
            && (!whole || number == std::trunc(number));
    }
    case QMetaType::Bool: {
        if (value.userType() == QMetaType::Bool)
            return true;
        // Stored text such as " TRUE " passes after trimming and lower-casing; "yes" does not.
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("false") || text == QLatin1String("1")
            || text == QLatin1String("0");
    }
    case QMetaType::QColor:
        // other types (a brush, say) convert into colours that may carry any colour type as well
        if (value.userType() == QMetaType::QString)
            return QColor::isValidColor(value.toString());
        return value.userType() == QMetaType::QColor && isPlainColour(value);
    case QMetaType::QPointF: {
        // A QPoint has int coordinates, which are always finite.
        if (value.userType() == QMetaType::QPoint)
            return true;
        const QPointF point = value.toPointF();
        return value.userType() == QMetaType::QPointF && std::isfinite(point.x()) && std::isfinite(point.y());
    }
    default: {
        QVariant text = value;
        // Text entries take any value that converts to a string, except raw bytes such as a value
        // stored as "@ByteArray(...)". The copy is needed because convert changes the variant in
        // place.
        return value.userType() != QMetaType::QByteArray && text.convert(QMetaType::QString);
    }
    }
}

QString expectation(const SettingDefault& entry)
{
    // Twelve significant digits print IntMax whole, as 2147483647, where the default six would
    // give 2.14748e+09.
    const auto number = [](double value) { return QString::number(value, 'g', 12); };
    switch (entry.value.userType()) {
    case QMetaType::Int:
        return QStringLiteral("a whole number from %1 to %2").arg(number(entry.min), number(entry.max));
    case QMetaType::Double:
        return QStringLiteral("a number from %1 to %2").arg(number(entry.min), number(entry.max));
    case QMetaType::Bool:
        return QStringLiteral("true or false");
    case QMetaType::QColor:
        return QStringLiteral("a colour");
    case QMetaType::QPointF:
        return QStringLiteral("a point");
    default:
        return QStringLiteral("text");
    }
}

}  // namespace
}  // namespace __internal

QVariant builtInSettingDefault(const QString& group, const QString& key)
{
    const auto* entry = __internal::findDefault(group, key);
    // An unknown group and key give an invalid QVariant.
    return entry ? __internal::defaultValue(*entry) : QVariant();
}

QStringList builtInSettingKeys()
{
    QStringList keys;
    // In table order, each as "group/key".
    for (const auto& entry : __internal::builtInDefaults())
        keys << entry.group + QLatin1Char('/') + entry.key;
    return keys;
}

QString settingValueText(const QVariant& value)
{
    constexpr int Longest = 80;
    // A string list is joined by commas before shortening; longer text keeps its first 80
    // characters, followed by "...".
    QString text = value.userType() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                : value.toString();
    if (text.size() > Longest)
        text = text.left(Longest) + QStringLiteral("...");
    return text;
}

QString settingValueProblem(const QString& group, const QString& key, const QVariant& value)
{
    // A missing value and empty text are never reported, whatever the setting's type.
    if (!value.isValid() || (value.userType() == QMetaType::QString && value.toString().isEmpty()))
        return QString();
    const auto* entry = __internal::findDefault(group, key);
    // Keys outside the table are not judged.
    if (!entry || __internal::fits(*entry, value))
        return QString();
    return QStringLiteral("is not ") + __internal::expectation(*entry);
}

void setSettingsDefaults(AppSettings* settings)
{
    QSettings* qsettings = settings->settings();
    const auto& defaults = __internal::builtInDefaults();
    // Each pass of the outer loop handles one run of entries with the same group: the inner loop
    // stops at the first entry of another group, and first jumps there.
    for (std::size_t first = 0; first < defaults.size();) {
        const QString& group = defaults[first].group;
        qsettings->beginGroup(group);
        std::size_t i = first;
        for (; i < defaults.size() && defaults[i].group == group; ++i) {
            const auto& entry = defaults[i];
            // Folder defaults are resolved here, so a folder written because of Always or a failed
            // check is a path, not empty text.
            const QVariant value = __internal::defaultValue(entry);
            if (entry.write == __internal::Write::Always) {
                qsettings->setValue(entry.key, value);
                continue;
            }
            // Read inside the group, so entry.key is relative to it.
            const QVariant stored = qsettings->value(entry.key);
            const QString problem = settingValueProblem(group, entry.key, stored);
            // A stored value that fails the check is logged and replaced in the file by the
            // default.
            if (!problem.isEmpty()) {
                qCWarning(lcCore).noquote() << QStringLiteral("Setting %1/%2 holds \"%3\", which %4 - using the default")
                                            .arg(group, entry.key, settingValueText(stored), problem);
                qsettings->setValue(entry.key, value);
                continue;
            }
            // A missing or acceptable stored value is left as it is, and the default is handed to
            // AppSettings.
            settings->setDefaultValue(entry.key, value);
        }
        qsettings->endGroup();
        first = i;
    }
    // sync writes the pending changes to the file and sets status(), which the next lines read.
    qsettings->sync();
    // a store without a file (kept in memory) has been reported already
    if (qsettings->status() != QSettings::NoError && !qsettings->fileName().isEmpty())
        qCWarning(lcCore).noquote() << "Could not write the settings file" << qsettings->fileName();
}
