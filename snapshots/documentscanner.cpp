/*
 * Finds the four corners of a page in a photo and straightens the page with a perspective warp,
 * converting between QImage and cv::Mat on the way. scan() shrinks the picture to WorkingHeight
 * and turns it into a dilated edge mask. It simplifies each outer contour to a polygon and
 * returns, scaled back to full size, the largest convex quadrilateral that covers between 1 and 95
 * percent of the area. warpImage() orders the corners and maps them onto an upright rectangle
 * sized by the longer opposite sides. Both paths end OpenCV exceptions in guarded(), which logs
 * them and returns an empty result.
 */
#include "snapshots/documentscanner.h"

#include "snapshots/snapshotslog.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The single place where OpenCV's exceptions stop.
template <typename Result, typename Work>
Result guarded(const char* what, Result fallback, Work&& work)
{
    // OpenCV errors and other standard exceptions are logged under `what` and become `fallback`;
    // anything not derived from std::exception still propagates.
    try {
        return work();
    } catch (const cv::Exception& error) {
        qCWarning(lcSnapshots) << "Document scanner:" << what << "failed:" << error.what();
    } catch (const std::exception& error) {
        qCWarning(lcSnapshots) << "Document scanner:" << what << "failed:" << error.what();
    }
    return fallback;
}

// Lower and upper bound, in percent of the working picture, of the area a page may take.
constexpr float MinPageShare = 1.0f;
constexpr float MaxPageShare = 95.0f;

} // namespace

std::vector<QPoint> DocumentScanner::scan(const QImage& picture)
{
    // An empty vector comes back on any OpenCV failure.
    return guarded("scan", std::vector<QPoint>(), [&] { return scanMatrix(qImageToCvMat(picture)); });
}

