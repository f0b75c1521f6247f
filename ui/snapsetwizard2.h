#pragma once

#include "view/widgethelper.h"

#include <QButtonGroup>
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QWidget;

// The two-page dialog that starts a snap set: where the pages go (one file or a new folder) and
// how they are taken (by hand, or on a timer until a count or a duration). Start stores the
// choices in "snapSetSession" and accepts; Quit stores nothing. Main thread only.
class SnapSetWizard2 : public QDialog, public WidgetHelper
{
    Q_OBJECT

public:
    SnapSetWizard2(QSettings* settings, QWidget* parent);
    ~SnapSetWizard2() override;

    void accept() override;

private slots:
    void on_manualModeRadio_toggled(bool checked);
    void on_snapSetFileRadio_toggled(bool checked);
    void on_nextButton_clicked();
    void on_timerModeRadio_toggled(bool checked);
    void on_counterModeRadio_toggled(bool checked);
    void on_pagesStack_currentChanged(int index);
    void on_startButton_clicked();
    void on_cancelButton_clicked();
    void on_backButton_clicked();

private:
    struct Form;

    void setupUi();
    void postSetupUi();
    void load();
    void save();
    void showButtons();

    QSettings* m_settings;
    QButtonGroup m_targetGroup;
    QButtonGroup m_modeGroup;
    QButtonGroup m_limitGroup;
    Form* m_form;
};
