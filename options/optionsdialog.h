#pragma once

#include "core/messagebus.h"
#include "core/stuvccameraprop.h"

#include <QDialog>
#include <QVector>

class AppSettings;
class QComboBox;

// Stand-in for the modal options dialog: offers the main camera only. OK stores the chosen
// camera at its largest size up to 1920 x 1080; Cancel writes nothing.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // Lists the cameras the engine reports on the bus; OK writes the choice to `settings`.
    OptionsDialog(const MessageBus& bus, AppSettings* settings, QWidget* parent = nullptr);

private:
    void fillCameras(const QVector<nsVideoLM::stUVCCameraProp>& cameras);
    void storeChoice();

    AppSettings* _settings;
    QComboBox* _cameraBox;
    QVector<nsVideoLM::stUVCCameraProp> _cameras;
};
