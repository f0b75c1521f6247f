// The live view's picture exchange: dragging the composed picture out, dropping files and
// text on the view.
#include "view/sceneviewport.h"

#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/objectposition.h"
#include "view/dragoutfolder.h"
#include "view/viewlog.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace {

const int kDragThumbnailBox = 120;

// Files the engine can insert: pictures, documents and videos, by suffix in any case.
const QStringList& droppableFilePatterns()
{
    static const QStringList patterns = QStringLiteral("*.wmv;*.avi;*.mov;*.mp4;*.mpeg;*.flv;*.jpg;*.bmp;*.png;*.tif;*.tiff;*.pdf")
                                            .split(QLatin1Char(';'));
    return patterns;
}

QList<QUrl> droppableFiles(const QMimeData* data)
{
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QDir::match(droppableFilePatterns(), QFileInfo(url.toLocalFile()).fileName()))
            files << url;
    }
    return files;
}

// Plain text the source offers itself; QMimeData::hasText() would count file URLs as text.
bool offersText(const QMimeData* data)
{
    return data && data->hasFormat(QStringLiteral("text/plain"));
}

// A drop is only ever a copy: the dropping program must not delete its file afterwards.
bool offersCopy(const QDropEvent* event)
{
    return event->possibleActions().testFlag(Qt::CopyAction);
}

QPixmap framedThumbnail(const QPixmap& source)
{
    const double w = source.width();
    const double h = source.height();
    QSize size;
    if (w / h > 1.0)
        size = QSize(kDragThumbnailBox, qRound(h * kDragThumbnailBox / w));
    else
        size = QSize(qRound(w * kDragThumbnailBox / h), kDragThumbnailBox);
    QPixmap framed(size + QSize(2, 2));
    framed.fill(QApplication::palette().color(QPalette::Midlight));
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(1, 1), size), source);
    return framed;
}

}  // namespace

void SceneViewport::beginToDrag()
{
    if (GuiServer* gui = m_services.bus.guiServer)
        connect(gui, &GuiInterface::takeSnapshot, this, &SceneViewport::gotSnapshotForDrag, Qt::UniqueConnection);
    m_dragRequestId = QUuid::createUuid();
    if (EngineInterface* engine = engineClient())
        emit engine->getSnapshot(m_dragRequestId);
}

void SceneViewport::gotSnapshotForDrag(const QList<QUuid>& tags, const QImage& img)
{
    if (m_dragRequestId.isNull() || !tags.contains(m_dragRequestId))
        return;
    m_dragRequestId = QUuid();
    if (GuiServer* gui = m_services.bus.guiServer)
        disconnect(gui, &GuiInterface::takeSnapshot, this, &SceneViewport::gotSnapshotForDrag);
    // A picture that cannot be written starts no drag; writePicture has said why.
    const QString file = m_dragOutFolder->writePicture(img);
    if (file.isEmpty())
        return;
    m_dragFile = file;
    // The drag runs a loop of its own: start it after the engine's signal has returned.
    QTimer::singleShot(0, this, &SceneViewport::beginDragLastSnapshot);
}

void SceneViewport::beginDragLastSnapshot()
{
    if (m_dragFile.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(m_dragFile)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture(m_dragFile);
    if (!picture.isNull())
        drag->setPixmap(framedThumbnail(picture));
    m_dragOutRunning = true;
    m_dragOutOverOwnView = false;
    const Qt::DropAction result = execDrag(drag);
    m_dragOutRunning = false;
    drag->deleteLater();
    // Released over its own view (a pan by habit with the middle button): nobody took the
    // picture, so it does not stay behind.
    if (result == Qt::IgnoreAction && m_dragOutOverOwnView && m_dragOutFolder->removePicture(m_dragFile))
        m_dragFile.clear();
    m_dragOutOverOwnView = false;
}

bool SceneViewport::isOwnDragOut(const QDropEvent* event)
{
    if (!m_dragOutRunning && event->source() != this)
        return false;
    m_dragOutOverOwnView = true;
    return true;
}

Qt::DropAction SceneViewport::execDrag(QDrag* drag)
{
    return drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void SceneViewport::cancelDragOut()
{
    if (m_dragOutRunning)
        cancelExecDrag();
}

void SceneViewport::cancelExecDrag()
{
    QDrag::cancel();
}

void SceneViewport::dragEnterEvent(QDragEnterEvent* event)
{
    // The view's own picture is not dropped back onto it.
    if (isOwnDragOut(event) || presenterToolOwnsMouse() || !offersCopy(event))
        return;
    if (droppableFiles(event->mimeData()).isEmpty() && !offersText(event->mimeData()))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SceneViewport::dragMoveEvent(QDragMoveEvent* event)
{
    // The proposal changes with the modifier keys during the drag; keep it a copy.
    if (isOwnDragOut(event) || !offersCopy(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SceneViewport::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragOutOverOwnView = false;
    ViewOut::dragLeaveEvent(event);
}

void SceneViewport::dropEvent(QDropEvent* event)
{
    // The window system hands the drop to the view even where the view refused the drag.
    if (isOwnDragOut(event) || presenterToolOwnsMouse() || !offersCopy(event))
        return;
    const QMimeData* dropped = event->mimeData();
    // The engine sees the matching files and the text, nothing else the source put in.
    QMimeData passed;
    const QList<QUrl> files = droppableFiles(dropped);
    if (!files.isEmpty())
        passed.setUrls(files);
    if (offersText(dropped))
        passed.setText(dropped->text());
    if (files.isEmpty() && !offersText(dropped))
        return;
    if (EngineInterface* engine = engineClient()) {
        const QPointF at = event->posF();
        emit engine->addObject(passed, ObjectPosition::DropPoint, QRectF(at.x(), at.y(), -1, -1));
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
