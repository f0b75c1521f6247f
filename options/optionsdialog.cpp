#include "options/optionsdialog.h"

#include "app/appsettings.h"
#include "app/corvantaapplication.h"
#include "app/engineclient.h"
#include "app/guiserver.h"
#include "app/settingskeys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>

namespace {

// The size a new camera starts at: the largest it offers up to full HD, whose format comes
// first by name.
QSize startSize(const nsVideoLM::stUVCCameraProp& camera, QString* format)
{
    QSize best;
    for (auto it = camera.formats.cbegin(); it != camera.formats.cend(); ++it) {
        const QSize size = it.key();
        if (size.width() > 1920 || size.height() > 1080 || it.value().isEmpty())
            continue;
        if (best.isValid() && size.width() * size.height() <= best.width() * best.height())
            continue;
        best = size;
        QStringList names = it.value().values();
        names.sort();
        *format = names.first();
    }
    return best;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* parent)
    : QDialog(parent)
    , _cameraBox(new QComboBox(this))
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Camera:"), _cameraBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        storeChoice();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    CorvantaApplication* app = CorvantaApplication::instance();
    if (!app || !app->_engineClient || !app->_guiServer)
        return;
    connect(app->_guiServer, &GuiInterface::enumVideoDevices, this,
        [this](const QVector<nsVideoLM::stUVCCameraProp>& cameras, bool) { fillCameras(cameras); });
    emit app->_engineClient->enumVideoDevices();
}

void OptionsDialog::fillCameras(const QVector<nsVideoLM::stUVCCameraProp>& cameras)
{
    _cameras = cameras;
    _cameraBox->clear();
    for (const nsVideoLM::stUVCCameraProp& camera : cameras)
        _cameraBox->addItem(camera.devName, camera.devUniqueID);
    CorvantaApplication* app = CorvantaApplication::instance();
    const QString chosen =
        app->_settings->settings()->value(SGroup::MainCamera + QLatin1Char('/') + SKey::CameraIdentifier).toString();
    const int index = _cameraBox->findData(chosen);
    if (index >= 0)
        _cameraBox->setCurrentIndex(index);
}

void OptionsDialog::storeChoice()
{
    const int index = _cameraBox->currentIndex();
    CorvantaApplication* app = CorvantaApplication::instance();
    if (index < 0 || index >= _cameras.size() || !app)
        return;
    const nsVideoLM::stUVCCameraProp& camera = _cameras.at(index);
    QString format;
    const QSize size = startSize(camera, &format);
    QSettings* settings = app->_settings->settings();
    settings->beginGroup(SGroup::MainCamera);
    settings->setValue(SKey::CameraName, camera.devName);
    settings->setValue(SKey::CameraIdentifier, camera.devUniqueID);
    if (size.isValid()) {
        settings->setValue(SKey::Resolution, size);
        settings->setValue(SKey::Compression, format);
    }
    settings->endGroup();
}
