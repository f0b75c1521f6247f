/*
 * Checks the engine and GUI signal interfaces and the transports that relay them from client to
 * server. The signature tables below are compared in order with each interface's meta-object. Then
 * every listed signal is emitted on a client with arguments made from its type names alone. Two
 * Listener objects, on server and client, share a clock so the test sees which receiver ran first;
 * they keep argument addresses and plain-value bytes, and the server one writes answers into
 * reference parameters. Further tests cover omitted default arguments and queued delivery of the
 * recording types.
 */
#include "core/engineclient.h"
#include "core/engineserver.h"
#include "core/enginetransport.h"
#include "core/guiclient.h"
#include "core/guiserver.h"
#include "core/guitransport.h"
#include "core/sharedmetatypes.h"

#include "support/testmain.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>

namespace {

// Every signal of the two interfaces, as declared: name, parameter types and names.
const char* const EngineCommands[] = {
    "fontChange(QFont newColor, int toolBarId)",
    "colorChange(QColor newColor, int toolBarId)",
    "penWidthChange(double newWidth, int toolBarId)",
    "opacityChanged(double newOpacity, int toolBarId)",
    "deleteObject(int toolBarId)",
    "commitObjectState(int toolBar)",
    "copyObjectToClipboard()",
    "deselectObject(int toolBarId)",
    "noneSelected(int screenId)",
    "lineSelected(int screenId)",
    "arrowSelected(int screenId)",
    "rectSelected(int screenId)",
    "rectFilledSelected(int screenId)",
    "trangleSelected(int screenId)",
    "trangleFilledSelected(int screenId)",
    "ellipseSelected(int screenId)",
    "ellipseFilledSelected(int screenId)",
    "selectionTools(int screenId)",
    "pasteSelected(int screenId)",
    "penSelected(int screenId)",
    "highlighterSelected(int screenId)",
    "textSelected(int screenId)",
    "imageSelected(QString path, int screenId)",
    "addObject(QMimeData mimeData, ObjectPosition position, QRectF rc)",
    "eraseSelectedTEST(int screenId)",
    "eraseallSelectedTEST(int screenId)",
    "eraseobjectSelectedTEST(int screenId)",
    "erasepathSelectedTEST(int screenId)",
    "updateText(int idText, QString newText)",
    "getSnapshot(QUuid tag)",
    "getSnapshotRect(QUuid tag, QRectF rect)",
    "getSnapshotFree(QUuid tag, QPolygonF poly)",
    "undoCommand(int screenId)",
    "redoCommand(int screenId)",
    "enumVideoDevices()",
    "enumAudioDevices()",
    "setMainCamera(nsVideoLM::CameraCfg selectedCam, nsVideoLM::MicCfg mic, record::RecordOptions opt)",
    "setPipCamera(nsVideoLM::CameraCfg selectedCam)",
    "releasePipCamera(QString cameraId)",
    "releaseMainCamera()",
    "setPipGeometry(QString cameraID, nsVideoLM::PipGeometry geometry)",
    "beginPipTransform(QString cameraID)",
    "endPipTransform(QString cameraID)",
    "setSceneRotation(OrthogonalRotation value)",
    "setMirrorScene(bool on)",
    "setNegativeCamera(QString cameraId, bool on)",
    "setBlackAndWhiteCamera(QString cameraId, bool on)",
    "setFreezeCamera(QString cameraId, bool on)",
    "splitScreen(QString cameraId, bool on)",
    "setZoom(double zoom, QPointF ancor)",
    "beginPanViewport(QPointF pos)",
    "panViewportBy(QPointF delta)",
    "endPanViewport()",
    "resetTransform()",
    "getSceneObjectsCount()",
    "annotationsCash(QImage& resalt)",
    "mouseDoubleClick(QPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)",
    "setTimeStampProperties(TimeStampProperties prop)",
    "setLaserProperties(LaserProperties prop)",
    "setSpotLightProperties(SpotLightProperties prop)",
    "setMagnifyProperties(MagnifyProperties prop)",
    "enableTimeStamp(TimeStampProperties::ShowMode state)",
    "enableLaser(bool value)",
    "enableSpotLight(bool value)",
    "enableMagnify(bool value)",
    "setFullScreenMode(bool on)",
    "setVideoRotationMode(VideoRotationMode mode)",
    "setTextMirrorWriteMode(TextMirrorWriteMode mode)",
    "beginSnapShotDraw(QUuid tag, SnapShotProperties prop, bool useAnnotations, bool snapSetMode)",
    "redrawSnapShot(QPainter& painter)",
    "endSnapShotDraw(QUuid tag)",
    "requestSnapShot(QUuid tag)",
    "saveAsSnapShot(QUuid tag)",
    "openAsPdfSnapShot(QUuid tag)",
    "printSnapShot(QUuid tag)",
    "copySnapShotToClipboard(QUuid tag)",
    "shareSnapShot(QUuid tag)",
    "enableMask(bool value)",
    "maskEdges(Qt::Edges value)",
    "maskColor(QColor value)",
    "maskSize(double value, double minSizePx)",
    "startRecord(record::RecordOptions opt)",
    "stopRecord()",
    "enumVideoCodecs()",
    "enumAudioCodecs(int videoCodecId)",
    "getDefaultVideoCodecID(int& id)",
    "getAudioCodecParam(record::audioCodecParamList& outRes, int codecId, QString micID)",
    "countdownStarted(std::chrono::seconds sec)",
    "countdownStoped()",
};

// Compared entry by entry, in order, with GuiInterface's own signals, so an entry must match the
// declaration's parameter types and names and sit in declaration order.
const char* const GuiNotifications[] = {
    "hideObjectToolBar(int toolBarId)",
    "showObjectToolBar(QRectF itemBoundingRect, AnnotationTextProperties prop, int typeOpt, int toolBarId)",
    "hideEditText(int id, bool commitText)",
    "showEditText(int id, QRectF position, double scale, AnnotationTextProperties props, QString text)",
    "takeSnapshot(QList<QUuid> tags, QImage img)",
    "enumVideoDevices(QVector<nsVideoLM::stUVCCameraProp> camerasList, bool cameraNeeded)",
    "enumAudioDevices(QVector<nsVideoLM::MicCfg> audioList)",
    "videoDeviceStatus(QString id, nsVideoLM::DeviceKind kind, nsVideoLM::DeviceStatus code, QString message)",
    "beginInteraction()",
    "confirmAndDeleteSelectedObject()",
    "sceneObjectsCount(int count)",
    "pushMimeDataToClipboard(QMimeData* data)",
    "picturesRefused(QStringList reasons)",
    "activateSelectTool()",
    "getTimeStampProperties()",
    "getLaserProperties(bool request, QRectF itemBoundingRect)",
    "getSpotLightProperties(bool request, QRectF itemBoundingRect)",
    "getMagnifyProperties(bool request, QRectF itemBoundingRect)",
    "hideLaserProperties()",
    "hideSpotLightProperties()",
    "hideMagnifyProperties()",
    "savePipGeometry(QString camera, nsVideoLM::PipGeometry geometry)",
    "showPipTransformCursor(CursorTypes cursor, TransformParameter region)",
    "setCustomCursor(CursorTypes type, int id)",
    "setAnnotItemCursor(CursorTypes type, TransformParameter param, int id)",
    "saveCursor()",
    "refreshSaveCursor()",
    "rejectSnapShot(QUuid tag)",
    "requestSnapShotDialog(QUuid tag, bool snapSetMode)",
    "mainCameraStarted(QString cameraId)",
    "mainCameraResolution(QSize size)",
    "recordStatusChange(record::RecordStatus status)",
    "recordWriteFailed(int error)",
    "recordingTimeChange(QTime time)",
    "enumVideoCodecs(QList<record::InfoMedia> list)",
    "enumAudioCodecs(QList<record::InfoMedia> list)",
};

// Signals the transport leaves on the client side: the relay test expects no server call for them
// and no answers in their reference parameters.
const QByteArrayList NotRelayed = {"annotationsCash", "saveCursor", "refreshSaveCursor"};

// Rebuilds the text form used in the tables from meta-data, as name(type name, ...); for example,
// a signal deleteObject with one int parameter named toolBarId gives "deleteObject(int
// toolBarId)".
QString declaration(const QMetaMethod& method)
{
    QStringList params;
    const QList<QByteArray> types = method.parameterTypes();
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < types.size(); ++i)
        params << QString::fromLatin1(types[i] + ' ' + names[i]);
    return QString::fromLatin1(method.name()) + '(' + params.join(", ") + ')';
}

