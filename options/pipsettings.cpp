/*
 * Lets the user place the inset camera over a live preview. The constructor hands the engine its
 * own viewport, starts the chosen main and inset cameras, sends the current geometry and begins an
 * inset transform. The corner boxes and the engine's geometry reports then write into the caller's
 * PipGeometry in place, and each box change is sent back to the engine. closeEvent undoes the
 * handover: it ends the transform, returns the main view, restarts the stored cameras from the
 * settings and restores the cursor.
 */
#include "options/pipsettings.h"

#include "core/appsettings.h"
#include "core/cursortypes.h"
#include "core/engineclient.h"
#include "core/guiclient.h"
#include "core/settingskeys.h"
#include "options/storedcameras.h"
#include "view/sceneviewport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QCheckBox* cornerBox(const char* name, int pointSize, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    QFont font = box->font();
    font.setPointSize(pointSize);
    box->setFont(font);
    return box;
}

QHBoxLayout* cornerRow(QCheckBox* left, QCheckBox* right)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);
    return row;
}

}  // namespace

PipSettings::PipSettings(const OptionsServices& services, QWidget* parent, nsVideoLM::PipGeometry* geometry,
                         const nsVideoLM::CameraCfg* mainCamera, const nsVideoLM::CameraCfg* pipCamera)
    : QDialog(parent)
    , m_services(services)
    , geometry(geometry)
    , mainCamera(mainCamera)
    , pipCamera(pipCamera)
{
    setupUi();
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                   | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // This needs the check boxes from setupUi, and sets them from the incoming geometry.
    posSetupUi();

    const MessageBus& bus = m_services.ui.bus;
    if (bus.guiClient)
        connect(bus.guiClient, &GuiInterface::savePipGeometry, this, &PipSettings::savePipGeometry);
    panByZero();
    sceneViewportPip->setPreview(true);
    // The preview viewport takes the engine's view before the cameras start; closeEvent hands it
    // back to mainView.
    if (m_services.setView)
        m_services.setView(sceneViewportPip);
    const QString pipKey = nsVideoLM::cameraCfgKey(*pipCamera);
    if (EngineClient* engine = bus.engineClient) {
        // The main camera starts with a default MicCfg and default RecordOptions here, unlike
        // closeEvent, which restores the stored microphone and options.
        emit engine->setMainCamera(*mainCamera, nsVideoLM::MicCfg(), record::RecordOptions());
        // Frees the inset camera stored in the settings, if inset mode is stored as on, before the
        // chosen one is set.
        releasePipCamera();
        emit engine->setPipCamera(*pipCamera);
        emit engine->setPipGeometry(pipKey, *geometry);
    }
    sceneViewportPip->setMouseTracking(true);
    // This is paired with endPipTransform in closeEvent under the same key.
    sceneViewportPip->beginPipTransform(pipKey);
    if (GuiClient* gui = bus.guiClient) {
        // The cursor is saved before the arrow replaces it; closeEvent asks for it back with
        // refreshSaveCursor.
        emit gui->saveCursor();
        emit gui->setCustomCursor(CursorTypes(CursorTypes::Arrow), 0);
    }
}

PipSettings::~PipSettings()
{
    // close() sends the close event while the dialog is open, so destroying an open dialog still
    // runs the restoring in closeEvent.
    close();
}

