#pragma once

#include <QObject>
#include <QUuid>

class EngineClient;

// While a rectangle, free-shape or document draw is open, Escape discards it wherever the
// keyboard focus is in the program's windows (the main window, a floating toolbar, the side
// bar, a snap-set control window): the filter sits on the application and takes the key before
// any widget sees it. An open pop-up menu or flyout takes its Escape first. It follows the draws
// opened and closed on the engine client, whoever opens them, and is on the application only
// while one is open. Main thread only.
class SnapshotEscapeFilter : public QObject
{
    Q_OBJECT

public:
    explicit SnapshotEscapeFilter(EngineClient* engine, QObject* parent = nullptr);
    ~SnapshotEscapeFilter() override;

    // The draw Escape discards; null when none is open.
    QUuid openDraw() const { return m_tag; }
    bool isInstalled() const { return m_installed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void discardRequested(const QUuid& tag);

private:
    void drawBegun(const QUuid& tag);
    void drawEnded(const QUuid& tag);
    void setInstalled(bool installed);

    QUuid m_tag;
    bool m_installed = false;
};