QList<QMetaMethod> declaredSignals(const QMetaObject& interface)
{
    QList<QMetaMethod> result;
    // Starting at methodOffset leaves out signals inherited from QObject, and skipping Cloned
    // methods drops the shorter overloads generated for default arguments, so each signal is
    // listed once with all its parameters.
    for (int i = interface.methodOffset(); i < interface.methodCount(); ++i) {
        const QMetaMethod method = interface.method(i);
        if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
            result << method;
    }
    return result;
}

// Types passed by value: the receiver sees a copy, so it is compared by content.
bool isPlain(const QByteArray& type)
{
    // Only these type names are compared by byte content; any other type is compared by address.
    static const QByteArrayList plain = {"int", "double", "bool", "Qt::Edges", "Qt::MouseButtons",
        "Qt::KeyboardModifiers", "QMimeData*", "nsVideoLM::DeviceKind", "nsVideoLM::DeviceStatus"};
    return plain.contains(type);
}

int plainSize(const QByteArray& type)
{
    if (!isPlain(type))
        return 0;
    // Gives the byte count to copy from a plain argument, 0 for anything else; a pointer is sized
    // as void* instead of through a metatype lookup.
    return type.endsWith('*') ? int(sizeof(void*)) : QMetaType::sizeOf(QMetaType::type(type));
}

