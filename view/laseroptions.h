#pragma once

#include "core/laserproperties.h"

class EngineClient;
class QSettings;
class QString;
class QVariant;

// The laser pointer's options as both editors (the presenter option tab and the laser flyout
// beside the Laser button) keep them: stored in group "laser", held in PresenterControl's
// record, and sent to the engine as a whole record at every change.
class LaserOptions
{
public:
    static constexpr int SizeMinimum = 1;
    static constexpr int SizeMaximum = 40;

    // record outlives this object and may be null (then nothing happens); settings and
    // engine may be null.
    LaserOptions(LaserProperties* record, QSettings* settings, EngineClient* engine);

    // Reads the stored size and colour into the record and sends nothing. A hand-edited size
    // is kept within [0, SizeMaximum]; 0 stands for no stored size. An unreadable colour gives
    // an invalid colour.
    void load();
    void setColor(const QColor& color);
    void setSize(int size);

    const LaserProperties* record() const { return m_record; }

private:
    void store(const QString& key, const QVariant& value);
    void send();

    LaserProperties* m_record;
    QSettings* m_settings;
    EngineClient* m_engine;
};
