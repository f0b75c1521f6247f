/*
 * Tracks which presenter tool owns the mouse and keeps the laser, spotlight and magnifier records.
 * Setting a tool emits presenterToolChanged and sends the GUI client a matching cursor; enabling a
 * tool sets the presenter tool first, then switches the engine tool. When the GUI server asks for
 * a tool's options, the matching get slot rereads that settings group into its record, clamps the
 * size and sends the whole record to the engine.
 */
#include "view/presentercontrol.h"

#include "core/appsettings.h"
#include "core/cursortypes.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"

#include <QSettings>

#include <algorithm>

namespace {

// The ranges of the option tabs. A settings file edited by hand must not make the engine
// allocate a lens or a dot of any other size.
constexpr int LaserSizeMin = 1, LaserSizeMax = 40;
constexpr int SpotLightSizeMin = 5, SpotLightSizeMax = 90;
// MagnifyTab's size slider uses the same range, 15 to 50.
constexpr int MagnifySizeMin = 15, MagnifySizeMax = 50;

}  // namespace

PresenterControl::PresenterControl(QSettings* settings, GuiInterface* guiServer, GuiInterface* guiClient,
    EngineInterface* engineClient, QObject* parent)
    : QObject(parent)
    , _settings(settings)
    , _guiServer(guiServer)
    , _guiClient(guiClient)
    , _engineClient(engineClient)
{
    initializeProperties();
}

void PresenterControl::initializeProperties()
{
    if (!_guiServer)
        return;
    // DirectConnection runs each get slot inside the server's emit, so the record is read and sent
    // before that emit returns.
    connect(_guiServer, &GuiInterface::getLaserProperties, this, &PresenterControl::getLaserProperties,
        Qt::DirectConnection);
    connect(_guiServer, &GuiInterface::getSpotLightProperties, this, &PresenterControl::getSpotLightProperties,
        Qt::DirectConnection);
    connect(_guiServer, &GuiInterface::getMagnifyProperties, this, &PresenterControl::getMagnifyProperties,
        Qt::DirectConnection);
}

void PresenterControl::setPresenterTool(PresenterTool tool)
{
    if (tool == _tool)
        return;
    _tool = tool;
    // Listeners hear of the new tool before the cursor is changed.
    emit presenterToolChanged(_tool);

    CursorTypes cursor;
    switch (_tool) {
    case PresenterTool::SpotLight:
    case PresenterTool::Magnify:
        cursor = CursorTypes::Arrow;
        break;
    case PresenterTool::None:
        cursor = CursorTypes::Restore;
        break;
    case PresenterTool::Laser:
        cursor = CursorTypes::Hidden;  // the laser dot stands for the pointer
        break;
    default:
        return;
    }
    if (_guiClient)
        emit _guiClient->setCustomCursor(cursor, 0);
}

void PresenterControl::enableLaser(bool on)
{
    setPresenterTool(on ? PresenterTool::Laser : PresenterTool::None);
    if (_engineClient)
        emit _engineClient->enableLaser(on);
}

void PresenterControl::enableSpotLight(bool on)
{
    setPresenterTool(on ? PresenterTool::SpotLight : PresenterTool::None);
    if (_engineClient)
        emit _engineClient->enableSpotLight(on);
}

void PresenterControl::enableMagnify(bool on)
{
    setPresenterTool(on ? PresenterTool::Magnify : PresenterTool::None);
    if (_engineClient)
        emit _engineClient->enableMagnify(on);
}

void PresenterControl::getLaserProperties(bool request, const QRectF& itemBoundingRect)
{
    Q_UNUSED(itemBoundingRect)
    if (request || !_settings)
        return;
    _settings->beginGroup(SGroup::Laser);
    // An unreadable or missing colour gives an invalid QColor.
    _laser.color = _settings->value(SKey::Color).value<QColor>();
    // A missing size reads as 0 and becomes 1; a stored 100 becomes 40.
    _laser.size = std::clamp(_settings->value(SKey::Size).toInt(), LaserSizeMin, LaserSizeMax);
    _settings->endGroup();
    if (_engineClient)
        emit _engineClient->setLaserProperties(_laser);
}

void PresenterControl::getSpotLightProperties(bool request, const QRectF& itemBoundingRect)
{
    Q_UNUSED(itemBoundingRect)
    if (request || !_settings)
        return;
    _settings->beginGroup(SGroup::Spotlight);
    _spotLight.color = _settings->value(SKey::Color).value<QColor>();
    _spotLight.size = std::clamp(_settings->value(SKey::Size).toInt(), SpotLightSizeMin, SpotLightSizeMax);
    // The opacity is stored as a percent: 50 gives 0.5, and a missing value gives 0.0.
    _spotLight.opacity = _settings->value(SKey::Opacity).toInt() / 100.0;
    // "squareShape" is true for the round shape.
    _spotLight.shape = _settings->value(SKey::SquareShape).toBool() ? 1 : 0;
    _settings->endGroup();
    if (_engineClient)
        emit _engineClient->setSpotLightProperties(_spotLight);
}

void PresenterControl::getMagnifyProperties(bool request, const QRectF& itemBoundingRect)
{
    Q_UNUSED(itemBoundingRect)
    if (request || !_settings)
        return;
    _settings->beginGroup(SGroup::Magnify);
    // The zoom is stored as a percent, matching MagnifyTab's 100 to 500 slider: 300 gives 3.0.
    _magnify.zoom = _settings->value(SKey::Zoom).toInt() / 100.0;
    _magnify.size = std::clamp(_settings->value(SKey::Size).toInt(), MagnifySizeMin, MagnifySizeMax);
    // This is the same flag as the spotlight's, with true giving shape 1.
    _magnify.shape = _settings->value(SKey::SquareShape).toBool() ? 1 : 0;
    _settings->endGroup();
    // This replaces the whole record the option tabs point to, so their next edit starts from
    // these values.
    if (_engineClient)
        emit _engineClient->setMagnifyProperties(_magnify);
}
