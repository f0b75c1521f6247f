/*
 * Builds and drives the flip-and-mirror panel, a frame holding one check box and a Save/Close
 * button box. showDialog() calls load(), which takes the stored main camera identifier as the
 * settings group for the mirror flag and the hide flag. With the hide flag set, the panel stays
 * hidden; otherwise it shows, centres itself at the top of its parent and starts the auto-close
 * timer. Each toggle, Close and timeout writes the mirror flag through changeSettings(false), and
 * Save also sets the hide flag. An event filter on the parent re-centres the panel on resize.
 */
#include "options/flipandmirrordialog.h"

#include "core/appsettings.h"
#include "core/settingskeys.h"
#include "options/optionslog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

FlipAndMirrorDialog::FlipAndMirrorDialog(AppSettings* settings, QWidget* parent)
    : QFrame(parent)
    , m_settings(settings)
    , autoCloseTimer(new QTimer(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FlipAndMirrorDialog"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    auto* group = new QGroupBox(tr("Flip and mirror"), this);
    group->setObjectName(QStringLiteral("verticalGroupBox"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(9, 9, 9, 9);
    flipAndMirrorCheckBox = new QCheckBox(tr("Mirror and flip input video frame from the main camera"), group);
    flipAndMirrorCheckBox->setObjectName(QStringLiteral("flipAndMirrorCheckBox"));
    groupLayout->addWidget(flipAndMirrorCheckBox);
    layout->addWidget(group);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &FlipAndMirrorDialog::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &FlipAndMirrorDialog::on_buttonBox_rejected);
    connect(flipAndMirrorCheckBox, &QCheckBox::toggled, this, &FlipAndMirrorDialog::on_flipAndMirrorCheckBox_toggled);
    hide();
    autoCloseTimer->setSingleShot(true);
    // A timeout acts like Close: the mirror flag is written, the hide flag is not, and the panel
    // hides.
    connect(autoCloseTimer, &QTimer::timeout, this, &FlipAndMirrorDialog::on_buttonBox_rejected);
    // Resize events of the parent reach eventFilter only through this filter.
    if (parent)
        parent->installEventFilter(this);
}

FlipAndMirrorDialog::~FlipAndMirrorDialog() = default;

QString FlipAndMirrorDialog::key(const QString& name) const
{
    // Without a stored main camera the keys sit at the top level of the settings file.
    return cameraGroup.isEmpty() ? name : cameraGroup + QLatin1Char('/') + name;
}

void FlipAndMirrorDialog::load()
{
    if (!m_settings)
        return;
    QSettings* settings = m_settings->settings();
    // The main camera's identifier becomes the group, and every later key() call depends on this
    // value.
    cameraGroup = settings->value(SGroup::MainCamera + QLatin1Char('/') + SKey::CameraIdentifier).toString();
    mirrorAndRotate = settings->value(key(SKey::MirrorAndRotate)).toBool();
    hideDialog = settings->value(key(SKey::HideDialog)).toBool();
    // setChecked emits toggled only when the state changes, which then writes the same value back
    // under the same key and emits changeValue.
    flipAndMirrorCheckBox->setChecked(mirrorAndRotate);
}

void FlipAndMirrorDialog::changeSettings(bool keepHidden)
{
    if (!m_settings)
        return;
    QSettings* settings = m_settings->settings();
    settings->setValue(key(SKey::MirrorAndRotate), flipAndMirrorCheckBox->isChecked());
    if (keepHidden)
        settings->setValue(key(SKey::HideDialog), true);
}

void FlipAndMirrorDialog::showDialog()
{
    load();
    // Once Save has stored the hide flag for this camera, showDialog returns here every time,
    // since nothing in this class sets the flag back to false.
    if (hideDialog)
        return;
    show();
    resizeUi();
    autoCloseTimer->start(autoCloseInterval);
}

void FlipAndMirrorDialog::on_buttonBox_accepted()
{
    qCDebug(lcOptions, "FlipAndMirrorDialog::on_buttonBox_accepted");
    hide();
    autoCloseTimer->stop();
    changeSettings(true);
    emit accepted();
}

void FlipAndMirrorDialog::on_buttonBox_rejected()
{
    qCDebug(lcOptions, "FlipAndMirrorDialog::on_buttonBox_rejected");
    changeSettings(false);
    autoCloseTimer->stop();
    hide();
}

void FlipAndMirrorDialog::on_flipAndMirrorCheckBox_toggled(bool)
{
    changeSettings(false);
    emit changeValue();
}

void FlipAndMirrorDialog::resizeUi()
{
    adjustSize();
    // The panel is centred horizontally at the top: a 1280-wide parent and a 400-wide panel give x
    // = 640 - 200 = 440.
    if (QWidget* parent = parentWidget())
        move(parent->width() / 2 - width() / 2, 0);
}

bool FlipAndMirrorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resizeUi();
    return QFrame::eventFilter(watched, event);
}
