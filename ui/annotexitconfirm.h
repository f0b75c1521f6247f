#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QSettings;

// Asks whether to take a snapshot before the annotations are erased; accepted means yes. Its
// check box switches the question off for good ("annotationOptions"/"promptSaveOnExit").
class AnnotExitConfirm : public QDialog
{
    Q_OBJECT

public:
    // settings may be null: then the check box stores nothing.
    AnnotExitConfirm(QWidget* parent, QSettings* settings);

    QCheckBox* checkBox() const { return m_checkBox; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

private slots:
    void on_checkBox_toggled(bool checked);

private:
    QSettings* m_settings;
    QDialogButtonBox* m_buttonBox;
    QCheckBox* m_checkBox;
};
