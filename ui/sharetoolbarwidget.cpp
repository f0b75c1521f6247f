/*
 * Shows a small frameless tool window over the top edge of the live view while a snapshot waits
 * for the user's choice. Each button press becomes a signal on the bus that carries the pending
 * snapshot's id. setServices wires the gui server's request and reject signals to
 * showSnapShotDialog and hideSnapShotDialog, and wires the snapshot manager's activity change to a
 * forced hide. showSnapShotDialog stores the id, picks the buttons for the mode and places the
 * bar. The button slots, hideSnapShotDialog and the inactive-manager case all clear the id, hide
 * the bar and emit toolBarActiveChanged(false).
 */
#include "ui/sharetoolbarwidget.h"

#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "snapshots/snapshotmanager.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

ShareToolBarWidget::ShareToolBarWidget(QWidget* parent)
    : ToolBarWidgetBase(parent)
    , WidgetHelper(this)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ShareToolBarWidget"));
    resize(229, 34);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(4);
    layout->setContentsMargins(8, 4, 4, 4);

    m_grip = new QLabel(this);
    m_grip->setObjectName(QStringLiteral("label"));
    m_grip->setMaximumSize(12, 14);
    m_grip->setPixmap(QIcon(QStringLiteral(":/themeMetro/icons/handle.svg")).pixmap(QSize(12, 14)));
    m_grip->setScaledContents(true);
    m_grip->setAlignment(Qt::AlignCenter);
    m_grip->setCursor(Qt::SizeAllCursor);
    layout->addWidget(m_grip);

    // addButton appends through layout(), so it needs the layout made above, and the order of
    // these calls is the buttons' left-to-right order.
    m_saveAsSnapshotButton = addButton("saveAsSnapshotButton", tr("Save as snapshot"));
    m_openAsPdfButton = addButton("openAsPdfButton", tr("Open as PDF"));
    m_printButton = addButton("printButton", tr("Print"));
    m_copyToClipboardButton = addButton("copyToClipboardButton", tr("Copy to clipboard"));
    m_shareButton = addButton("shareButton", tr("Share"));
    // Share starts disabled, is hidden again after styling and is hidden on every show, so nothing
    // in this class puts it on screen.
    m_shareButton->setEnabled(false);
    m_acceptButton = addButton("acceptButton", tr("Accept"));
    m_discardButton = addButton("discardButton", tr("Discard"));
    // Runs after every button has its object name, so each on_<name>_clicked slot below finds its
    // button; a renamed button quietly loses its slot.
    QMetaObject::connectSlotsByName(this);

    applyThemeStyle();
    m_shareButton->hide();

    // A tool window that bypasses the window manager and never takes focus, so showing the bar
    // does not pull focus from the main window.
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMovable(true);
    setWindowOpacity(1.0);
    adjustSize();
    // The bar is built hidden; only showSnapShotDialog shows it.
    hide();
    layout->update();
}

ShareToolBarWidget::~ShareToolBarWidget()
{
    disconnectServices();
}

QToolButton* ShareToolBarWidget::addButton(const char* objectName, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(toolTip);
    // NoFocus, together with WindowDoesNotAcceptFocus, keeps a click from moving keyboard focus
    // onto the bar.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    return button;
}

void ShareToolBarWidget::setServices(const UiServices& services)
{
    // Old connections go first, so calling this twice does not deliver each signal twice, and a
    // replaced service no longer reaches the bar.
    disconnectServices();
    m_services = services;
    if (GuiServer* gui = m_services.bus.guiServer) {
        connect(gui, &GuiInterface::requestSnapShotDialog, this, &ShareToolBarWidget::showSnapShotDialog);
        connect(gui, &GuiInterface::rejectSnapShot, this, &ShareToolBarWidget::hideSnapShotDialog);
    }
    if (SnapshotManager* snapshots = m_services.snapshotManager)
        connect(snapshots, &SnapshotManager::isActiveChanged, this, &ShareToolBarWidget::on_snapshotManagerIsActiveChanged);
}

void ShareToolBarWidget::disconnectServices()
{
    // Removes every connection from the server to any slot of this object, not only the two made
    // in setServices.
    if (GuiServer* gui = m_services.bus.guiServer)
        disconnect(gui, nullptr, this, nullptr);
    if (SnapshotManager* snapshots = m_services.snapshotManager)
        disconnect(snapshots, nullptr, this, nullptr);
}

