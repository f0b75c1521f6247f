#pragma once

#include "capture/stuvccameraprop.h"

#include <QDialog>
#include <QVector>

class QComboBox;

// Stand-in for the modal options dialog: offers the main camera only. OK stores the chosen
// camera at its largest size up to 1920 x 1080; Cancel writes nothing.
class OptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget* parent = nullptr);

private:
    void fillCameras(const QVector<nsVideoLM::stUVCCameraProp>& cameras);
    void storeChoice();

    QComboBox* _cameraBox;
    QVector<nsVideoLM::stUVCCameraProp> _cameras;
};
