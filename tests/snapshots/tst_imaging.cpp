/*
 * Checks two Imaging routines on in-memory QImages. rgbAdd shifts each colour channel of a 32-bit
 * picture by a delta clamped to 0..255 and leaves alpha alone. drawBottomBubble paints a filled
 * disc centred horizontally whose lowest point touches the bottom edge. rgbAdd is run from a data
 * table over both ARGB32 formats, on a view into a wider buffer to test the stride, and on
 * pictures it must leave untouched. The bubble is checked pixel by pixel against the geometry of
 * that circle.
 */
#include "support/testmain.h"

#include "snapshots/imaging.h"

#include <QRegularExpression>

#include <cmath>

class TestImaging : public QObject {
    Q_OBJECT

private slots:
    void rgbAddClampsEachChannel_data();
    void rgbAddClampsEachChannel();
    void rgbAddWalksRowsByStride();
    void rgbAddLeavesOtherDepthsAlone();
    void bottomBubble_data();
    void bottomBubble();
};

void TestImaging::rgbAddClampsEachChannel_data()
{
    QTest::addColumn<uint>("pixel");
    QTest::addColumn<int>("delta");
    QTest::addColumn<uint>("expected");

    QTest::newRow("zero changes nothing") << 0x80123456u << 0 << 0x80123456u;
    QTest::newRow("brighten") << 0xff102030u << 16 << 0xff203040u;
    // 0x0a + 10 gives 0x14, while 0xfa + 10 would be 0x104 and is held at 0xff; the alpha byte
    // takes no part in the sum.
    QTest::newRow("one channel saturates") << 0xff0afa0au << 10 << 0xff14ff14u;
    QTest::newRow("255 saturates all") << 0x40010203u << 255 << 0x40ffffffu;
    QTest::newRow("300 is 255") << 0x40010203u << 300 << 0x40ffffffu;
    QTest::newRow("darken") << 0xff203040u << -16 << 0xff102030u;
    // 0x05 - 16 and 0x10 - 16 floor at 0, while 0xff - 16 gives 0xef.
    QTest::newRow("darken to zero, not below") << 0xff05ff10u << -16 << 0xff00ef00u;
    QTest::newRow("-300 blacks out, alpha stays") << 0x7fffffffu << -300 << 0x7f000000u;
    // The colour channels grow by 5 even though alpha is 0, so the channels are changed whatever
    // the alpha is.
    QTest::newRow("transparent pixel keeps alpha 0") << 0x00102030u << 5 << 0x00152535u;
}

void TestImaging::rgbAddClampsEachChannel()
{
    QFETCH(uint, pixel);
    QFETCH(int, delta);
    QFETCH(uint, expected);

    // Both formats must yield the same words, and rgbAdd must keep the format instead of
    // converting.
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(3, 2, format);
        image.fill(Qt::transparent);
        // Writes the raw 32-bit word through scanLine so each pixel holds exactly the table's
        // value.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pixel;
        }
        Imaging::rgbAdd(image, delta);
        QCOMPARE(image.format(), format);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(uint(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]), expected);
        }
    }
}

void TestImaging::rgbAddWalksRowsByStride()
{
    // A picture over part of a wider one's memory has a stride longer than its width: every
    // row must be reached and nothing right of the width touched.
    QImage wide(8, 4, QImage::Format_ARGB32);
    wide.fill(0xff101010u);
    // Borrows wide's buffer with width 5 but wide's bytesPerLine (8 pixels × 4 bytes = 32), so
    // every change shows through in wide.
    QImage part(wide.bits(), 5, 4, wide.bytesPerLine(), QImage::Format_ARGB32);
    Imaging::rgbAdd(part, 1);
    // Columns 0..4 gain 1 per channel (0x10 becomes 0x11); columns 5..7 keep 0x10.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            QCOMPARE(wide.pixel(x, y), x < 5 ? 0xff111111u : 0xff101010u);
    }
}

void TestImaging::rgbAddLeavesOtherDepthsAlone()
{
    QImage rgb(4, 4, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    const QImage before = rgb.copy();
    // RGB888 is not 32-bit, so rgbAdd must warn and return; ignoreMessage fails the test if that
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("needs a 32-bit picture")));
    Imaging::rgbAdd(rgb, 50);
    QCOMPARE(rgb, before);

    // A null image must pass through both routines and still be null afterwards.
    QImage null;
    Imaging::rgbAdd(null, 50);
    Imaging::drawBottomBubble(null, Qt::red, 4);
    QVERIFY(null.isNull());
}

void TestImaging::bottomBubble_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("diameter");

    QTest::newRow("small dot") << QSize(32, 32) << 8.0;
    QTest::newRow("odd width") << QSize(33, 20) << 6.0;
    // Here centreY = 16 - 20 = -4, so the disc's centre lies above the picture and most pixels
    // fall inside it.
    QTest::newRow("larger than the picture") << QSize(16, 16) << 40.0;
}

void TestImaging::bottomBubble()
{
    QFETCH(QSize, size);
    QFETCH(double, diameter);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QColor colour(0, 200, 0);
    Imaging::drawBottomBubble(image, colour, diameter);

    // For 32x32 with diameter 8, the disc is centred at (16, 28) with radius 4.
    const double centreX = size.width() / 2.0;
    const double centreY = size.height() - diameter / 2.0;
    const double radius = diameter / 2.0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Distance is measured from each pixel's centre, hence the +0.5.
            const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
            const QColor pixel = image.pixelColor(x, y);
            // A band one pixel wide on each side of the radius is left to antialiasing; inside it
            // only the exact colour passes, and outside it only full transparency passes.
            if (distance < radius - 1.0) {
                QCOMPARE(pixel, colour);
            } else if (distance > radius + 1.0) {
                QCOMPARE(pixel.alpha(), 0);
            } else {
                // The antialiased rim: only the bubble's colour, partly covered.
                QVERIFY(pixel.alpha() == 0 || (pixel.red() == 0 && pixel.blue() == 0));
            }
        }
    }
}

LUMORA_TEST_MAIN(TestImaging)
#include "tst_imaging.moc"
