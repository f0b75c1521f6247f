#include "snapshots/snapshotescapefilter.h"

#include "core/engineclient.h"
#include "snapshots/snapshotslog.h"

#include <QApplication>
#include <QKeyEvent>

SnapshotEscapeFilter::SnapshotEscapeFilter(EngineClient* engine, QObject* parent)
    : QObject(parent)
{
    if (!engine)
        return;
    connect(engine, &EngineInterface::beginSnapShotDraw, this, [this](const QUuid& tag) { drawBegun(tag); });
    connect(engine, &EngineInterface::endSnapShotDraw, this, &SnapshotEscapeFilter::drawEnded);
}

SnapshotEscapeFilter::~SnapshotEscapeFilter()
{
    setInstalled(false);
}

void SnapshotEscapeFilter::drawBegun(const QUuid& tag)
{
    m_tag = tag;
    setInstalled(!tag.isNull());
}

void SnapshotEscapeFilter::drawEnded(const QUuid& tag)
{
    // A null tag closes whatever draw is open; the end of a draw already replaced changes nothing.
    if (!tag.isNull() && tag != m_tag)
        return;
    m_tag = QUuid();
    setInstalled(false);
}

void SnapshotEscapeFilter::setInstalled(bool installed)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (installed == m_installed || !app)
        return;
    if (installed)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    m_installed = installed;
}

bool SnapshotEscapeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape
        || m_tag.isNull() || QApplication::activePopupWidget())
        return QObject::eventFilter(watched, event);
    qCDebug(lcSnapshots) << "Escape discards the area snapshot" << m_tag;
    // The discard may end the draw and take this filter off the application at once.
    emit discardRequested(QUuid(m_tag));
    event->accept();
    return true;
}
