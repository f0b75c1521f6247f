/*
 * Defines the two interval units by registering copies with the runtime enum registry, looks units
 * up by their settings id, and turns a count of units into a timer length in milliseconds.
 */
#include "snapshots/intervalunit.h"

#include <QtGlobal>

IntervalUnit::IntervalUnit(const QString& id, const QString& name, qint64 nanoseconds)
    : m_id(id)
    , m_name(name)
    , m_nanoseconds(nanoseconds)
{
}

const IntervalUnit& registerIntervalUnit(const IntervalUnit& unit)
{
    return RuntimeEnum<IntervalUnit>::registerValue(unit);
}

const IntervalUnit& IntervalUnit::Seconds =
    registerIntervalUnit(IntervalUnit(QStringLiteral("seconds"), QStringLiteral("Seconds"), 1000000000LL));
const IntervalUnit& IntervalUnit::Minutes =
    registerIntervalUnit(IntervalUnit(QStringLiteral("minutes"), QStringLiteral("Minutes"), 60000000000LL));

const IntervalUnit& intervalUnitFromId(const QString& id)
{
    return RuntimeEnum<IntervalUnit>::fromId(id);
}

IntervalUnit intervalUnitFromVariant(const QVariant& value)
{
    return intervalUnitFromId(value.toString());
}

qint64 IntervalUnit::milliseconds(qint64 count, const IntervalUnit& unit)
{
    // A unit shorter than a millisecond, the undefined unit with 0 included, is measured as one
    // second, so the length is never 0. Example: Minutes gives 60000000000 / 1000000 = 60000.
    const qint64 unitMs = unit.nanoseconds() >= 1000000 ? unit.nanoseconds() / 1000000 : Seconds.nanoseconds() / 1000000;
    // Spin boxes stop at 999 units; the bound only keeps a corrupt setting from overflowing.
    const qint64 units = qBound<qint64>(1, count, 1000000);
    // Example: 5 Minutes gives 5 × 60000 = 300000; a count of 0 becomes 1, so with Seconds it
    // gives 1000.
    return qMax<qint64>(1000, units * unitMs);
}