// Receives every signal of an interface without knowing its types (the same trick as
// QSignalSpy) and keeps the argument addresses; on the server it also answers the reference
// parameters as the engine would.
class Listener : public QObject {
public:
    // For a plain type, bytes is filled from address while the call runs; for any other type it
    // stays empty.
    struct Argument {
        void* address;  // valid during the call only
        QByteArray bytes;  // a copy of a plain value (number, flag set, pointer)
    };
    struct Call {
        // order is the shared clock's value when this call arrived, comparable across listeners
        // that use the same clock.
        int order;
        QVector<Argument> args;
    };

    Listener(QObject* end, const QMetaObject& interface, int* clock, bool answers)
        : m_interface(interface)
        , m_clock(clock)
        , m_answers(answers)
    {
        // Listener has no meta-object of its own, so every index past QObject's methods reaches
        // qt_metacall. Adding QObject's method count to the signal index lets qt_metacall recover
        // that index after QObject::qt_metacall subtracts it again. Direct connections make each
        // call happen inside the emit.
        for (const QMetaMethod& signal : declaredSignals(interface))
            QMetaObject::connect(end, signal.methodIndex(), this,
                QObject::staticMetaObject.methodCount() + signal.methodIndex(), Qt::DirectConnection);
    }

    // Keyed by the signal's method index; the number of keys is the number of distinct signals
    // received.
    QHash<int, QVector<Call>> calls;  // by method index

