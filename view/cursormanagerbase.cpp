/*
 * Loads the tool cursors from resources, watches one object (at first the parent) with an event
 * filter, and forwards its button presses and releases to virtual hooks. It also links the
 * manager's slots to the GUI client's cursor signals. setServer and setGuiClient disconnect the
 * old end before connecting the new one, and the destructor disconnects both. Derived classes turn
 * cursor kinds into cursors; the base slots and hooks do nothing.
 */
#include "view/cursormanagerbase.h"

#include "core/engineinterface.h"
#include "core/guiclient.h"
#include "view/cursorimage.h"
#include "view/viewout.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Each picture in this folder is expected to have a "<name>.hotspot" file beside it.
const QString CursorFolder = QStringLiteral(":/Resources/cursors/");

}  // namespace

CursorManagerBase::CursorManagerBase(QObject* parent)
    : ApplicaionManagerBase(parent)
    , _watched(parent)
{
    // This runs before any derived constructor, so the tool cursors are ready when CursorManager
    // builds its table.
    loadCursors();
    if (parent)
        parent->installEventFilter(this);
}

CursorManagerBase::~CursorManagerBase()
{
    // Inside the destructor these calls reach CursorManagerBase's own versions, not a derived
    // class's.
    if (_server)
        disconnectServer();
    if (_guiClient)
        disconnectGuiClient();
}

void CursorManagerBase::loadCursors()
{
    _eraserCursor = loadCursor(CursorFolder + QStringLiteral("eraser.png"));
    _imageCursor = loadCursor(CursorFolder + QStringLiteral("cross.png"));
    _penCursor = loadCursor(CursorFolder + QStringLiteral("pen.png"));
    _selectCursor = loadCursor(CursorFolder + QStringLiteral("select.png"));
    // The snapshot areas and the text tool share the image tool's cross.
    _snapFreeCursor = _imageCursor;
    _snapRectCursor = _imageCursor;
    _textCursor = _imageCursor;
}

void CursorManagerBase::setServer(EngineInterface* server)
{
    // Passing the current object again returns early, so it never gets duplicate connections.
    if (_server == server)
        return;
    if (_server)
        disconnectServer();
    _server = server;
    if (_server)
        connectServer();
}

void CursorManagerBase::setGuiClient(GuiClient* client)
{
    if (_guiClient == client)
        return;
    if (_guiClient)
        disconnectGuiClient();
    _guiClient = client;
    if (_guiClient)
        connectGuiClient();
}

void CursorManagerBase::connectGuiClient()
{
    if (!_guiClient)
        return;
    // Direct connections run the slot at once in the emitting thread, before the emit returns.
    connect(_guiClient, &GuiInterface::setCustomCursor, this, &CursorManagerBase::setCustomCursor, Qt::DirectConnection);
    connect(_guiClient, &GuiInterface::setAnnotItemCursor, this, &CursorManagerBase::setAnnotItemCursor,
        Qt::DirectConnection);
    connect(_guiClient, &GuiInterface::saveCursor, this, &CursorManagerBase::saveCursor, Qt::DirectConnection);
    connect(_guiClient, &GuiInterface::refreshSaveCursor, this, &CursorManagerBase::refreshSaveCursor,
        Qt::DirectConnection);
}

void CursorManagerBase::disconnectGuiClient()
{
    if (!_guiClient)
        return;
    disconnect(_guiClient, &GuiInterface::setCustomCursor, this, &CursorManagerBase::setCustomCursor);
    disconnect(_guiClient, &GuiInterface::setAnnotItemCursor, this, &CursorManagerBase::setAnnotItemCursor);
    disconnect(_guiClient, &GuiInterface::saveCursor, this, &CursorManagerBase::saveCursor);
    disconnect(_guiClient, &GuiInterface::refreshSaveCursor, this, &CursorManagerBase::refreshSaveCursor);
}

void CursorManagerBase::setView(ViewOut* view)
{
    // Qt does not add a filter twice to one object, so installing on the same view again is
    // harmless.
    if (_watched && _watched != view)
        _watched->removeEventFilter(this);
    _watched = view;
    if (view)
        view->installEventFilter(this);
}

ViewOut* CursorManagerBase::view() const
{
    // Null when the watched object is gone or is not a ViewOut.
    return qobject_cast<ViewOut*>(_watched.data());
}

void CursorManagerBase::setCursor(const QCursor& cursor, int id)
{
    Q_UNUSED(id)
    auto* widget = qobject_cast<QWidget*>(_watched.data());
    // A watched object that is not a widget gets no cursor.
    if (!widget)
        return;
    // Setting an equal cursor again still makes the window system swap it; hovering a
    // handle would do that on every mouse move.
    if (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor() == cursor)
        return;
    widget->setCursor(cursor);
}

QCursor CursorManagerBase::loadCursor(const QString& image)
{
    return loadCursor(image, image + QStringLiteral(".hotspot"));
}

QCursor CursorManagerBase::loadCursor(const QString& image, const QString& hotSpotFile)
{
    // Without an application object the ratio is 1.0, so no @2x picture is chosen.
    return CursorImage::load(image, hotSpotFile, qApp ? qApp->devicePixelRatio() : 1.0);
}

bool CursorManagerBase::eventFilter(QObject* watched, QEvent* event)
{
    // Only the currently watched object's events are handled; events from other objects pass
    // straight through.
    if (watched == _watched && watched) {
        if (event->type() == QEvent::MouseButtonPress)
            on_scene_mousePress(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonRelease)
            on_scene_mouseRelease(static_cast<QMouseEvent*>(event));
    }
    // The base filter's result is returned, so this filter itself never consumes an event.
    return ApplicaionManagerBase::eventFilter(watched, event);
}

void CursorManagerBase::on_scene_mousePress(const QMouseEvent* event)
{
    // The base hooks do nothing; CursorManager overrides them.
    Q_UNUSED(event)
}

void CursorManagerBase::on_scene_mouseRelease(const QMouseEvent* event)
{
    Q_UNUSED(event)
}

void CursorManagerBase::setCustomCursor(const CursorTypes& type, int id)
{
    Q_UNUSED(type)
    Q_UNUSED(id)
}

void CursorManagerBase::setAnnotItemCursor(const CursorTypes& type, const TransformParameter& param, int id)
{
    Q_UNUSED(type)
    Q_UNUSED(param)
    Q_UNUSED(id)
}
