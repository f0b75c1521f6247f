#pragma once

#include "ui/toolbarwidgetbase.h"
#include "view/uiservices.h"
#include "view/widgethelper.h"

#include <QPointer>
#include <QUuid>

class QLabel;
class QToolButton;

// The small floating bar over the top edge of the live view while a scanned document waits
// for the user: save, PDF, print, copy or discard it, or accept and discard in a snap set.
// Each choice goes on the bus under the pending snapshot's id, and the bar hides.
class ShareToolBarWidget : public ToolBarWidgetBase, public WidgetHelper
{
    Q_OBJECT

public:
    explicit ShareToolBarWidget(QWidget* parent = nullptr);
    ~ShareToolBarWidget() override;

    // The bus ends and the snapshot manager the bar follows.
    void setServices(const UiServices& services);
    // The live view the bar is placed over.
    void setLiveView(QWidget* view);

    QUuid pendingTag() const { return m_pendingTag; }

public slots:
    void showSnapShotDialog(const QUuid& tag, const bool& snapSetMode);
    // Only the pending snapshot's own id (or a null one) hides the bar, so an answer meant
    // for another request cannot leave a running scan without its bar.
    void hideSnapShotDialog(const QUuid& tag = QUuid());
    void on_snapshotManagerIsActiveChanged();

signals:
    void toolBarActiveChanged(bool isActive);

private slots:
    void on_saveAsSnapshotButton_clicked();
    void on_openAsPdfButton_clicked();
    void on_printButton_clicked();
    void on_copyToClipboardButton_clicked();
    void on_shareButton_clicked();
    void on_acceptButton_clicked();
    void on_discardButton_clicked();

private:
    QToolButton* addButton(const char* objectName, const QString& toolTip);
    void disconnectServices();
    void placeOverView();
    void finish();

    QLabel* m_grip;
    QToolButton* m_saveAsSnapshotButton;
    QToolButton* m_openAsPdfButton;
    QToolButton* m_printButton;
    QToolButton* m_copyToClipboardButton;
    QToolButton* m_shareButton;
    QToolButton* m_acceptButton;
    QToolButton* m_discardButton;
    UiServices m_services;
    QPointer<QWidget> m_liveView;
    QUuid m_pendingTag;
};
