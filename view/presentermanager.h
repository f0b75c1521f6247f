#pragma once

#include "view/presentertooltype.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>

class PresenterInterface;
class QPainter;

// Owner of the presenter tools; fans every call out to the tools in the order they were pushed.
// Only the calls that the scene makes so far are here; the rest comes with the live view.
class PresenterManager : public QObject
{
    Q_OBJECT
public:
    explicit PresenterManager(QObject* parent = nullptr);
    ~PresenterManager() override;

    void pushTool(PresenterInterface* tool);
    bool interceptMouseMove() const;
    void mousePress(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseChange(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseDoubleClick(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void drawOnFrame(QPainter& painter);
    void renderSnapshot(QPainter& painter);
    PresenterInterface* getToolByType(const PresenterToolType& type) const;
    void updateTools();

signals:
    void redraw();
    void redrawForced();
    void redrawView();
    void redrawPartial(QRect rect);

private:
    // Calls `call` on every tool in list order, skipping empty entries.
    template <typename Call>
    void forEachTool(Call call) const
    {
        for (const auto& tool : m_tools) {
            if (tool)
                call(*tool);
        }
    }

    QList<QSharedPointer<PresenterInterface>> m_tools;
};
