// Feeds bytes through the item format reader as a paste does: the first byte is the kind's
// number (as in the MIME type; taken modulo the kinds), the rest is the blob. It stops on a crash, on an accepted blob
// whose item writes back bytes it then refuses or reads differently, and on a sanitizer report
// while the accepted item is laid out and painted. The program's own messages are dropped
// unless FUZZ_VERBOSE is set.

#include "engine/itemcreator.h"
#include "engine/iteminterface.h"
#include "engine/simpleannottext.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int KindCount = ItemInterface::ImageKind - ItemInterface::TriangleKind + 1;

void filterMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

[[noreturn]] void fail(int kind, const char* what)
{
    std::fprintf(stderr, "kind %d: %s\n", kind, what);
    std::abort();
}

std::unique_ptr<ItemInterface> readItem(int kind, const QByteArray& blob)
{
    std::unique_ptr<ItemInterface> item(ItemCreator::create(kind, nullptr, -1));
    if (!item || !item->deserialize(blob))
        return nullptr;
    return item;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets an argument vector of its own: libFuzzer's flags are none of its business
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    // never destroyed: the platform's screens it tears down at exit would count as leaks
    static auto* application = new QGuiApplication(qtArgc, qtArgv);
    Q_UNUSED(application)
    qInstallMessageHandler(filterMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int kind = ItemInterface::TriangleKind + (data[0] + KindCount - ItemInterface::TriangleKind) % KindCount;
    const QByteArray blob(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    const std::unique_ptr<ItemInterface> item = readItem(kind, blob);
    if (!item)
        return 0;

    const QByteArray written = item->serialise();
    const std::unique_ptr<ItemInterface> again = readItem(kind, written);
    if (!again)
        fail(kind, "an accepted item writes bytes that are refused");
    if (again->serialise() != written)
        fail(kind, "an accepted item reads back differently");

    // What a paste does next: the item is placed, painted, and a text is laid out when edited.
    (void)item->boundingRect();
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->draw(&painter, QTransform());
    painter.end();
    if (kind == ItemInterface::TextKind)
        static_cast<SimpleAnnotText*>(item.get())->recalcPath();
    return 0;
}
