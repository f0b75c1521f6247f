#pragma once

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// Owns the QSettings of the user's settings file "config2.ini". Callers read and write that
// QSettings directly (settings()), with the names of settingskeys.h. Main thread only.
class AppSettings : public QObject {
    Q_OBJECT

public:
    static const QString ConfigFileName;  // "config2.ini"
    static const QString DefaultsFileName;  // "defaults.ini", the administrator's file
    // A settings file is a few kilobytes; anything above this is not one of ours.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    // Lists, maps and hashes in a serialized value nest no deeper than this; the program's own
    // values nest two levels at most, and Qt's reader recurses once per level.
    static constexpr int MaxValueNesting = 64;

    // One serialized value ("@Variant(...)", "@ByteArray(...)", "@Point(...)" and the like, as
    // QSettings hands it to its decoder) is no larger than MaxSerializedValueSize, and those of
    // one file come to no more than MaxSerializedSize together. The program's largest own value
    // is the window state with every toolbar docked, under 300 bytes; its values of one camera
    // (sizes, points) some 100 bytes, so even a home that has met a hundred cameras stays far
    // below the total. QSettings decodes every value of a file as it reads it, and a picture
    // decodes to up to a thousand times its compressed size: no file costs more than some 64 MB.
    static constexpr qint64 MaxSerializedValueSize = 4 * 1024;
    static constexpr qint64 MaxSerializedSize = 64 * 1024;

    // Earlier copies moved aside are kept under new names, up to this many.
    static constexpr int MaxAsideCopies = 1000;

    // Opens path; parent becomes the parent of the QSettings object, not of this one. A file
    // that cannot be used (see fileProblem) is moved aside to the first free name of
    // path + ".bad", ".bad.1", ".bad.2", ... with a warning, and a new one is started; when it
    // cannot be moved, the settings of the run are kept in memory only.
    AppSettings(const QString& path, QSettings::Format format, QObject* parent);
    ~AppSettings() override;

    QSettings* settings() const { return _qsettings; }
    // Where the settings file that could not be used at this start is kept: where it was moved
    // aside, or the older location's file, which stays there uncopied; empty when none was refused.
    const QString& movedAsideTo() const { return _movedAsideTo; }

    // Writes value under key (relative to the current group) only where the key is absent; an
    // existing value, even an empty one, is never changed.
    void setDefaultValue(const QString& key, const QVariant& value);

    // Applies the administrator's defaults: for each key of each top-level group that differs
    // from the user's value, the administrator's value and its revision replace the user's only
    // when its revision ("<key>.revision", absent = 0) is higher than the user's.
    void applyDefaults(QSettings& defaults);

    // The start-up sequence: copy the file once from the older location, open it, write the
    // built-in defaults, then apply the administrator file (missing = empty). Never fails: a
    // broken file is replaced by the defaults with a warning.
    static std::unique_ptr<AppSettings> initialize(const QString& configFolder, const QString& legacyFolder,
        const QString& defaultsFile, QObject* qsettingsParent);
    static std::unique_ptr<AppSettings> initialize(QObject* qsettingsParent);

    // Copies config2.ini from legacyFolder into configFolder when configFolder has none; the old
    // file stays where it is. An old file that cannot be used (see fileProblem) is not copied,
    // with a warning, and its path is returned; otherwise an empty string. configFolder is
    // created when missing.
    static QString correctSettingsFileLocation(const QString& configFolder, const QString& legacyFolder);

    static QString configFolder();  // this program's own folder under the user's config folder
    static QString legacyFolder();  // where older versions kept config2.ini
    static QString defaultsFilePath();  // defaults.ini beside the executable

    // Why path cannot be used as a settings file (a folder, no regular file, larger than
    // MaxFileSize, unreadable, a serialized value larger than MaxSerializedValueSize, serialized
    // values larger than MaxSerializedSize together, or one
    // nested deeper than MaxValueNesting, or a format error for QSettings), as the end of a
    // sentence, or
    // an empty string when it can or does not exist. Never blocks on a FIFO or a device.
    static QString fileProblem(const QString& path);

    // The value of key (relative to the current group) when it is a whole number from min to
    // max, else fallback. For readers of keys that have no built-in default.
    static int intValue(const QSettings& settings, const QString& key, int min, int max, int fallback);
    // The same for a finite number from min to max.
    static double realValue(const QSettings& settings, const QString& key, double min, double max, double fallback);

private:
    QPointer<QSettings> _qsettings;
    QString _movedAsideTo;
};
