/*
 * Keeps the view's rotation and mirror flag as the engine reports them and, for each cursor
 * request, maps the frame's upright handle index to the one facing the same way on screen before
 * emitting it to the GUI. setEngineInterface and setGuiInterface cut the old connections before
 * making new ones, so no client gets a signal twice. sector and screenHandle are pure static
 * helpers that setAnnotItemCursorHelper chains.
 */
#include "engine/cursorsethelper.h"

#include "core/engineinterface.h"
#include "core/guiinterface.h"

#include <cmath>
#include <limits>

CursorSetHelper::CursorSetHelper(QObject* parent)
    : QObject(parent)
{
}

void CursorSetHelper::setEngineInterface(EngineInterface* engine)
{
    if (_engine == engine)
        return;
    if (_engine)
        disconnectEngineInterface();
    _engine = engine;
    if (_engine)
        connectEngineInterface();
}

void CursorSetHelper::connectEngineInterface()
{
    connect(_engine, &EngineInterface::setSceneRotation, this, &CursorSetHelper::setSceneRotation);
    connect(_engine, &EngineInterface::setMirrorScene, this, &CursorSetHelper::setMirrorScene);
}

void CursorSetHelper::disconnectEngineInterface()
{
    disconnect(_engine, &EngineInterface::setSceneRotation, this, &CursorSetHelper::setSceneRotation);
    disconnect(_engine, &EngineInterface::setMirrorScene, this, &CursorSetHelper::setMirrorScene);
}

void CursorSetHelper::setGuiInterface(GuiInterface* gui)
{
    if (_gui == gui)
        return;
    if (_gui)
        disconnectGuiInterface();
    _gui = gui;
    if (_gui)
        connectGuiInterface();
}

void CursorSetHelper::connectGuiInterface()
{
    connect(this, &CursorSetHelper::setAnnotItemCursor, _gui, &GuiInterface::setAnnotItemCursor);
}

void CursorSetHelper::disconnectGuiInterface()
{
    disconnect(this, &CursorSetHelper::setAnnotItemCursor, _gui, &GuiInterface::setAnnotItemCursor);
}

void CursorSetHelper::setSceneRotation(const OrthogonalRotation& rotation)
{
    _rotation = rotation;
}

void CursorSetHelper::setMirrorScene(bool mirror)
{
    _mirror = mirror;
}

void CursorSetHelper::forbitChangeCursor(bool forbid)
{
    _forbidden = forbid;
}

int CursorSetHelper::sector(double itemRotation, const OrthogonalRotation& sceneRotation)
{
    // The view's quarter turns are folded into 0 to 3, so -1 becomes 3; a zero or non-finite item
    // angle returns that count as it is. Otherwise the item angle plus 90 degrees per turn is
    // wrapped into [0, 360) and binned with 45-degree borders: 100 degrees in a view turned once
    // gives 190, sector 2; -30 unturned gives 330, sector 0.
    const int steps = ((sceneRotation.value() % 4) + 4) % 4;
    if (!std::isfinite(itemRotation) || std::abs(itemRotation) <= std::numeric_limits<double>::epsilon())
        return steps;
    double angle = std::fmod(itemRotation + 90.0 * steps, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 315.0 || angle <= 45.0)
        return 0;
    if (angle <= 135.0)
        return 1;
    if (angle <= 225.0)
        return 2;
    return 3;
}

int CursorSetHelper::screenHandle(int index, int sector, bool mirrored)
{
    // Turns back by the sector and adds a half turn when mirrored: index 0 in sector 1 gives -1,
    // wrapped to 3; mirrored it gives 1.
    if (index < 0 || index > 3)
        return index;
    const int turned = index - sector + (mirrored ? 2 : 0);
    return ((turned % 4) + 4) % 4;
}

void CursorSetHelper::setAnnotItemCursorHelper(const CursorTypes& type, const TransformParameter& param, int id,
                                               double itemRotation)
{
    // While forbidden, requests are dropped, not queued; only the copy's index changes, so the
    // caller's parameter is left as it was.
    if (_forbidden)
        return;
    TransformParameter onScreen = param;
    onScreen.index = screenHandle(param.index, sector(itemRotation, _rotation), _mirror);
    emit setAnnotItemCursor(type, onScreen, id);
}
