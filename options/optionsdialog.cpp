#include "options/optionsdialog.h"

#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/guiserver.h"
#include "core/settingskeys.h"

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

OptionsDialog::OptionsDialog(const MessageBus& bus, AppSettings* settings, QWidget* parent)
    : QDialog(parent)
    , _settings(settings)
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

    if (!bus.engineClient || !bus.guiServer)
        return;
    connect(bus.guiServer, &GuiInterface::enumVideoDevices, this,
        [this](const QVector<nsVideoLM::stUVCCameraProp>& cameras, bool) { fillCameras(cameras); });
    emit bus.engineClient->enumVideoDevices();
}

void OptionsDialog::fillCameras(const QVector<nsVideoLM::stUVCCameraProp>& cameras)
{
    _cameras = cameras;
    _cameraBox->clear();
    for (const nsVideoLM::stUVCCameraProp& camera : cameras)
        _cameraBox->addItem(camera.devName, camera.devUniqueID);
    const QString chosen = _settings
        ? _settings->settings()->value(SGroup::MainCamera + QLatin1Char('/') + SKey::CameraIdentifier).toString()
        : QString();
    const int index = _cameraBox->findData(chosen);
    if (index >= 0)
        _cameraBox->setCurrentIndex(index);
}

void OptionsDialog::storeChoice()
{
    const int index = _cameraBox->currentIndex();
    if (index < 0 || index >= _cameras.size() || !_settings)
        return;
    const nsVideoLM::stUVCCameraProp& camera = _cameras.at(index);
    QString format;
    const QSize size = startSize(camera, &format);
    QSettings* settings = _settings->settings();
    settings->beginGroup(SGroup::MainCamera);
    settings->setValue(SKey::CameraName, camera.devName);
    settings->setValue(SKey::CameraIdentifier, camera.devUniqueID);
    if (size.isValid()) {
        settings->setValue(SKey::Resolution, size);
        settings->setValue(SKey::Compression, format);
    }
    settings->endGroup();
}
