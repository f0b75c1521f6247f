#pragma once

#include "core/runtimeenum.h"

#include <QString>
#include <QVariant>

// A time unit of the snap-set timer: Seconds or Minutes. Stored in the settings by id
// ("seconds", "minutes").
class IntervalUnit {
public:
    explicit IntervalUnit(const QString& id = QString(), const QString& name = QString(), qint64 nanoseconds = 0);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    // Length of one unit; 0 for the undefined unit.
    qint64 nanoseconds() const { return m_nanoseconds; }

    bool isUndefined() const { return RuntimeEnum<IntervalUnit>::isUndefined(*this); }
    bool operator==(const IntervalUnit& other) const { return this == &other || m_id == other.m_id; }
    bool operator!=(const IntervalUnit& other) const { return !(*this == other); }

    static const IntervalUnit& Seconds;
    static const IntervalUnit& Minutes;

    // `count` units in milliseconds, for timers: an unknown or empty unit counts as seconds
    // and the result is at least one second.
    static qint64 milliseconds(qint64 count, const IntervalUnit& unit);

private:
    QString m_id;
    QString m_name;
    qint64 m_nanoseconds = 0;
};

// Stores a copy under the unit's id, replacing an earlier one, and returns the stored copy.
const IntervalUnit& registerIntervalUnit(const IntervalUnit& unit);
// The registered unit with that id, else the undefined one.
const IntervalUnit& intervalUnitFromId(const QString& id);
IntervalUnit intervalUnitFromVariant(const QVariant& value);