    int qt_metacall(QMetaObject::Call call, int id, void** a) override
    {
        // QObject::qt_metacall handles QObject's own methods and returns a negative id for them;
        // otherwise it returns the id shifted back to the signal's index in the interface.
        id = QObject::qt_metacall(call, id, a);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        const QMetaMethod method = m_interface.method(id);
        // The clock advances once per received call, so with two listeners on one clock a smaller
        // order means an earlier receiver.
        Call record{++*m_clock, {}};
        for (int i = 0; i < method.parameterCount(); ++i) {
            const QByteArray type = method.parameterTypes().at(i);
            // a[0] is the return slot and arguments start at a[1]; the plain bytes are copied now
            // because the argument objects belong to the emitter and may be gone after the emit
            // returns.
            record.args << Argument{a[i + 1], QByteArray(static_cast<const char*>(a[i + 1]), plainSize(type))};
            // Answers are written through the argument's own address, so the emitter sees them
            // only if the object reached here by reference.
            if (m_answers)
                answer(method.parameterTypes().at(i), a[i + 1]);
        }
        calls[id] << record;
        return -1;
    }

    // Fixed answers for each reference type: 27, one appended list entry, a 4x4 image and a red
    // fill. Argument::answered looks for these exact results, so the two must change together.
    static void answer(const QByteArray& type, void* arg)
    {
        if (type == "int&")
            *static_cast<int*>(arg) = 27;
        else if (type == "record::audioCodecParamList&")
            static_cast<record::audioCodecParamList*>(arg)->append(record::audioCodecParam{48.0f, 128, 1, false});
        else if (type == "QImage&")
            *static_cast<QImage*>(arg) = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
        else if (type == "QPainter&")
            static_cast<QPainter*>(arg)->fillRect(0, 0, 4, 4, Qt::red);
    }

private:
    // A reference, so the meta-object must outlive the listener; the static meta-objects passed
    // here do.
    const QMetaObject& m_interface;
    // Shared counter owned by the test, incremented by every listener that points at it.
    int* m_clock;
    bool m_answers;
};

// One argument of a signal, made from its type name alone.
class Argument {
public:
    explicit Argument(const QByteArray& typeName, int index)
        : m_type(typeName)
    {
        // A trailing & is dropped so a reference parameter gets an object of the named type to
        // refer to.
        const QByteArray base = typeName.endsWith('&') ? typeName.chopped(1) : typeName;
        // QPainter is built by hand as a painter on a white 4x4 image, and answered reads pixel
        // (1,1) of that image.
        if (base == "QPainter") {
            m_image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
            m_image.fill(Qt::white);
            m_painter = std::make_unique<QPainter>(&m_image);
            m_data = m_painter.get();
            return;
        }
        if (base == "QMimeData" || base == "QMimeData*") {
            m_mime = std::make_unique<QMimeData>();
            m_mimePointer = m_mime.get();
            // Qt passes the address of each argument, so for QMimeData by value data is the object
            // itself, and for QMimeData* it is the address of a pointer holding the object.
            m_data = base == "QMimeData" ? static_cast<void*>(m_mime.get()) : static_cast<void*>(&m_mimePointer);
            return;
        }
        m_typeId = QMetaType::type(base);
        // An unknown type leaves m_data null, which isValid reports and the relay test names as an
        // unregistered type.
        if (m_typeId == QMetaType::UnknownType)
            return;
        // Each other type starts default-constructed. Ints become 1000 plus the position and
        // doubles 1.5 plus it, so an int third parameter holds 1002 and two plain values swapped
        // between positions would not compare equal. Qt:: and nsVideoLM::Device types are written
        // as the int 4.
        m_data = QMetaType::create(m_typeId);
        // plain values travel by copy, so make each one recognisable
        if (m_typeId == QMetaType::Int)
            *static_cast<int*>(m_data) = 1000 + index;
        else if (m_typeId == QMetaType::Double)
            *static_cast<double*>(m_data) = 1.5 + index;
        else if (m_typeId == QMetaType::Bool)
            *static_cast<bool*>(m_data) = true;
        else if (base.startsWith("Qt::") || base.startsWith("nsVideoLM::Device"))
            *static_cast<int*>(m_data) = 4;
    }
    ~Argument()
    {
        // Only values made by QMetaType::create are destroyed here; the painter and mime objects
        // keep UnknownType and are freed by their unique_ptrs.
        if (m_typeId != QMetaType::UnknownType && m_data)
            QMetaType::destroy(m_typeId, m_data);
    }

