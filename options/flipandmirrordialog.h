#pragma once

#include <QFrame>
#include <QString>

class AppSettings;
class QCheckBox;
class QTimer;

// The flip-and-mirror panel embedded at the top of the live view: one check box that mirrors
// and flips the main camera, stored per camera under its identifier. The main window creates
// it hidden; only showDialog() shows it, and then only until Save, Close or 30 seconds.
class FlipAndMirrorDialog : public QFrame
{
    Q_OBJECT

public:
    FlipAndMirrorDialog(AppSettings* settings, QWidget* parent);
    ~FlipAndMirrorDialog() override;

    void load();
    void changeSettings(bool keepHidden);
    void showDialog();
    bool eventFilter(QObject* watched, QEvent* event) override;

    static constexpr int autoCloseInterval = 30000;  // ms

public slots:
    void resizeUi();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_flipAndMirrorCheckBox_toggled(bool checked);

signals:
    void accepted();
    void changeValue();

private:
    QString key(const QString& name) const;

    AppSettings* m_settings;
    QCheckBox* flipAndMirrorCheckBox;
    QString cameraGroup;
    bool mirrorAndRotate = false;
    bool hideDialog = false;
    QTimer* autoCloseTimer;
};
