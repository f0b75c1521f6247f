/*
 * Takes snapshot requests and mask settings from an engine interface and offers a signal that
 * carries images to a GUI interface. Each engine signal is wired to the slot of the same name,
 * which either records the value or does nothing. A snapshot request only appends its tag to a
 * pending list and starts the debounce, whose timeout reaches onTakeSnapshotDebounce.
 * setEngineInterface and setGuiInterface may be called in any order and again later; each drops
 * the connections it made before.
 */
#include "view/snapshotrender.h"

#include "core/engineinterface.h"
#include "core/guiinterface.h"

SnapshotRender::SnapshotRender(QObject* parent)
    : QObject(parent)
{
    // Wired once here, so every later request ends up in onTakeSnapshotDebounce through this one
    // timer.
    connect(&m_requestDebounce, &Debounce::timeout, this, &SnapshotRender::onTakeSnapshotDebounce);
}

SnapshotRender::~SnapshotRender() = default;

void SnapshotRender::setEngineInterface(EngineInterface* engine)
{
    // Setting the same engine again returns early, which stops each engine signal from being
    // connected a second time.
    if (engine == m_engine)
        return;
    // Drops every connection from the old engine to this object, so a replaced engine no longer
    // changes the settings kept here.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    // A null engine leaves this object with no engine connections at all.
    if (!m_engine)
        return;
    connect(m_engine, &EngineInterface::enableMask, this, &SnapshotRender::enableMask);
    connect(m_engine, &EngineInterface::maskEdges, this, &SnapshotRender::maskEdges);
    connect(m_engine, &EngineInterface::maskColor, this, &SnapshotRender::maskColor);
    connect(m_engine, &EngineInterface::maskSize, this, &SnapshotRender::maskSize);
    connect(m_engine, &EngineInterface::enableTimeStamp, this, &SnapshotRender::enableTimeStamp);
    connect(m_engine, &EngineInterface::enableSpotLight, this, &SnapshotRender::enableSpotLight);
    connect(m_engine, &EngineInterface::enableMagnify, this, &SnapshotRender::enableMagnify);
    connect(m_engine, &EngineInterface::getSnapshot, this, &SnapshotRender::getSnapshot);
    connect(m_engine, &EngineInterface::getSnapshotRect, this, &SnapshotRender::getSnapshotRect);
    connect(m_engine, &EngineInterface::getSnapshotFree, this, &SnapshotRender::getSnapshotFree);
}

void SnapshotRender::setGuiInterface(GuiInterface* gui)
{
    if (gui == m_gui)
        return;
    // Only the connections from this object to the old GUI are removed; the GUI's own connections
    // are left alone.
    if (m_gui)
        disconnect(this, nullptr, m_gui, nullptr);
    m_gui = gui;
    if (m_gui)
        connect(this, &SnapshotRender::snapshotToGui, m_gui, &GuiInterface::takeSnapshot);
}

void SnapshotRender::getSnapshot(const QUuid& tag)
{
    // Tags are not checked for duplicates, so a tag requested twice is listed twice.
    m_pending.append(tag);
    // Requests arriving while the debounce already runs only add to the list, to be answered
    // together at its timeout.
    m_requestDebounce.startIfIdle();
}

void SnapshotRender::getSnapshotRect(const QUuid&, const QRectF&) {}
void SnapshotRender::getSnapshotFree(const QUuid&, const QPolygonF&) {}
void SnapshotRender::enableMask(bool value) { m_maskEnabled = value; }
void SnapshotRender::maskEdges(Qt::Edges value) { m_maskEdges = value; }
void SnapshotRender::maskColor(QColor value) { m_maskColor = value; }
// The second argument, the minimum size in pixels, is not kept.
void SnapshotRender::maskSize(double value, double) { m_maskSize = value; }
void SnapshotRender::enableTimeStamp(const TimeStampProperties::ShowMode&) {}
void SnapshotRender::enableSpotLight(bool) {}
void SnapshotRender::enableMagnify(bool) {}

// Rendering apart from the view was never built: the requests stay pending.
void SnapshotRender::onTakeSnapshotDebounce() {}