    // False only when the type name matched neither special case nor a registered metatype.
    bool isValid() const { return m_data; }
    bool isReference() const { return m_type.endsWith('&'); }
    void* data() const { return m_data; }

    // Whether the receiver saw this very argument: the same object for anything passed by
    // reference, an equal copy for plain values.
    bool arrivedAs(const Listener::Argument& received) const
    {
        // For a plain type, the received bytes are compared with as many bytes of this value, and
        // an empty copy never counts as arrived. Any other type must arrive at the very address
        // this argument owns, which shows no copy was made on the way.
        if (isPlain(m_type))
            return !received.bytes.isEmpty() && received.bytes == QByteArray(static_cast<const char*>(m_data), received.bytes.size());
        return received.address == m_data;
    }

    // Whether the answer of a receiver has been written into this argument.
    bool answered() const
    {
        // Non-reference types always pass; a reference type passes only when it holds the matching
        // answer from Listener::answer. An int& starts at 1000 plus its position, so only a
        // written 27 passes.
        if (m_type == "int&")
            return *static_cast<int*>(m_data) == 27;
        if (m_type == "record::audioCodecParamList&")
            return static_cast<record::audioCodecParamList*>(m_data)->size() == 1;
        if (m_type == "QImage&")
            return static_cast<QImage*>(m_data)->size() == QSize(4, 4);
        if (m_type == "QPainter&")
            return m_image.pixelColor(1, 1) == QColor(Qt::red);
        return true;
    }

private:
    QByteArray m_type;
    int m_typeId = QMetaType::UnknownType;
    void* m_data = nullptr;
    // Declared before m_painter so that the painter, destroyed first, ends while its image still
    // exists.
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QMimeData> m_mime;
    QMimeData* m_mimePointer = nullptr;
};

void emitSignal(QObject* end, const QMetaMethod& signal, const std::vector<std::unique_ptr<Argument>>& args)
{
    // argv[0] is the return slot, left null because signals return nothing, followed by one slot
    // per argument; the array holds at most ten arguments.
    void* argv[11] = {nullptr};
    for (std::size_t i = 0; i < args.size(); ++i)
        argv[i + 1] = args[i]->data();
    // Invoking a signal's index through qt_metacall runs the signal's generated body, which
    // activates its connections as an emit would, without needing the argument types at compile
    // time.
    end->qt_metacall(QMetaObject::InvokeMetaMethod, signal.methodIndex(), argv);
}

// Takes each recording record in a slot of its own, for a queued call.
class RecordTaker : public QObject {
    Q_OBJECT

public:
    // Stays invalid until a queued take has run.
    QVariant taken;

public slots:
    // invokeMethod by name picks among these overloads by the normalized type name given in the
    // QGenericArgument.
    void take(const record::RecordOptions& value) { taken = QVariant::fromValue(value); }
    void take(const record::RecordStatus& value) { taken = QVariant::fromValue(value); }
    void take(const record::InfoMedia& value) { taken = QVariant::fromValue(value); }
    void take(const QList<record::InfoMedia>& value) { taken = QVariant::fromValue(value); }
    void take(const record::audioCodecParam& value) { taken = QVariant::fromValue(value); }
    void take(const record::audioCodecParamList& value) { taken = QVariant::fromValue(value); }
};

}  // namespace

