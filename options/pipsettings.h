#pragma once

#include "core/cameracfg.h"
#include "core/pipgeometry.h"
#include "options/optionsservices.h"

#include <QButtonGroup>
#include <QDialog>

#include <memory>

class QCheckBox;
class SceneViewport;

// "Picture-in-Picture Settings": places the inset camera on a live preview. While open it
// borrows the engine (its view, the two cameras, inset-transform mode, the cursor); closing
// gives everything back as the settings describe it. Edits the caller's geometry in place and
// writes no setting. Main thread only.
class PipSettings : public QDialog
{
    Q_OBJECT

public:
    PipSettings(const OptionsServices& services, QWidget* parent, nsVideoLM::PipGeometry* geometry,
                const nsVideoLM::CameraCfg* mainCamera, const nsVideoLM::CameraCfg* pipCamera);
    ~PipSettings() override;

public slots:
    void on_leftTopCheckBox_clicked();
    void on_rightTopCheckBox_clicked();
    void on_leftBottomCheckBox_clicked();
    void on_rightBottomCheckBox_clicked();
    void on_pipTopmostCheckBox_toggled(bool checked);

protected slots:
    void savePipGeometry(const QString& camera, const nsVideoLM::PipGeometry& geometry);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void posSetupUi();
    void pipPositionCheckBox_change();
    void releasePipCamera();
    nsVideoLM::CameraCfg getOldMainCamera() const;
    nsVideoLM::CameraCfg getOldPipCamera() const;
    void pinTo(int position);
    void sendGeometry();
    void panByZero();

    OptionsServices m_services;
    nsVideoLM::PipGeometry* geometry;
    const nsVideoLM::CameraCfg* mainCamera;
    const nsVideoLM::CameraCfg* pipCamera;
    QButtonGroup positionGroup;
    QCheckBox* leftTopCheckBox = nullptr;
    QCheckBox* rightTopCheckBox = nullptr;
    QCheckBox* leftBottomCheckBox = nullptr;
    QCheckBox* rightBottomCheckBox = nullptr;
    QCheckBox* pipTopmostCheckBox = nullptr;
    SceneViewport* sceneViewportPip = nullptr;
};