void PipSettings::setupUi()
{
    setObjectName(QStringLiteral("PipSettings"));
    setWindowTitle(tr("Picture-in-Picture Settings"));
    setFixedSize(500, 500);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto* header = new QLabel(tr("Picture-in-Picture Settings"), this);
    header->setObjectName(QStringLiteral("headerLabel"));
    QFont headerFont = header->font();
    headerFont.setPointSize(10);
    headerFont.setWeight(75);
    header->setFont(headerFont);
    layout->addWidget(header);
    auto* desc = new QLabel(tr("Check a box to pin the inset video frame to a corner. Then drag the opposite corner "
                               "of the inset video frame to set the size of the inset video frame."), this);
    desc->setObjectName(QStringLiteral("descLabel"));
    QFont descFont = desc->font();
    descFont.setPointSize(9);
    desc->setFont(descFont);
    desc->setWordWrap(true);
    layout->addWidget(desc);

    leftTopCheckBox = cornerBox("leftTopCheckBox", 9, this);
    rightTopCheckBox = cornerBox("rightTopCheckBox", 8, this);
    layout->addLayout(cornerRow(leftTopCheckBox, rightTopCheckBox));

    auto* previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(10, 0, 10, 0);
    previewRow->addSpacing(18);
    sceneViewportPip = new SceneViewport(this);
    sceneViewportPip->setObjectName(QStringLiteral("sceneViewportPip"));
    sceneViewportPip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sceneViewportPip->setServices(m_services.ui);
    previewRow->addWidget(sceneViewportPip);
    previewRow->addSpacing(18);
    layout->addLayout(previewRow);

    leftBottomCheckBox = cornerBox("leftBottomCheckBox", 9, this);
    rightBottomCheckBox = cornerBox("rightBottomCheckBox", 9, this);
    layout->addLayout(cornerRow(leftBottomCheckBox, rightBottomCheckBox));

    pipTopmostCheckBox = new QCheckBox(tr("Show annotations over inset video"), this);
    pipTopmostCheckBox->setObjectName(QStringLiteral("pipTopmostCheckBox"));
    layout->addWidget(pipTopmostCheckBox);

    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // Cancel does not undo changes already written into *geometry; the caller decides from the
    // result whether to keep them.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The corner boxes use clicked, which setChecked does not emit, so refreshing them in
    // pipPositionCheckBox_change calls no slot.
    connect(leftTopCheckBox, &QCheckBox::clicked, this, &PipSettings::on_leftTopCheckBox_clicked);
    connect(rightTopCheckBox, &QCheckBox::clicked, this, &PipSettings::on_rightTopCheckBox_clicked);
    connect(leftBottomCheckBox, &QCheckBox::clicked, this, &PipSettings::on_leftBottomCheckBox_clicked);
    connect(rightBottomCheckBox, &QCheckBox::clicked, this, &PipSettings::on_rightBottomCheckBox_clicked);
    // Using toggled is harmless here: pipPositionCheckBox_change sets this box to the value it
    // already has, so no second toggle follows.
    connect(pipTopmostCheckBox, &QCheckBox::toggled, this, &PipSettings::on_pipTopmostCheckBox_toggled);
}

void PipSettings::posSetupUi()
{
    positionGroup.addButton(rightTopCheckBox);
    positionGroup.addButton(rightBottomCheckBox);
    positionGroup.addButton(leftTopCheckBox);
    positionGroup.addButton(leftBottomCheckBox);
    pipPositionCheckBox_change();
}

void PipSettings::pipPositionCheckBox_change()
{
    // Any other position value checks no box and leaves the boxes as they were.
    switch (geometry->position) {
    case nsVideoLM::PipGeometry::TopLeft:
        leftTopCheckBox->setChecked(true);
        break;
    case nsVideoLM::PipGeometry::TopRight:
        rightTopCheckBox->setChecked(true);
        break;
    case nsVideoLM::PipGeometry::BottomLeft:
        leftBottomCheckBox->setChecked(true);
        break;
    case nsVideoLM::PipGeometry::BottomRight:
        rightBottomCheckBox->setChecked(true);
        break;
    default:
        break;
    }
    pipTopmostCheckBox->setChecked(geometry->showOnTop);
}

void PipSettings::sendGeometry()
{
    if (EngineClient* engine = m_services.ui.bus.engineClient)
        emit engine->setPipGeometry(nsVideoLM::cameraCfgKey(*pipCamera), *geometry);
}

void PipSettings::pinTo(int position)
{
    // The position is written first, then the boxes are refreshed, then it is sent, so the engine
    // gets the same value the boxes show.
    geometry->position = position;
    pipPositionCheckBox_change();
    sendGeometry();
}

void PipSettings::on_leftTopCheckBox_clicked()
{
    pinTo(nsVideoLM::PipGeometry::TopLeft);
}

void PipSettings::on_rightTopCheckBox_clicked()
{
    pinTo(nsVideoLM::PipGeometry::TopRight);
}

