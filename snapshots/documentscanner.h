#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

// Finds the outline of a paper page in a camera picture and straightens the page into an
// upright rectangle. Stateless: callers make one for each use.
//
// scan() and warpImage() are the only ways in from Qt code, and they are the boundary for
// OpenCV's errors: a cv::Exception from any call below them is logged and ends in an empty
// corner list or a null picture, never escapes into a slot.
class DocumentScanner
{
public:
    // The page's four corners in picture pixels, in the order the outline approximation gave
    // them; empty when no page is found or the picture is null.
    std::vector<QPoint> scan(const QImage& picture);

    // The page between the four corners (any order), straightened; a null picture when the
    // picture is null, the corners are not four, or they enclose no area.
    QImage warpImage(const QImage& picture, const QPolygonF& corners);
    QImage warpImage(const QImage& picture, const std::vector<QPoint>& corners);
    QImage warpImage(const QImage& picture, const std::vector<QPointF>& corners);
    QImage warpImage(const QImage& picture, const std::vector<cv::Point>& corners);

    // These throw cv::Exception on bad input; they are reached through the two above.
    void fourPointTransform(const cv::Mat& source, cv::Mat& destination, std::vector<cv::Point> corners);
    // Appends the four points in the order top-left, top-right, bottom-right, bottom-left.
    void orderPoints(std::vector<cv::Point> points, std::vector<cv::Point>& ordered);
    void processImageMedianBlur(const cv::Mat& source, cv::Mat& destination, const int& kernelSize,
        const int& lowThreshold, const int& highThreshold);
    void processImageGray(const cv::Mat& source, cv::Mat& destination, const int& kernelSize, const bool& gaussian,
        const int& lowThreshold, const int& highThreshold, const int& blockSize);
    void resizeToHeight(const cv::Mat& source, cv::Mat& destination, int height);

    cv::Mat qImageToCvMat(const QImage& picture);
    QImage cvMatToQImage(const cv::Mat& matrix);
    QPixmap cvMatToQPixmap(const cv::Mat& matrix);

    std::vector<QPoint> cvPathToQtPath(const std::vector<cv::Point>& path);
    std::vector<cv::Point> qtPathToCvPath(const std::vector<QPoint>& path);
    std::vector<cv::Point> qtPathToCvPath(const std::vector<QPointF>& path);
    std::vector<cv::Point> qtPathToCvPath(const QPolygonF& path);

    double distance(const cv::Point& p, const cv::Point& q);
    // Cosine of the angle at p0 between p0->p1 and p0->p2.
    double angle(const cv::Point& p1, const cv::Point& p2, const cv::Point& p0);

    // Largest absolute area first.
    static bool compareContourAreas(std::vector<cv::Point> a, std::vector<cv::Point> b);
    static bool compareXCords(const cv::Point& p, const cv::Point& q);
    static bool compareYCords(const cv::Point& p, const cv::Point& q);
    static bool compareDistance(const std::pair<cv::Point, cv::Point>& a, const std::pair<cv::Point, cv::Point>& b);

    // Rows of the copy the outline is searched in, whatever the camera's resolution.
    static constexpr int WorkingHeight = 500;

private:
    std::vector<QPoint> scanMatrix(const cv::Mat& picture);
};
