/*
 * Keeps the scene rotation, mirroring and laser state sent by the engine interface, and relays
 * item cursor requests to the GUI interface's setAnnotItemCursor signal. The stored rotation and
 * mirroring are not consulted by the relay, and the item rotation is ignored.
 */
#include "view/cursorsethelper.h"

#include "app/engineinterface.h"
#include "app/guiinterface.h"
#include "engine/transformparameter.h"
#include "view/cursortypes.h"

CursorSetHelper::CursorSetHelper(QObject* parent)
    : QObject(parent)
{
}

void CursorSetHelper::setEngineInterface(EngineInterface* engine)
{
    if (_engine == engine)
        return;
    // Removes every connection from the old engine to this object.
    if (_engine)
        disconnect(_engine, nullptr, this, nullptr);
    _engine = engine;
    if (!_engine)
        return;
    connect(_engine, &EngineInterface::setSceneRotation, this, &CursorSetHelper::setSceneRotation);
    connect(_engine, &EngineInterface::setMirrorScene, this, &CursorSetHelper::setMirrorScene);
    // While the laser is enabled, cursor requests are dropped.
    connect(_engine, &EngineInterface::enableLaser, this, &CursorSetHelper::forbitChangeCursor);
}

void CursorSetHelper::setGuiInterface(GuiInterface* gui)
{
    _gui = gui;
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

void CursorSetHelper::setAnnotItemCursorHelper(const CursorTypes& type, const TransformParameter& param,
                                               int id, double itemRotation)
{
    Q_UNUSED(itemRotation)
    if (_forbidden || !_gui)
        return;
    // The GUI interface's signal is emitted from outside that object, with the parameters
    // unchanged.
    emit _gui->setAnnotItemCursor(type, param, id);
}
