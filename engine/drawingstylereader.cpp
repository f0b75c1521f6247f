/*
 * Reads drawing styles for tools from the application settings, each from a named settings group.
 * color() takes the stored color and sets its alpha from the stored opacity; pen() adds a
 * round-capped, round-joined width and reuses color(), and solidBrush() and eraserPen() build on
 * these two. Text reads font, color and opacity on its own. Without a settings store each reader
 * returns a default-built value.
 */
#include "engine/drawingstylereader.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "engine/drawenginescene.h"

#include <QSettings>

DrawingStyleReader::DrawingStyleReader(AppSettings* settings)
    : m_settings(settings)
{
}

QSettings* DrawingStyleReader::store() const
{
    // Null when no AppSettings was given; every reader checks this before reading.
    return m_settings ? m_settings->settings() : nullptr;
}

QColor DrawingStyleReader::color(const QString& group) const
{
    QColor color;
    QSettings* store = this->store();
    if (!store)
        return color;
    store->beginGroup(group);
    color = store->value(SKey::Color).value<QColor>();
    const int opacity = store->value(SKey::Opacity).toInt();
    store->endGroup();
    // A missing opacity reads as 0, so the color comes out fully transparent.
    color.setAlpha(int(opacity * OpacityFactor));
    return color;
}

QPen DrawingStyleReader::pen(const QString& group) const
{
    QPen pen;
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    if (QSettings* store = this->store()) {
        store->beginGroup(group);
        const int size = store->value(SKey::Size).toInt();
        store->endGroup();
        // A size of 0 or a missing one counts as 1, so the width is never below the multiplier;
        // size 2 gives 2 × 5 = 10.
        pen.setWidth(int((size == 0 ? 1 : size) * DrawEngineScene::PenWidthMultipayer));
    }
    pen.setColor(color(group));
    return pen;
}

QBrush DrawingStyleReader::solidBrush(const QString& group) const
{
    return QBrush(color(group), Qt::SolidPattern);
}

QPen DrawingStyleReader::eraserPen() const
{
    return pen(SGroup::Eraser);
}

QFont DrawingStyleReader::font() const
{
    QSettings* store = this->store();
    if (!store)
        return QFont();
    store->beginGroup(SGroup::Text);
    QFont font(store->value(SKey::FontFamily).toString(), store->value(SKey::Size).toInt(), -1, false);
    font.setItalic(store->value(SKey::Italic).toBool());
    // 75 and 50 are the Qt 5 weights for bold and normal.
    font.setWeight(store->value(SKey::Bold).toBool() ? 75 : 50);
    font.setUnderline(store->value(SKey::Underline).toBool());
    store->endGroup();
    return font;
}

QColor DrawingStyleReader::textColor() const
{
    QSettings* store = this->store();
    // Read by full key path, so no group is opened; unlike color(), no alpha is applied here.
    return store ? store->value(SGroup::Text + QLatin1Char('/') + SKey::Color).value<QColor>() : QColor();
}

qreal DrawingStyleReader::textOpacity() const
{
    QSettings* store = this->store();
    return store ? store->value(SGroup::Text + QLatin1Char('/') + SKey::Opacity).toDouble() : 0.0;
}
