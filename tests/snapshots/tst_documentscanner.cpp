/*
 * Checks DocumentScanner on synthetic pictures from documentOnDesk. scan() must return a page's
 * four corners or nothing, orderPoints() must sort corners from the top left clockwise, and
 * warpImage() must cut the page out upright whatever the corner order or input format. Each data
 * slot feeds rows through QTest columns and QFETCH to the slot of the same name, and every test
 * uses a fresh DocumentScanner, so nothing carries over between rows. Found corners are matched as
 * a set within a tolerance that grows with the picture's height. Bad input must give an empty
 * corner list or a null image.
 */
#include "support/documentpage.h"
#include "support/testmain.h"

#include "snapshots/documentscanner.h"

#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>

// Lets std::vector<int> serve as a QTest data column, which orderPointsIsTopLeftClockwise_data
// needs for its permutations.
Q_DECLARE_METATYPE(std::vector<int>)

using testsupport::documentOnDesk;
using testsupport::turnedRect;

// QTest runs these private slots in order, and each _data slot supplies the rows for the slot
// named without the suffix.
class TestDocumentScanner : public QObject {
    Q_OBJECT

private slots:
    void scanFindsPage_data();
    void scanFindsPage();
    void scanFindsNothing_data();
    void scanFindsNothing();
    void orderPointsIsTopLeftClockwise_data();
    void orderPointsIsTopLeftClockwise();
    void warpTakesLongerEdges();
    void warpIgnoresCornerOrder();
    void warpKeepsFormat_data();
    void warpKeepsFormat();
    void badInputGivesNullPicture_data();
    void badInputGivesNullPicture();
    void unknownMatrixTypeGivesNullPicture();
};