void ShareToolBarWidget::setLiveView(QWidget* view)
{
    m_liveView = view;
}

void ShareToolBarWidget::showSnapShotDialog(const QUuid& tag, const bool& snapSetMode)
{
    m_pendingTag = tag;
    // Snap set mode shows only Accept and Discard; otherwise the bar shows save, PDF, copy, print
    // and Discard.
    for (QToolButton* button : {m_saveAsSnapshotButton, m_openAsPdfButton, m_copyToClipboardButton, m_printButton})
        button->setVisible(!snapSetMode);
    m_acceptButton->setVisible(snapSetMode);
    m_discardButton->show();
    m_shareButton->hide();
    // The size is settled first because placeOverView centres by width(); with the old width the
    // bar would sit off centre.
    adjustSize();
    layout()->update();
    placeOverView();
    show();
    emit toolBarActiveChanged(true);
}

void ShareToolBarWidget::placeOverView()
{
    // A view that was never set or has been destroyed reads as null here, and the bar keeps its
    // last position.
    if (!m_liveView)
        return;
    // Mapped through the view itself, wherever the layouts have put it in the window.
    const int x = int(m_liveView->width() / 2.0 - width() / 2.0);
    // Example: a view 800 wide and a bar 229 wide give x = 400 - 114.5 = 285.5, cut to 285, at the
    // view's top edge.
    setGeometry(QRect(m_liveView->mapToGlobal(QPoint(x, 0)), size()));
}

void ShareToolBarWidget::hideSnapShotDialog(const QUuid& tag)
{
    // Example: with A pending, a reject for B returns at once, while a reject for A or a null
    // reject hides the bar.
    if (!tag.isNull() && tag != m_pendingTag)
        return;
    m_pendingTag = QUuid();
    hide();
    emit toolBarActiveChanged(false);
}

void ShareToolBarWidget::on_snapshotManagerIsActiveChanged()
{
    SnapshotManager* snapshots = m_services.snapshotManager;
    // Acts only when the manager has become inactive while the bar is on screen, so
    // toolBarActiveChanged(false) is not sent for a bar that is already hidden.
    if (snapshots && !snapshots->isActive() && !isHidden()) {
        m_pendingTag = QUuid();
        hide();
        emit toolBarActiveChanged(false);
    }
}

// The commands carry a copy of the id: a listener that hides the bar clears the member while
// the signal is still being delivered.
void ShareToolBarWidget::finish()
{
    // The id is cleared before hiding, so pendingTag() is already null when listeners get
    // toolBarActiveChanged(false).
    m_pendingTag = QUuid();
    hide();
    emit toolBarActiveChanged(false);
}

void ShareToolBarWidget::on_saveAsSnapshotButton_clicked()
{
    // Each command slot emits the engine client's own signal with a copy of the pending id, then
    // calls finish even when there is no engine client, so the bar never stays up.
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->saveAsSnapShot(QUuid(m_pendingTag));
    finish();
}

void ShareToolBarWidget::on_openAsPdfButton_clicked()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->openAsPdfSnapShot(QUuid(m_pendingTag));
    finish();
}

void ShareToolBarWidget::on_printButton_clicked()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->printSnapShot(QUuid(m_pendingTag));
    finish();
}

void ShareToolBarWidget::on_copyToClipboardButton_clicked()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->copySnapShotToClipboard(QUuid(m_pendingTag));
    finish();
}

void ShareToolBarWidget::on_shareButton_clicked()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->shareSnapShot(QUuid(m_pendingTag));
    finish();
}

void ShareToolBarWidget::on_acceptButton_clicked()
{
    if (EngineClient* engine = m_services.bus.engineClient)
        emit engine->requestSnapShot(QUuid(m_pendingTag));
    finish();
}

// Discard is the one command that goes through the gui client rather than the engine client.
void ShareToolBarWidget::on_discardButton_clicked()
{
    if (GuiClient* gui = m_services.bus.guiClient)
        emit gui->rejectSnapShot(QUuid(m_pendingTag));
    finish();
}
