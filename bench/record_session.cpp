// A recording as the program makes it: the engine hub with the virtual 1080p camera and
// microphone, pen strokes on the picture, the composed picture recorded at the 720 and 1080
// record sizes for 20 s each (the automatic codec, AAC sound). Reported per size: the whole
// process's CPU time against `ffmpeg` encoding as many frames of that size from raw input with
// the same encoder settings (goal within 1.3x), the whole recording's share of one core (camera,
// its processing, composition, sound and encoding: at 720 these fixed costs weigh more against
// ffmpeg's smaller encode), frames left out behind the clock (goal 0 at 720; run under
// `taskset -c 0,1` for the two-core figure), and from ffprobe the sound's start against the
// picture's and the difference of their lengths (goal under 100 ms each). The main thread sleeps
// between events, so the CPU time is the recording's own.
//
//   record_session [--seconds S]

#include "bench/benchsupport.h"
#include "bench/ffmpegreference.h"
#include "capture/virtualdevices.h"
#include "core/appsettings.h"
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "engine/annotguiproxyacceptor.h"
#include "engine/drawenginescene.h"
#include "engine/sceneview.h"
#include "engine/simpleannotpen.h"
#include "recording/codechelper.h"
#include "recording/recordhelper.h"
#include "recording/videoencoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

const QSize CameraSize(1920, 1080);
constexpr int Rate = 25;

using bench::cpuSeconds;

// The live view as far as the engine needs one: it keeps the scene and paints nothing.
class BenchView : public SceneView
{
public:
    using SceneView::SceneView;
    bool isPreview() const override { return true; }
    void setScene(DrawEngineScene*) override {}
    void setSnapshotDrawer(const QSharedPointer<SnapShotDrawer>&) override {}
    void setCountdownRecordDrawer(const QSharedPointer<CountdownRecordDrawer>&) override {}
    void resetCountdownRecordDrawer() override {}
    void setPresenterManager(const QSharedPointer<PresenterManager>&) override {}
    void setTransformManager(const QSharedPointer<TransformManager>&) override {}
    void resetTransformManager() override {}
};

struct Engine
{
    Engine()
        : settings(AppSettings::initialize(nullptr))
        , hub(std::make_unique<AnnotGuiProxyAcceptor>(settings.get()))
    {
        hub->setServer(&server);
        hub->setGuiClient(&guiClient);
        view.resize(CameraSize);
        hub->setView(&view);
    }
    ~Engine()
    {
        hub->setView(nullptr);
        hub.reset();
    }
    std::unique_ptr<AppSettings> settings;
    EngineServer server;
    EngineClient client;
    EngineTransport transport{&client, &server};
    GuiServer guiServer;
    GuiClient guiClient;
    GuiTransport guiTransport{&guiClient, &guiServer};
    std::unique_ptr<AnnotGuiProxyAcceptor> hub;
    BenchView view;
};

void startCamera(Engine& engine)
{
    nsVideoLM::CameraCfg camera;
    camera.devName = VirtualDevices::DocumentCameraName;
    camera.devUniqueID = VirtualDevices::DocumentCameraId;
    camera.codec = QStringLiteral("BGRA");
    camera.resolution = CameraSize;
    nsVideoLM::MicCfg mic;
    mic.devName = VirtualDevices::MicrophoneName;
    mic.devUniqueID = VirtualDevices::MicrophoneId;
    mic.stereo = true;
    mic.sampleRate = 48.0f;
    record::RecordOptions audio;
    audio.audioCodecId = AV_CODEC_ID_AAC;
    audio.audio.sampleRate = 48.0f;
    audio.audio.bitRate = 128;
    audio.audio.stereo = 1;
    audio.audio.legacy = false;
    emit engine.client.setMainCamera(camera, mic, audio);
}

