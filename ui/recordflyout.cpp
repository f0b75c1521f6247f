/*
 * Shows the four recording sizes, with the stored one in bold, and carries out a choice. The
 * chosen index is saved in the Recording settings group, set in the record manager's options, and
 * the recording is started. Either service may be null, and then each step that needs it is
 * skipped.
 */
#include "ui/recordflyout.h"

#include "ui_recordflyout.h"

#include "core/settingskeys.h"
#include "recording/recordmanager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>

namespace {
// Size index of each button.
constexpr int Index720 = 2;
constexpr int Index1080 = 3;
constexpr int Index1440 = 4;
constexpr int Index2160 = 5;

// Builds a QSettings group path by joining the group and the name with '/'.
QString key(const QString& name)
{
    return SGroup::Recording + QLatin1Char('/') + name;
}
}  // namespace

RecordFlyout::RecordFlyout(QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , ui(new Ui::FlyoutRecord)
{
    ui->setupUi(this);
    applyThemeStyle();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
}

RecordFlyout::~RecordFlyout()
{
    delete ui;
}

void RecordFlyout::setServices(RecordManager* recorder, QSettings* settings)
{
    m_recorder = recorder;
    m_settings = settings;
}

void RecordFlyout::showData()
{
    // Without settings, ShowFlyout reads as false, so "don't ask" ends up checked. The stored
    // index reads as 0, which matches no button, so none is bold.
    const bool showFlyout = m_settings && m_settings->value(key(SKey::ShowFlyout), false).toBool();
    const int stored = m_settings ? m_settings->value(key(SKey::Resolution), 0).toInt() : 0;
    const std::pair<QPushButton*, int> buttons[] = {{ui->resolution720btn, Index720},
                                                    {ui->resolution1080btn, Index1080},
                                                    {ui->resolution1440btn, Index1440},
                                                    {ui->resolution2160btn, Index2160}};
    for (const auto& [button, index] : buttons)
        button->setStyleSheet(index == stored ? QStringLiteral("font-weight:bold") : QStringLiteral("font-weight:normal"));
    // The check box shows the inverse of the stored ShowFlyout value.
    ui->dontAskCheck->setChecked(!showFlyout);
}

void RecordFlyout::choose(QPushButton* button, int resolution)
{
    if (m_settings)
        m_settings->setValue(key(SKey::Resolution), resolution);
    // The choice is stored and the bold marking refreshed before recording starts.
    showData();
    if (m_recorder) {
        m_recorder->recordOptions().resolution = resolution;
        m_recorder->startRecord();
    }
    // The panel is shown again later; the button must not come back looking hovered.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    // This emits the class's own close signal; it does not call QWidget::close, so the widget is
    // not hidden here.
    emit close();
}

void RecordFlyout::on_resolution720btn_clicked()
{
    choose(ui->resolution720btn, Index720);
}

void RecordFlyout::on_resolution1080btn_clicked()
{
    choose(ui->resolution1080btn, Index1080);
}

void RecordFlyout::on_resolution1440btn_clicked()
{
    choose(ui->resolution1440btn, Index1440);
}

void RecordFlyout::on_resolution2160btn_clicked()
{
    choose(ui->resolution2160btn, Index2160);
}

void RecordFlyout::on_dontAskCheck_clicked(bool checked)
{
    if (m_settings)
        m_settings->setValue(key(SKey::ShowFlyout), !checked);
    showData();
}