std::vector<QPoint> DocumentScanner::scanMatrix(const cv::Mat& picture)
{
    // An invalid QImage converts to an empty matrix and ends here with no corners.
    if (picture.empty())
        return {};
    // Kept before scaling, because corners found at WorkingHeight are multiplied back by
    // fullHeight / WorkingHeight.
    const int fullHeight = picture.rows;
    cv::Mat scaled;
    resizeToHeight(picture, scaled, WorkingHeight);

    cv::Mat edges;
    // Kernel 3 and Canny thresholds 20 and 140 yield a binary edge mask for findContours.
    processImageMedianBlur(scaled, edges, 3, 20, 140);

    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // RETR_EXTERNAL keeps only outer outlines, so the lines printed inside a page add no contours
    // of their own.
    cv::findContours(edges, contours, hierarchy, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    std::vector<std::vector<cv::Point>> approximations;
    approximations.reserve(contours.size());
    for (const auto& contour : contours) {
        std::vector<cv::Point> approximation;
        // The tolerance is 2 percent of the closed perimeter: a 1000-pixel outline may deviate by
        // 20 pixels, so a slightly ragged page edge can collapse into four vertices.
        cv::approxPolyDP(contour, approximation, 0.02 * cv::arcLength(contour, true), true);
        approximations.push_back(std::move(approximation));
    }
    // Sorted largest area first, so the first quadrilateral that passes the checks below is the
    // biggest candidate.
    std::sort(approximations.begin(), approximations.end(), compareContourAreas);

    const float workingArea = float(scaled.rows) * float(scaled.cols);
    for (const auto& approximation : approximations) {
        if (approximation.size() != 4)
            continue;
        // Example: on a 500 x 400 working picture, a quadrilateral of area 30000 has a share of
        // 30000 / 200000 · 100 = 15.
        const float share = float(std::fabs(cv::contourArea(approximation))) / workingArea * 100.0f;
        // Both bounds are exclusive. Concave shapes are skipped too.
        if (share <= MinPageShare || share >= MaxPageShare || !cv::isContourConvex(approximation))
            continue;
        // One factor serves x and y because resizeToHeight keeps the aspect ratio, apart from the
        // truncated width. For a working height of 500 and a 2000-row photo the factor is 4, so
        // (100, 37) becomes (400, 148).
        const double factor = double(fullHeight) / WorkingHeight;
        std::vector<QPoint> corners;
        // Corners are rounded to the nearest pixel and keep approxPolyDP's order; they are not
        // sorted.
        for (const auto& point : approximation)
            corners.emplace_back(int(std::nearbyint(point.x * factor)), int(std::nearbyint(point.y * factor)));
        return corners;
    }
    // With no convex quadrilateral in range the result is empty, the same as after a failure.
    return {};
}

QImage DocumentScanner::warpImage(const QImage& picture, const QPolygonF& corners)
{
    // The QPointF conversion truncates coordinates towards zero rather than rounding them.
    return warpImage(picture, qtPathToCvPath(corners));
}

QImage DocumentScanner::warpImage(const QImage& picture, const std::vector<QPoint>& corners)
{
    return warpImage(picture, qtPathToCvPath(corners));
}

QImage DocumentScanner::warpImage(const QImage& picture, const std::vector<QPointF>& corners)
{
    return warpImage(picture, qtPathToCvPath(corners));
}

QImage DocumentScanner::warpImage(const QImage& picture, const std::vector<cv::Point>& corners)
{
    // Checked before guarded(), so a wrong input is logged with its cause rather than as an OpenCV
    // error.
    if (picture.isNull() || corners.size() != 4) {
        qCWarning(lcSnapshots) << "Document scanner: nothing to straighten (picture null:" << picture.isNull()
                               << "corners:" << corners.size() << ")";
        return {};
    }
    // A null image comes back on any OpenCV failure, including corners that enclose no area.
    return guarded("warp", QImage(), [&] {
        cv::Mat straightened;
        fourPointTransform(qImageToCvMat(picture), straightened, corners);
        return cvMatToQImage(straightened);
    });
}

void DocumentScanner::fourPointTransform(const cv::Mat& source, cv::Mat& destination, std::vector<cv::Point> corners)
{
    std::vector<cv::Point> ordered;
    // The order makes `from` match the corners of `to` point by point; another order would mirror
    // or twist the page.
    orderPoints(corners, ordered);
    const cv::Point& tl = ordered[0];
    const cv::Point& tr = ordered[1];
    const cv::Point& br = ordered[2];
    const cv::Point& bl = ordered[3];

    // Each output side takes the longer of its two opposite sides, so a page seen at an angle is
    // not shrunk. Example: a bottom of 300 and a top of 280 give a width of 300.
    const double width = std::max(distance(br, bl), distance(tr, tl));
    const double height = std::max(distance(tr, br), distance(tl, bl));
    // Corners on one line or one point leave no page, and a singular transform would not say so.
    if (int(width) < 1 || int(height) < 1 || std::fabs(cv::contourArea(ordered)) < 1.0)
        CV_Error(cv::Error::StsBadSize, "the corners enclose no area");

    const std::vector<cv::Point2f> from{cv::Point2f(tl), cv::Point2f(tr), cv::Point2f(br), cv::Point2f(bl)};
    const std::vector<cv::Point2f> to{cv::Point2f(0, 0), cv::Point2f(float(width - 1), 0),
        cv::Point2f(float(width - 1), float(height - 1)), cv::Point2f(0, float(height - 1))};
    // Solves the eight unknowns of the homography from the four point pairs with LU decomposition.
    const cv::Mat transform = cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
    // Output pixels that map outside the source are filled with zeros in every channel.
    cv::warpPerspective(source, destination, transform, cv::Size(int(width), int(height)), cv::INTER_LINEAR,
        cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
}

void DocumentScanner::orderPoints(std::vector<cv::Point> points, std::vector<cv::Point>& ordered)
{
    // Raised as a cv::Exception, which guarded() in warpImage turns into a null image.
    if (points.size() != 4)
        CV_Error(cv::Error::StsBadArg, "four corners are needed");
    // Stable sorts: equal keys keep their input order.
    std::stable_sort(points.begin(), points.end(), compareXCords);
    // After the sort by x, the first two points are the left corners; the one with the smaller y
    // becomes top-left.
    std::vector<cv::Point> left{points[0], points[1]};
    std::stable_sort(left.begin(), left.end(), compareYCords);
    const cv::Point topLeft = left[0];
    const cv::Point bottomLeft = left[1];
    // Of the two right corners, the nearer to top-left is top-right and the farther, across the
    // diagonal, is bottom-right. Example: with top-left (0,0), right corners (100,0) and (100,150)
    // lie 100 and about 180 away, so (100,0) is top-right.
    std::vector<std::pair<cv::Point, cv::Point>> toRight{{topLeft, points[2]}, {topLeft, points[3]}};
    std::stable_sort(toRight.begin(), toRight.end(), compareDistance);
    ordered.push_back(topLeft);
    ordered.push_back(toRight[0].second);
    ordered.push_back(toRight[1].second);
    ordered.push_back(bottomLeft);
}

void DocumentScanner::processImageMedianBlur(const cv::Mat& source, cv::Mat& destination, const int& kernelSize,
    const int& lowThreshold, const int& highThreshold)
{
    // Built from kernelSize for the dilation; the median blur uses its own fixed aperture of 7.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernelSize, kernelSize), cv::Point(-1, -1));
    cv::Mat blurred;
    cv::medianBlur(source, blurred, 7);
    cv::Mat edges;
    cv::Canny(blurred, edges, lowThreshold, highThreshold, 3, true);
    cv::Mat levels;
    // With THRESH_OTSU the given 70 is replaced by the level that Otsu's method computes.
    cv::threshold(edges, levels, 70, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // Two dilation passes thicken and join broken edge segments, so findContours finds closed
    // outlines.
    cv::dilate(levels, destination, kernel, cv::Point(-1, -1), 2, cv::BORDER_REPLICATE, cv::Scalar(1, 0, 0, 0));
}

void DocumentScanner::processImageGray(const cv::Mat& source, cv::Mat& destination, const int& kernelSize,
    const bool& gaussian, const int& lowThreshold, const int& highThreshold, const int& blockSize)
{
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernelSize, kernelSize), cv::Point(-1, -1));
    cv::Mat grey;
    // Expects four channels in B, G, R, A order, as qImageToCvMat yields for 32-bit pictures on
    // little-endian machines.
    cv::cvtColor(source, grey, cv::COLOR_BGRA2GRAY);
    cv::Mat eroded;
    cv::erode(grey, eroded, kernel);
    cv::Mat opened;
    cv::morphologyEx(eroded, opened, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::Mat closed;
    cv::morphologyEx(opened, closed, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::Mat edges;
    cv::Canny(closed, edges, lowThreshold, highThreshold, 3, false);
    // OpenCV requires blockSize to be odd and greater than 1; the constant 2 is subtracted from
    // each local mean.
    cv::adaptiveThreshold(edges, destination, 255, gaussian ? cv::ADAPTIVE_THRESH_GAUSSIAN_C : cv::ADAPTIVE_THRESH_MEAN_C,
        cv::THRESH_BINARY_INV, blockSize, 2);
}

void DocumentScanner::resizeToHeight(const cv::Mat& source, cv::Mat& destination, int height)
{
    // The width follows the aspect ratio and is truncated: 1000 x 750 scaled to a height of 500
    // gives 500 / 750 · 1000 = 666.67, so 666.
    const int width = int((double(height) / source.rows) * source.cols);
    cv::resize(source, destination, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
}

cv::Mat DocumentScanner::qImageToCvMat(const QImage& picture)
{
    // 32-bit Qt pictures hold B, G, R, A in memory on little-endian machines, which matches
    // OpenCV's BGR(A) order.
    switch (picture.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_RGB32: {
        const cv::Mat wrapped(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
            size_t(picture.bytesPerLine()));
        // Cloned because the wrapper only borrows the QImage's pixels.
        return wrapped.clone();
    }
    case QImage::Format_RGB888: {
        const cv::Mat wrapped(picture.height(), picture.width(), CV_8UC3, const_cast<uchar*>(picture.constBits()),
            size_t(picture.bytesPerLine()));
        cv::Mat converted;
        // Qt's RGB888 stores R, G, B in memory, while OpenCV expects B, G, R.
        cv::cvtColor(wrapped, converted, cv::COLOR_RGB2BGR);
        return converted;
    }
    default: {
        // Any other format goes through ARGB32 first; the converted image lives only in this
        // scope, hence the clone.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        const cv::Mat wrapped(argb.height(), argb.width(), CV_8UC4, const_cast<uchar*>(argb.constBits()),
            size_t(argb.bytesPerLine()));
        return wrapped.clone();
    }
    }
}

QImage DocumentScanner::cvMatToQImage(const cv::Mat& matrix)
{
    // The QImage only points at the matrix's data, so every case copies it before returning,
    // letting the result outlive `matrix`.
    const auto over = [&](QImage::Format format) {
        return QImage(matrix.data, matrix.cols, matrix.rows, int(matrix.step), format);
    };
    switch (matrix.type()) {
    case CV_8UC1:
        return over(QImage::Format_Grayscale8).copy();
    case CV_8UC3:
        // rgbSwapped() both copies the pixels and turns B, G, R into Qt's R, G, B.
        return over(QImage::Format_RGB888).rgbSwapped();
    case CV_8UC4:
        return over(QImage::Format_ARGB32).copy();
    default:
        qCWarning(lcSnapshots) << "cvMatToQImage() - cv::Mat image type not handled in switch:" << matrix.type();
        // Any other type, such as float or 16-bit, gives a null image.
        return {};
    }
}

QPixmap DocumentScanner::cvMatToQPixmap(const cv::Mat& matrix)
{
    return QPixmap::fromImage(cvMatToQImage(matrix));
}

std::vector<QPoint> DocumentScanner::cvPathToQtPath(const std::vector<cv::Point>& path)
{
    std::vector<QPoint> result;
    result.reserve(path.size());
    for (const auto& point : path)
        result.emplace_back(point.x, point.y);
    return result;
}

std::vector<cv::Point> DocumentScanner::qtPathToCvPath(const std::vector<QPoint>& path)
{
    std::vector<cv::Point> result;
    result.reserve(path.size());
    for (const auto& point : path)
        result.emplace_back(point.x(), point.y());
    return result;
}

std::vector<cv::Point> DocumentScanner::qtPathToCvPath(const std::vector<QPointF>& path)
{
    std::vector<cv::Point> result;
    result.reserve(path.size());
    // int() truncates towards zero: (3.9, -0.5) becomes (3, 0).
    for (const auto& point : path)
        result.emplace_back(int(point.x()), int(point.y()));
    return result;
}

std::vector<cv::Point> DocumentScanner::qtPathToCvPath(const QPolygonF& path)
{
    return qtPathToCvPath(std::vector<QPointF>(path.cbegin(), path.cend()));
}

double DocumentScanner::distance(const cv::Point& p, const cv::Point& q)
{
    const int dx = p.x - q.x;
    const int dy = p.y - q.y;
    // Euclidean distance in pixels.
    return std::sqrt(double(dx * dx + dy * dy));
}

double DocumentScanner::angle(const cv::Point& p1, const cv::Point& p2, const cv::Point& p0)
{
    const double dx1 = p1.x - p0.x;
    const double dy1 = p1.y - p0.y;
    const double dx2 = p2.x - p0.x;
    const double dy2 = p2.y - p0.y;
    // This is the cosine of the angle at p0 between the vectors to p1 and p2: 0 when they are
    // perpendicular, 1 when they point the same way. The 1e-10 keeps a zero-length vector from
    // dividing by zero and gives 0.
    return (dx1 * dx2 + dy1 * dy2) / std::sqrt((dx1 * dx1 + dy1 * dy1) * (dx2 * dx2 + dy2 * dy2) + 1e-10);
}

bool DocumentScanner::compareContourAreas(std::vector<cv::Point> a, std::vector<cv::Point> b)
{
    // A greater-than test, so a sort with it puts the largest absolute area first.
    return std::fabs(cv::contourArea(a)) > std::fabs(cv::contourArea(b));
}

bool DocumentScanner::compareXCords(const cv::Point& p, const cv::Point& q)
{
    return p.x < q.x;
}

bool DocumentScanner::compareYCords(const cv::Point& p, const cv::Point& q)
{
    return p.y < q.y;
}

bool DocumentScanner::compareDistance(const std::pair<cv::Point, cv::Point>& a, const std::pair<cv::Point, cv::Point>& b)
{
    const auto length = [](const std::pair<cv::Point, cv::Point>& pair) {
        const int dx = pair.first.x - pair.second.x;
        const int dy = pair.first.y - pair.second.y;
        return std::sqrt(double(dx * dx + dy * dy));
    };
    // Orders pairs by the length of the segment between their two points.
    return length(a) < length(b);
}