// Strokes over the picture, drawn as the view's mouse input draws them.
void drawStrokes(DrawEngineScene& scene, int strokes)
{
    SimpleAnnotPen prototype;
    prototype.setPenItem(QPen(Qt::red, 12));
    scene.drawItemTypeChange(&prototype, DrawEngineScene::Draw);
    for (int s = 0; s < strokes; ++s) {
        const QPointF start(60 + (s * 137) % 1700, 60 + (s * 211) % 900);
        scene.mousePress(start, Qt::LeftButton, Qt::NoModifier, 0);
        for (int i = 1; i <= 30; ++i)
            scene.mouseMoveMulti2({{0, {start + QPointF(i * 5.0, 30.0 * std::sin(i / 4.0))}}}, Qt::LeftButton,
                                  Qt::NoModifier);
        scene.mouseRelease(start + QPointF(150, 0), Qt::NoButton, Qt::NoModifier, 0);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    scene.drawItemTypeChange(nullptr, DrawEngineScene::None);
}

QJsonObject probe(const QString& file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-show_streams", "-of", "json", file});
    ffprobe.waitForFinished(-1);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QJsonObject stream(const QJsonObject& media, const QString& type)
{
    for (const QJsonValue& value : media.value("streams").toArray()) {
        if (value.toObject().value("codec_type").toString() == type)
            return value.toObject();
    }
    return {};
}

double number(const QJsonObject& object, const char* key)
{
    return object.value(key).toString().toDouble();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("LUMORA_VIRTUAL_DEVICES", "1");
    bench::useOffscreenUnlessSet();
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    QApplication app(argc, argv);
    bench::hideDebugMessages(bench::InfoMessages::Hidden);
    int seconds = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();
    }

    Engine engine;
    startCamera(engine);
    bench::runEventsFor(1500);
    drawStrokes(*engine.hub->scene(), 40);

    const CodecDesc codec = CodecHelper::detectHardwareAwareCodec(AV_CODEC_ID_H264, record::RecordOptions());
    std::printf("%d s recordings of the composed %dx%d picture with %s and AAC\n", seconds, CameraSize.width(),
                CameraSize.height(), qPrintable(codec.name));
    std::printf("%-6s %7s %8s %8s %9s %7s %8s %10s %10s\n", "size", "frames", "cpu us", "cpu cli", "cpu ratio",
                "core %", "left out", "A/V start", "A/V length");
    bool met = true;
    const int sizeIndexes[] = {2, 3};
    for (const int index : sizeIndexes) {
        record::RecordOptions options;
        options.resolution = index;
        options.fileName = home.filePath(QStringLiteral("record%1.mp4").arg(index));
        options.videoCodecId = codec.id;
        options.videoCodecName = codec.name;
        RecordHelper* session = engine.hub->recordHelper().data();

        QVector<QImage> pool;
        const auto keep = QObject::connect(session, &RecordHelper::encoderFrame, [&pool](const QImage& frame) {
            if (pool.size() < 16)
                pool.append(frame.convertToFormat(QImage::Format_ARGB32));
        });
        const double cpu0 = cpuSeconds(RUSAGE_SELF);
        emit engine.client.startRecord(options);
        QElapsedTimer wall;
        wall.start();
        bench::runEventsFor(seconds * 1000);
        const int leftOut = session->encoder() ? session->encoder()->counters().droppedFrames.load() : -1;
        emit engine.client.stopRecord();
        const double cpuOurs = cpuSeconds(RUSAGE_SELF) - cpu0;
        const double coreShare = cpuOurs / (wall.nsecsElapsed() / 1e9);
        QObject::disconnect(keep);

        const QJsonObject media = probe(options.fileName);
        const QJsonObject video = stream(media, "video");
        const QJsonObject audio = stream(media, "audio");
        const int frames = video.value("nb_read_frames").toString().toInt();
        const double startOffset = number(audio, "start_time") - number(video, "start_time");
        const double lengthDifference = number(audio, "duration") - number(video, "duration");
        const double cpuCli =
            pool.isEmpty() ? 0 : bench::encodeWithCommandLine(home.filePath("cli.mp4"), codec.name, pool, frames, Rate).cpu;
        const double ratio = cpuCli > 0 ? cpuOurs / cpuCli : 0;
        std::printf("%-6s %7d %8.2f %8.2f %9.2f %6.0f%% %8d %8.0f ms %8.0f ms\n",
                    qPrintable(QStringLiteral("%1p").arg(video.value("height").toInt())), frames, cpuOurs, cpuCli,
                    ratio, coreShare * 100, leftOut, startOffset * 1000, lengthDifference * 1000);
        std::fflush(stdout);
        met = met && ratio > 0 && ratio <= 1.3 && std::abs(startOffset) < 0.1 && std::abs(lengthDifference) < 0.1
              && (index != 2 || leftOut == 0);
    }
    std::printf("goals (cpu within 1.3x of ffmpeg, nothing left out at 720, A/V start and length within 100 ms): %s\n",
                met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