namespace {

// Each expected corner has its own found corner within the tolerance (corners as a set).
bool sameCorners(const std::vector<QPoint>& found, const QPolygonF& expected, qreal tolerance)
{
    // Only the first four expected points are used, so a closed five-point polygon also passes
    // this guard.
    if (found.size() != 4 || expected.size() < 4)
        return false;
    // A found corner marked used cannot serve a second expected corner, so two expected corners
    // near one found point make the match fail.
    std::vector<bool> used(4, false);
    for (int i = 0; i < 4; ++i) {
        int best = -1;
        // Starting at the tolerance means only found corners within it can be chosen; the nearest
        // unused one wins, and on equal distances the later index does.
        qreal bestDistance = tolerance;
        for (int j = 0; j < 4; ++j) {
            const qreal d = QLineF(expected[i], QPointF(found[size_t(j)])).length();
            if (!used[size_t(j)] && d <= bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (best < 0)
            return false;
        used[size_t(best)] = true;
    }
    return true;
}

// A rectangle's four corners (QPolygonF(QRectF) closes the outline with a fifth).
QPolygonF quad(const QRectF& rect)
{
    // Listed top left, top right, bottom right, bottom left: the order orderPoints is expected to
    // produce below.
    return QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
}

// Formats corners as space-separated "(x, y)" pairs for failure messages; an empty list gives an
// empty string.
QString describe(const std::vector<QPoint>& corners)
{
    QStringList parts;
    for (const QPoint& p : corners)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

}  // namespace

void TestDocumentScanner::scanFindsPage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPolygonF>("page");
    QTest::addColumn<int>("noise");

    const QSize hd(1920, 1080);
    QTest::newRow("upright") << hd << quad(QRectF(600, 200, 700, 700)) << 0;
    QTest::newRow("rotated 20 degrees") << hd << turnedRect(QPointF(960, 540), 560, 760, 20) << 0;
    QTest::newRow("rotated -35 degrees") << hd << turnedRect(QPointF(900, 560), 500, 700, -35) << 0;
    QTest::newRow("perspective") << hd
                                 << QPolygonF({QPointF(700, 150), QPointF(1250, 180), QPointF(1450, 950),
                                        QPointF(450, 900)})
                                 << 0;
    // The last column is the noise level handed to documentOnDesk; the other rows pass 0 for none.
    QTest::newRow("noisy") << hd << turnedRect(QPointF(960, 540), 600, 800, 8) << 24;
    QTest::newRow("small picture") << QSize(640, 360) << quad(QRectF(200, 60, 240, 240)) << 0;
    QTest::newRow("2160p") << QSize(3840, 2160) << turnedRect(QPointF(1900, 1100), 1200, 1600, 12) << 0;
    // Just above the smallest share a page may take (1 % of the picture).
    QTest::newRow("small page") << hd << quad(QRectF(900, 470, 180, 160)) << 0;
    // Just below the largest share (95 %).
    QTest::newRow("large page") << hd << quad(QRectF(40, 20, 1840, 1040)) << 0;
}

void TestDocumentScanner::scanFindsPage()
{
    QFETCH(QSize, size);
    QFETCH(QPolygonF, page);
    QFETCH(int, noise);

    // The tolerance is six working-copy pixels scaled back to picture pixels, plus two, so it
    // grows in step with height: the 2160p row allows twice the scaled part of the 1080p rows.
    const std::vector<QPoint> corners = DocumentScanner().scan(documentOnDesk(size, page, noise));
    // A pixel of the working copy is H / 500 picture pixels; the outline may be off by a few.
    const qreal tolerance = 6.0 * size.height() / DocumentScanner::WorkingHeight + 2;
    QVERIFY2(sameCorners(corners, page, tolerance), qPrintable(describe(corners)));
}

void TestDocumentScanner::scanFindsNothing_data()
{
    QTest::addColumn<QImage>("picture");

    const QSize hd(1920, 1080);
    // A null image must give no corners rather than fail.
    QTest::newRow("null picture") << QImage();
    QTest::newRow("empty desk") << documentOnDesk(hd, QPolygonF());
    QTest::newRow("noisy empty desk") << documentOnDesk(hd, QPolygonF(), 24);
    // 120 × 120 = 14 400 pixels is about 0.69 % of 1920 × 1080 = 2 073 600, below the 20 736 that
    // 1 % needs; the small page row above has 180 × 160 = 28 800.
    QTest::newRow("page under 1 %") << documentOnDesk(hd, quad(QRectF(900, 500, 120, 120)));
    // 1900 × 1068 = 2 029 200 pixels is about 97.9 % of the picture, above 95 %; the large page
    // row above has 1840 × 1040 = 1 913 600, about 92.3 %.
    QTest::newRow("page over 95 %") << documentOnDesk(hd, quad(QRectF(10, 6, 1900, 1068)));
    // A white disc of radius 350 covers about 384 800 pixels, some 18.6 % of the picture and
    // inside the allowed share, so only its lack of corners can make scan() reject it. The lambda
    // is called at once to yield the row's image.
    QTest::newRow("a disc, not four corners") << [&] {
        QImage image = documentOnDesk(hd, QPolygonF());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(960, 540), 350, 350);
        return image;
    }();
}

void TestDocumentScanner::scanFindsNothing()
{
    QFETCH(QImage, picture);
    const std::vector<QPoint> corners = DocumentScanner().scan(picture);
    QVERIFY2(corners.empty(), qPrintable(describe(corners)));
}

void TestDocumentScanner::orderPointsIsTopLeftClockwise_data()
{
    QTest::addColumn<std::vector<int>>("permutation");

    QTest::newRow("already ordered") << std::vector<int>{0, 1, 2, 3};
    QTest::newRow("br tl bl tr") << std::vector<int>{2, 0, 3, 1};
    QTest::newRow("reversed") << std::vector<int>{3, 2, 1, 0};
    QTest::newRow("tr bl tl br") << std::vector<int>{1, 3, 0, 2};
}

void TestDocumentScanner::orderPointsIsTopLeftClockwise()
{
    QFETCH(std::vector<int>, permutation);
    // A slanted page, so that neither x nor y alone gives the order.
    const std::vector<cv::Point> ordered{{120, 80}, {520, 140}, {480, 600}, {90, 560}};
    std::vector<cv::Point> shuffled;
    for (int index : permutation)
        shuffled.push_back(ordered[size_t(index)]);
    std::vector<cv::Point> result;
    // orderPoints fills the out-parameter from shuffled; the check needs exactly four points, each
    // equal to the matching entry of ordered.
    DocumentScanner().orderPoints(shuffled, result);
    QCOMPARE(result.size(), size_t(4));
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(QPoint(result[i].x, result[i].y), QPoint(ordered[i].x, ordered[i].y));
}

void TestDocumentScanner::warpTakesLongerEdges()
{
    // Top edge 400 long, bottom 420; left 300, right 310.
    const QImage picture = documentOnDesk(QSize(800, 600), QPolygonF());
    // The picture is a bare desk, since only the output size is checked, and that size comes from
    // the longer of each pair of opposite edges.
    const QImage page = DocumentScanner().warpImage(
        picture, std::vector<QPoint>{{100, 100}, {500, 100}, {510, 410}, {90, 400}});
    QCOMPARE(page.width(), 420);
    // The right edge runs from (500, 100) to (510, 410), so its length is √(10² + 310²) ≈ 310.16,
    // longer than the left edge's ≈ 300.17; int() truncates it to 310. The width 420 is the bottom
    // edge, from x = 90 to 510.
    QCOMPARE(page.height(), int(std::sqrt(10.0 * 10 + 310 * 310)));
}

void TestDocumentScanner::warpIgnoresCornerOrder()
{
    const QPolygonF corners({QPointF(610, 210), QPointF(1290, 230), QPointF(1310, 880), QPointF(590, 860)});
    const QImage picture = documentOnDesk(QSize(1920, 1080), corners, 10);
    DocumentScanner scanner;
    // The reference warp takes the corners in top-left clockwise order; the later calls reorder
    // them and must give a pixel-identical image.
    const QImage reference = scanner.warpImage(picture, corners);
    QVERIFY(!reference.isNull());
    // The page fills the result: its centre shows the paper, not the desk.
    QVERIFY(qRed(reference.pixel(reference.width() / 2, reference.height() / 2 + 60)) > 200);
    // Bottom right, top left, bottom left, top right.
    const QPolygonF shuffled({corners[2], corners[0], corners[3], corners[1]});
    QCOMPARE(scanner.warpImage(picture, shuffled), reference);
    const std::vector<QPointF> asVector{corners[3], corners[2], corners[1], corners[0]};
    // The std::vector<QPointF> overload, with the corners reversed, must agree with the QPolygonF
    // one.
    QCOMPARE(scanner.warpImage(picture, asVector), reference);
}

void TestDocumentScanner::warpKeepsFormat_data()
{
    // 32-bit inputs and grey come out as ARGB32, while RGB888 keeps its format.
    QTest::addColumn<QImage::Format>("input");
    QTest::addColumn<QImage::Format>("output");

    QTest::newRow("RGB32 camera frame") << QImage::Format_RGB32 << QImage::Format_ARGB32;
    QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied << QImage::Format_ARGB32;
    QTest::newRow("RGB888") << QImage::Format_RGB888 << QImage::Format_RGB888;
    QTest::newRow("grey") << QImage::Format_Grayscale8 << QImage::Format_ARGB32;
}

void TestDocumentScanner::warpKeepsFormat()
{
    QFETCH(QImage::Format, input);
    QFETCH(QImage::Format, output);

    // Distinct red, green and blue, so a swapped channel shows.
    QImage picture(200, 100, input);
    picture.fill(QColor(200, 120, 40));
    // The rectangle is 100 × 60, which the page size must equal exactly.
    const QImage page = DocumentScanner().warpImage(picture, quad(QRectF(20, 10, 100, 60)));
    QCOMPARE(page.format(), output);
    QCOMPARE(page.size(), QSize(100, 60));
    // The picture is one colour throughout, so any source pixel serves; the comparison shows
    // whether a channel was swapped or lost in the conversions.
    QCOMPARE(page.pixelColor(50, 30), picture.pixelColor(60, 40));
}

void TestDocumentScanner::badInputGivesNullPicture_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPolygonF>("corners");

