#pragma once

#include "snapshots/snapsetcontrols.h"
#include "ui/snapsetwindowfollower.h"
#include "view/widgethelper.h"

class QLabel;
class QPushButton;

// The floating "Manual SnapSet" window: Add Snapshot, Scan Document, the page count, Done and
// Cancel. Done and Cancel close it and end the set through accepted() and rejected().
class ManualSnapSetControlDialog : public ManualSnapSetControl, public WidgetHelper
{
    Q_OBJECT

public:
    explicit ManualSnapSetControlDialog(QWidget* parent);

    void setSnapshotsCount(const int& count) override;
    void setActionAllowed(const bool& allowed) override;
    void setScanDocumentAllowed(const bool& allowed) override;
    void setVisible(bool visible) override;

    // Hidden with the minimised main window and back with it; the application's event filter
    // calls this by name.
    Q_INVOKABLE void followMainWindow(bool mainWindowMinimised);

private slots:
    void on_addButton_clicked();
    void on_scanButton_clicked();
    void on_cancelButton_clicked();
    void on_createButton_clicked();

private:
    void updateButtons();

    QPushButton* m_addButton;
    QPushButton* m_scanButton;
    QPushButton* m_cancelButton;
    QPushButton* m_createButton;
    QLabel* m_countLabel;
    SnapSetWindowFollower m_follower{this};
    int m_shownCount = -1;
    bool m_actionsAllowed = true;
    bool m_scanAllowed = true;
};
