#pragma once

#include "engine/presentertooltype.h"

#include <QObject>
#include <QPointF>
#include <QRect>

class EngineInterface;
class QPainter;

// Base of the presenter tools (laser, spotlight, magnifier, time stamp). Only the calls that
// the scene and the manager make so far are here; the tools themselves come with the live view.
class PresenterInterface : public QObject
{
    Q_OBJECT
public:
    explicit PresenterInterface(PresenterToolType type, QObject* parent = nullptr);
    ~PresenterInterface() override;

    PresenterToolType type() const { return m_type; }
    virtual bool interceptMouseMove() const;
    virtual void connectServer(const EngineInterface* server) = 0;
    virtual void disconnectServer(const EngineInterface* server) = 0;
    virtual bool enabled() const;

public slots:
    virtual void setEnabled(bool on);
    virtual void drawOnFrame(QPainter& painter);
    virtual void drawOnView(QPainter& painter);
    virtual void drawOnRecordFrame(QPainter& painter);
    virtual void renderSnapshot(QPainter& painter);
    virtual void mousePress(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseRelease(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void mouseChange(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    virtual void update();

signals:
    void redraw();
    void redrawPartial(QRect rect);
    void redrawForced();
    void redrawView();
    void hideSelectRect();

protected:
    PresenterToolType m_type;
    bool m_enabled = false;
};