void PipSettings::on_leftBottomCheckBox_clicked()
{
    pinTo(nsVideoLM::PipGeometry::BottomLeft);
}

void PipSettings::on_rightBottomCheckBox_clicked()
{
    pinTo(nsVideoLM::PipGeometry::BottomRight);
}

void PipSettings::on_pipTopmostCheckBox_toggled(bool checked)
{
    geometry->showOnTop = checked;
    pipPositionCheckBox_change();
    sendGeometry();
}

void PipSettings::savePipGeometry(const QString&, const nsVideoLM::PipGeometry& reported)
{
    // Position, floating position and size are copied, while showOnTop and the key argument are
    // ignored; nothing is sent back to the engine.
    geometry->position = reported.position;
    geometry->floatingPosition = reported.floatingPosition;
    geometry->size = reported.size;
    pipPositionCheckBox_change();
}

void PipSettings::panByZero()
{
    if (EngineClient* engine = m_services.ui.bus.engineClient) {
        // This performs a pan by zero through the full begin, pan and end sequence.
        emit engine->beginPanViewport(QPointF(0, 0));
        emit engine->panViewportBy(QPointF(0, 0));
        emit engine->endPanViewport();
    }
}

nsVideoLM::CameraCfg PipSettings::getOldMainCamera() const
{
    if (!m_services.ui.settings)
        return nsVideoLM::CameraCfg();
    return StoredCameras::camera(*m_services.ui.settings->settings(), SGroup::MainCamera);
}

nsVideoLM::CameraCfg PipSettings::getOldPipCamera() const
{
    if (!m_services.ui.settings)
        return nsVideoLM::CameraCfg();
    return StoredCameras::camera(*m_services.ui.settings->settings(), SGroup::PiP);
}

void PipSettings::releasePipCamera()
{
    // Only an inset camera that the settings mark as enabled is released.
    if (!m_services.ui.settings || !StoredCameras::pipEnabled(*m_services.ui.settings->settings()))
        return;
    const nsVideoLM::CameraCfg stored = getOldPipCamera();
    // A stored inset camera with an empty device id is not released.
    if (!stored.devUniqueID.isEmpty())
        emit m_services.ui.bus.engineClient->releasePipCamera(nsVideoLM::cameraCfgKey(stored));
}

void PipSettings::closeEvent(QCloseEvent* event)
{
    const QString pipKey = nsVideoLM::cameraCfgKey(*pipCamera);
    sceneViewportPip->endPipTransform(pipKey);
    if (m_services.setView)
        m_services.setView(m_services.mainView);

    EngineClient* engine = m_services.ui.bus.engineClient;
    const QSettings* settings = m_services.ui.settings ? m_services.ui.settings->settings() : nullptr;
    if (engine && settings) {
        // The main camera comes back with the microphone and audio format it was stored with,
        // as the main window starts it, so a recording after this dialog is not silent.
        const nsVideoLM::CameraCfg main = getOldMainCamera();
        // With no stored main camera, the engine releases its main camera instead of starting one.
        if (main.devUniqueID.isEmpty())
            emit engine->releaseMainCamera();
        else
            emit engine->setMainCamera(main, StoredCameras::microphone(*settings), StoredCameras::recordOptions(*settings));

        // The dialog's inset camera is released first; the stored one comes back only if inset
        // mode is stored as on.
        emit engine->releasePipCamera(pipKey);
        if (StoredCameras::pipEnabled(*settings)) {
            const nsVideoLM::CameraCfg pip = getOldPipCamera();
            emit engine->setPipCamera(pip);
            // The stored geometry is read with a default-constructed PipGeometry passed as the
            // second argument.
            emit engine->setPipGeometry(nsVideoLM::cameraCfgKey(pip),
                StoredCameras::pipGeometry(*settings, nsVideoLM::PipGeometry()));
        }
    }
    // This is the same zero pan as in the constructor, now with the main view back in place.
    panByZero();
    if (GuiClient* gui = m_services.ui.bus.guiClient)
        emit gui->refreshSaveCursor();
    // QDialog's handler calls reject() for a visible dialog, so the window's close button ends the
    // same way as Cancel.
    QDialog::closeEvent(event);
}
