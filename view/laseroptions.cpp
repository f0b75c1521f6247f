/*
 * Keeps the laser record, the "laser" settings group and the engine in step: load fills the record
 * from the settings, and each setter edits the record, stores the one key and sends the whole
 * record.
 */
#include "view/laseroptions.h"

#include "core/engineclient.h"
#include "core/settingskeys.h"

#include <QSettings>

#include <algorithm>

LaserOptions::LaserOptions(LaserProperties* record, QSettings* settings, EngineClient* engine)
    : m_record(record)
    , m_settings(settings)
    , m_engine(engine)
{
}

void LaserOptions::load()
{
    if (!m_record || !m_settings)
        return;
    m_settings->beginGroup(SGroup::Laser);
    // A missing or non-numeric size reads as 0 and stays 0; a stored 55 becomes 40.
    m_record->size = std::clamp(m_settings->value(SKey::Size).toInt(), 0, SizeMaximum);
    const QVariant color = m_settings->value(SKey::Color);
    m_record->color = color.canConvert<QColor>() ? color.value<QColor>() : QColor();
    m_settings->endGroup();
}

void LaserOptions::setColor(const QColor& color)
{
    if (!m_record)
        return;
    m_record->color = color;
    store(SKey::Color, QVariant::fromValue(color));
    send();
}

void LaserOptions::setSize(int size)
{
    if (!m_record)
        return;
    m_record->size = size;
    store(SKey::Size, size);
    send();
}

void LaserOptions::store(const QString& key, const QVariant& value)
{
    // Writes the full "laser/key" path, so it needs no open group.
    if (m_settings)
        m_settings->setValue(SGroup::Laser + QLatin1Char('/') + key, value);
}

void LaserOptions::send()
{
    if (m_engine)
        emit m_engine->setLaserProperties(*m_record);
}
