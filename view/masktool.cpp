/*
 * Holds the edge mask's on state, edges, colour and extent. The constructor reads them from the
 * "mask" group. Each setter drops an unchanged value, stores the new one, emits its change signal
 * and then tells the engine.
 */
#include "view/masktool.h"

#include "core/engineinterface.h"
#include "core/settingskeys.h"

#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

MaskTool::MaskTool(QSettings* settings, EngineInterface* engineClient, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _engineClient(engineClient)
{
    if (!_settings)
        return;
    _settings->beginGroup(SGroup::Mask);
    const QVariant enabled = _settings->value(SKey::Enabled);
    // A missing value reads as off.
    _enabled = enabled.canConvert<bool>() && enabled.toBool();
    bool ok = false;
    const int edges = _settings->value(SKey::Edges).toInt(&ok);
    // Keeps only the four edge bits: a stored 17 becomes 1, the top edge; a non-number gives no
    // edge.
    _edges = Qt::Edges(ok ? edges & (Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge) : 0);
    const QVariant color = _settings->value(SKey::Color);
    _color = color.canConvert<QColor>() ? color.value<QColor>() : QColor();
    const double size = _settings->value(SKey::Size).toDouble(&ok);
    // A missing, non-numeric or non-finite size gives 0; 1.5 is clamped to 1.
    _size = ok && std::isfinite(size) ? std::clamp(size, 0.0, 1.0) : 0.0;
    _settings->endGroup();
}

void MaskTool::store(const QString& key, const QVariant& value)
{
    if (!_settings)
        return;
    _settings->beginGroup(SGroup::Mask);
    _settings->setValue(key, value);
    _settings->endGroup();
}

void MaskTool::setEnabled(bool on)
{
    if (on == _enabled)
        return;
    _enabled = on;
    store(SKey::Enabled, on);
    emit enabledChanged();
    if (!_engineClient)
        return;
    // Enabling resends the edges, colour and size, so the engine draws the values read at
    // construction even if no setter ran.
    emit _engineClient->enableMask(on);
    if (on) {
        emit _engineClient->maskEdges(_edges);
        emit _engineClient->maskColor(_color);
        emit _engineClient->maskSize(_size, MinSizePx);
    }
}

void MaskTool::setEdges(Qt::Edges edges)
{
    if (edges == _edges)
        return;
    _edges = edges;
    store(SKey::Edges, int(edges));
    emit edgesChanged();
    if (_engineClient)
        emit _engineClient->maskEdges(edges);
}

void MaskTool::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    store(SKey::Color, QVariant::fromValue(color));
    emit colorChanged();
    if (_engineClient)
        emit _engineClient->maskColor(color);
}

void MaskTool::setSize(double size)
{
    if (!std::isfinite(size))
        return;
    // Clamping comes before the equality test, so setting 1.2 while the size is already 1 changes
    // nothing.
    size = std::clamp(size, 0.0, 1.0);
    if (std::abs(size - _size) < std::numeric_limits<double>::epsilon())
        return;
    _size = size;
    store(SKey::Size, size);
    emit sizeChanged();
    if (_engineClient)
        emit _engineClient->maskSize(size, MinSizePx);
}
