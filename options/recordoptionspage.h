#pragma once

#include "core/audiocodecparam.h"
#include "core/infomedia.h"
#include "options/optionsservices.h"
#include "view/widgethelper.h"

#include <QButtonGroup>
#include <QMap>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QComboBox;

// The Record Options tab: record size, size prompt, hardware encoding, audio codec and
// format, folder, naming, limit, countdown and zoom of the group "recording". The codec lists
// come from the engine over the bus, answered before each request returns. Main thread only.
class RecordOptionsPage : public QWidget, public WidgetHelper
{
    Q_OBJECT

public:
    explicit RecordOptionsPage(const OptionsServices& services, QWidget* parent = nullptr);
    ~RecordOptionsPage() override;

    // Appends the four record sizes (720 to 2160 lines), their size index as item data.
    static void fillRecordingResolutions(QComboBox* box);
    static QVariantMap audioCodecParamToVariant(const record::audioCodecParam& param);

    QString templateMicId() const { return m_templateMicId; }

public slots:
    void load();
    void save();
    // The microphone the device page now shows; refills the audio lists when it changed.
    void setTemplateMicId(const QString& micId);
    void on_saveToBrowseButton_clicked();
    void on_autoNameRadio_toggled(bool checked);
    void on_videoCompressionComboBox_currentIndexChanged(int index);
    void on_audioCompressorComboBox_currentIndexChanged(int index);
    void on_audioCodecsListed(const QList<record::InfoMedia>& list);
    void on_micChange();
    void on_recordingStoped();

private:
    struct Form;

    void postSetupUi();
    void refreshAudioCodec();
    void refreshAudioFormat(int codecId);
    void enableComponent(bool enable);
    // Writes the values the record manager keeps in memory into its request.
    void updateRecordRequest();
    QVariant stored(const QString& key) const;

    OptionsServices m_services;
    std::unique_ptr<Form> ui;
    QButtonGroup namingGroup;
    QMap<QString, record::InfoMedia> audioCodecs;
    record::audioCodecParamList audioParams;
    QList<record::InfoMedia> m_videoCodecs;
    QString m_templateMicId;
    QMetaObject::Connection m_recordingStopedConnection;
};
