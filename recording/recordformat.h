#pragma once

#include "core/runtimeenum.h"

#include <QList>
#include <QString>

// A video container, known by its MIME type id. Nothing stores it: a recording's container
// follows its video codec or the suffix typed in the save dialog.
class RecordFormat {
public:
    explicit RecordFormat(const QString& id = QString(), const QString& name = QString(),
        const QString& suffix = QString(), const QString& upperSuffix = QString());

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    // Lower case, without the dot.
    const QString& suffix() const { return m_suffix; }
    const QString& upperSuffix() const { return m_upperSuffix; }

    bool isUndefined() const { return RuntimeEnum<RecordFormat>::isUndefined(*this); }

    bool operator==(const RecordFormat& other) const { return this == &other || m_id == other.m_id; }
    bool operator!=(const RecordFormat& other) const { return !(*this == other); }

    static const RecordFormat& Wmw;  // Windows Media (wmv)
    static const RecordFormat& Avi;
    static const RecordFormat& Mov;
    static const RecordFormat& Mp4;
    static const RecordFormat& Flv;
    static const RecordFormat& Mpeg;

    // The registered format with that suffix (a leading "." dropped, any case), else
    // `fallback`. Only wmv, avi, mov, mp4, flv and mpeg are known.
    static const RecordFormat& fromSuffix(const QString& suffix, const RecordFormat& fallback);
    // "Avi (*.avi);;Mp4 (*.mp4)" for the list, in its order; empty for an empty list.
    static QString createFileDialogFilterFor(const QList<RecordFormat>& formats);

private:
    QString m_id;
    QString m_name;
    QString m_suffix;
    QString m_upperSuffix;
};

// Avi, Mov, Wmw, Flv, Mp4, Mpeg, in that order.
QList<RecordFormat> allRecordFormats();