    const QImage frame = documentOnDesk(QSize(640, 480), QPolygonF());
    // Used only in the row whose picture is null.
    const QPolygonF fine(QRectF(10, 10, 100, 100));
    QTest::newRow("no camera picture") << QImage() << fine;
    QTest::newRow("three corners") << frame << QPolygonF({QPointF(1, 1), QPointF(50, 1), QPointF(50, 50)});
    QTest::newRow("no corners") << frame << QPolygonF();
    // Four equal points give edges of length zero.
    QTest::newRow("one point four times") << frame << QPolygonF(QVector<QPointF>(4, QPointF(30, 30)));
    // Points on one line enclose no area, so no page can be cut from them.
    QTest::newRow("on one line") << frame
                                 << QPolygonF({QPointF(0, 5), QPointF(100, 5), QPointF(200, 5), QPointF(300, 5)});
}

void TestDocumentScanner::badInputGivesNullPicture()
{
    QFETCH(QImage, picture);
    QFETCH(QPolygonF, corners);
    QVERIFY(DocumentScanner().warpImage(picture, corners).isNull());
}

void TestDocumentScanner::unknownMatrixTypeGivesNullPicture()
{
    // ignoreMessage fails the slot if no warning matching the pattern arrives, and keeps that
    // warning out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cv::Mat image type not handled"));
    // A single-channel float matrix, a type the conversion does not handle.
    QVERIFY(DocumentScanner().cvMatToQImage(cv::Mat(10, 10, CV_32FC1, cv::Scalar(0.5))).isNull());
}

LUMORA_TEST_MAIN(TestDocumentScanner)
#include "tst_documentscanner.moc"