class TestMessageBus : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function; Argument's lookups by type name and the queued
    // copies in recordsSurviveQueuedConnections need these types known to QMetaType.
    void initTestCase() { registerSharedMetaTypes(); }
    void declaresExactlyTheseSignals_data();
    void declaresExactlyTheseSignals();
    void relaysEverySignalClientToServer_data();
    void relaysEverySignalClientToServer();
    void omittedArgumentsArriveAsDefaults();
    void recordsSurviveQueuedConnections_data();
    void recordsSurviveQueuedConnections();
};

void TestMessageBus::declaresExactlyTheseSignals_data()
{
    QTest::addColumn<QByteArray>("interface");
    QTest::newRow("engine commands") << QByteArray("engine");
    QTest::newRow("gui notifications") << QByteArray("gui");
}

void TestMessageBus::declaresExactlyTheseSignals()
{
    QFETCH(QByteArray, interface);
    const bool engine = interface == "engine";
    QStringList expected;
    if (engine)
        std::copy(std::begin(EngineCommands), std::end(EngineCommands), std::back_inserter(expected));
    else
        std::copy(std::begin(GuiNotifications), std::end(GuiNotifications), std::back_inserter(expected));
    QStringList declared;
    const QMetaObject& meta = engine ? EngineInterface::staticMetaObject : GuiInterface::staticMetaObject;
    for (const QMetaMethod& signal : declaredSignals(meta))
        declared << declaration(signal);
    QCOMPARE(declared, expected);
    // The fixed counts also fail when a table and its interface gain or lose a signal together.
    QCOMPARE(declared.size(), engine ? 89 : 36);
}

void TestMessageBus::relaysEverySignalClientToServer_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<QString>("signature");
    // One row per table entry; the row name holds the interface and the full declaration, so a
    // failure names the exact signal.
    for (const char* signature : EngineCommands)
        QTest::newRow(qPrintable("EngineInterface::" + QString(signature))) << true << QString(signature);
    for (const char* signature : GuiNotifications)
        QTest::newRow(qPrintable("GuiInterface::" + QString(signature))) << false << QString(signature);
}

void TestMessageBus::relaysEverySignalClientToServer()
{
    QFETCH(bool, engine);
    QFETCH(QString, signature);

    // Declared in this order so that the transport, built on the two ends, is destroyed before
    // either of them.
    std::unique_ptr<QObject> client, server, transport;
    if (engine) {
        auto c = std::make_unique<EngineClient>();
        auto s = std::make_unique<EngineServer>();
        transport = std::make_unique<EngineTransport>(c.get(), s.get());
        client = std::move(c);
        server = std::move(s);
    } else {
        auto c = std::make_unique<GuiClient>();
        auto s = std::make_unique<GuiServer>();
        transport = std::make_unique<GuiTransport>(c.get(), s.get());
        client = std::move(c);
        server = std::move(s);
    }
    const QMetaObject& meta = engine ? EngineInterface::staticMetaObject : GuiInterface::staticMetaObject;
    int clock = 0;
    // Only the server listener answers reference parameters, so an answer present after a client
    // emit has come through the server.
    Listener onServer(server.get(), meta, &clock, true);
    Listener onClient(client.get(), meta, &clock, false);  // connected after the transport, as widgets are

    QMetaMethod signal;
    // Matched by the same text as the table, so a table entry without a declared signal leaves
    // signal invalid and fails here.
    for (const QMetaMethod& candidate : declaredSignals(meta)) {
        if (declaration(candidate) == signature)
            signal = candidate;
    }
    QVERIFY(signal.isValid());
    const bool relayed = !NotRelayed.contains(signal.name());

    std::vector<std::unique_ptr<Argument>> args;
    for (int i = 0; i < signal.parameterCount(); ++i) {
        args.push_back(std::make_unique<Argument>(signal.parameterTypes().at(i), i));
        QVERIFY2(args.back()->isValid(), "parameter type not registered: " + signal.parameterTypes().at(i));
    }
    emitSignal(client.get(), signal, args);

    const int index = signal.methodIndex();
    QCOMPARE(onClient.calls.value(index).size(), 1);
    QCOMPARE(onServer.calls.value(index).size(), relayed ? 1 : 0);
    // Counts distinct signals across both listeners: a relayed signal gives 1 on each side, 2 in
    // all, and any extra signal triggered by the relay would raise the sum.
    QCOMPARE(onServer.calls.size() + onClient.calls.size(), relayed ? 2 : 1);  // nothing else fired
    if (relayed) {
        const Listener::Call& call = onServer.calls.value(index).first();
        // On the shared clock, the server listener, reached through the transport, must have a
        // smaller order than the client listener connected after it.
        QVERIFY2(call.order < onClient.calls.value(index).first().order, "server receivers run first");
        // Each argument, by position, must reach the server as the same object or as an equal
        // plain value.
        for (std::size_t i = 0; i < args.size(); ++i)
            QVERIFY2(args[i]->arrivedAs(call.args.at(int(i))), qPrintable(QString("argument %1").arg(i)));
    }
    // the answers written into reference parameters are there when the emit returns; a signal
    // that is not relayed reaches no answering receiver from the client
    for (const auto& arg : args)
        QCOMPARE(arg->answered(), relayed || !arg->isReference());

    // emitted on the server, every signal reaches the server's receivers only
    onServer.calls.clear();
    onClient.calls.clear();
    // Fresh arguments, so answers left by the client emit do not count; emitted on the server, the
    // server listener answers every reference itself.
    std::vector<std::unique_ptr<Argument>> again;
    for (int i = 0; i < signal.parameterCount(); ++i)
        again.push_back(std::make_unique<Argument>(signal.parameterTypes().at(i), i));
    emitSignal(server.get(), signal, again);
    QCOMPARE(onServer.calls.value(index).size(), 1);
    QVERIFY(onClient.calls.isEmpty());
    for (const auto& arg : again)
        QVERIFY(arg->answered());
}

// Emits signals with trailing arguments left out and checks what server receivers of the full
// signal get: 0 for toolBarId, a null QString for the microphone id, and an empty message.
void TestMessageBus::omittedArgumentsArriveAsDefaults()
{
    EngineClient engineClient;
    EngineServer engineServer;
    EngineTransport engineTransport(&engineClient, &engineServer);
    GuiClient guiClient;
    GuiServer guiServer;
    GuiTransport guiTransport(&guiClient, &guiServer);

    // Starts at -1 so that a received 0 shows the call arrived.
    int toolBarId = -1;
    QObject::connect(&engineServer, &EngineInterface::deleteObject, [&](int id) { toolBarId = id; });
    emit engineClient.deleteObject();
    QCOMPARE(toolBarId, 0);

    // A non-null start value, so isNull passes only if the receiver overwrote it with a null
    // string.
    QString micID = "unset";
    QObject::connect(&engineServer, &EngineInterface::getAudioCodecParam,
        [&](record::audioCodecParamList& list, int, const QString& mic) {
            micID = mic;
            // The entry appended here reaching the caller's list shows the reference parameter
            // still refers to list after relaying.
            list.append(record::audioCodecParam());
        });
    record::audioCodecParamList list;
    emit engineClient.getAudioCodecParam(list, 86018);
    QVERIFY(micID.isNull());
    QCOMPARE(list.size(), 1);

    QString message = "unset";
    QObject::connect(&guiServer, &GuiInterface::videoDeviceStatus,
        [&](const QString&, nsVideoLM::DeviceKind, nsVideoLM::DeviceStatus, const QString& text) { message = text; });
    emit guiClient.videoDeviceStatus("cam_1", nsVideoLM::DeviceKind::Camera, nsVideoLM::DeviceStatus::RuntimeError);
    QVERIFY(message.isEmpty());

    // an old-style connection to the short form is reached by the full emit as well
    QSignalSpy shortForm(&guiServer, SIGNAL(getMagnifyProperties()));
    emit guiClient.getMagnifyProperties(true, QRectF(1, 2, 3, 4));
    QCOMPARE(shortForm.count(), 1);
}

void TestMessageBus::recordsSurviveQueuedConnections_data()
{
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<QVariant>("value");

    // Pins the default field values, so the "default options" row sends exactly those.
    const record::RecordOptions defaults;
    QCOMPARE(defaults.resolution, 1);  // 480 lines, automatic codecs, no countdown, no limit
    QCOMPARE(defaults.size, QSize(-1, -1));
    QCOMPARE(defaults.videoCodecId, -1);
    QCOMPARE(defaults.audioCodecId, -1);
    QCOMPARE(defaults.countdown.count(), 0);
    QCOMPARE(defaults.recordLimit.count(), 0);
    QCOMPARE(defaults.audio.sampleRate, 0.0f);
    QCOMPARE(defaults.audio.bitRate, -1);

    // Each field here is given a value, so a field lost when the value is copied shows in the
    // comparison.
    record::RecordOptions options;
    options.resolution = 3;
    options.size = QSize(1440, 1080);
    options.fileName = "/tmp/lesson 1.mp4";
    options.countdown = std::chrono::seconds(6);
    options.videoCodecId = 27;
    options.videoCodecName = "h264_vaapi";
    options.audioCodecId = 86018;
    options.audio = record::audioCodecParam{44.1f, 128, 1, false};
    options.audioDelay = -120;
    options.applyZoom = false;
    options.recordLimit = std::chrono::seconds(600);
    const record::InfoMedia mpeg4{"mpeg4", "MPEG-4 part 2", "mp4", 12};
    const record::InfoMedia automatic{"Auto", "Auto", "", -1};

    QTest::newRow("default options") << QByteArray("record::RecordOptions") << QVariant::fromValue(defaults);
    QTest::newRow("full options") << QByteArray("record::RecordOptions") << QVariant::fromValue(options);
    QTest::newRow("status start failed") << QByteArray("record::RecordStatus")
                                         << QVariant::fromValue(record::RecordStatus(record::RecordStatus::StartFailed));
    // The status 17 lies outside the named values, and the copy must keep such a raw value too.
    QTest::newRow("status out of range") << QByteArray("record::RecordStatus")
                                         << QVariant::fromValue(record::RecordStatus(17));
    QTest::newRow("encoder") << QByteArray("record::InfoMedia") << QVariant::fromValue(mpeg4);
    QTest::newRow("encoder list") << QByteArray("QList<record::InfoMedia>")
                                  << QVariant::fromValue(QList<record::InfoMedia>{automatic, mpeg4});
    QTest::newRow("audio parameters") << QByteArray("record::audioCodecParam")
                                      << QVariant::fromValue(record::audioCodecParam{22.05f, -1, 0, true});
    QTest::newRow("audio parameter list")
        << QByteArray("record::audioCodecParamList")
        << QVariant::fromValue(record::audioCodecParamList{{48.0f, 192, 1, false}, {32.0f, 96, 0, true}});
}

void TestMessageBus::recordsSurviveQueuedConnections()
{
    QFETCH(QByteArray, typeName);
    QFETCH(QVariant, value);

    RecordTaker taker;
    // The value goes as a QGenericArgument carrying the type name and a pointer into the variant;
    // a queued call copies it through its metatype before invokeMethod returns.
    QVERIFY(QMetaObject::invokeMethod(&taker, "take", Qt::QueuedConnection,
        QGenericArgument(typeName.constData(), value.constData())));
    QVERIFY(!taker.taken.isValid());  // queued, so the value was copied for later
    // QTRY_VERIFY runs the event loop until the queued take has delivered the value or its timeout
    // passes.
    QTRY_VERIFY(taker.taken.isValid());
    QCOMPARE(taker.taken, value);
}

LUMORA_TEST_MAIN(TestMessageBus)
#include "tst_messagebus.moc"
