// Text layout: a text of 100, 1,000 and 8,000 characters laid out into a frame tall enough for
// every line, and the relayouts of a 2,000-character text while its frame is dragged narrower
// and wider. Goals: the cost per character stays flat (8,000 characters within 10x the time of
// 1,000), and no relayout of the drag takes longer than one frame (16 ms).

#include "engine/simpleannottext.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double FrameMs = 16.0;
constexpr double GrowthLimit = 10.0;

// Words of two to nine letters with a line break now and then, `length` characters in all.
QString sampleText(int length)
{
    QString text;
    text.reserve(length);
    int word = 0;
    while (text.size() < length) {
        const int letters = 2 + word % 8;
        for (int i = 0; i < letters && text.size() < length; ++i)
            text += QChar(QLatin1Char('a' + (word * 7 + i) % 26));
        if (text.size() < length)
            text += (++word % 23 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

std::unique_ptr<SimpleAnnotText> framedText(const QRectF& frame)
{
    auto text = std::make_unique<SimpleAnnotText>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(14);
    text->setFontItem(font);
    text->beginDrawByMouse(frame.topLeft());
    text->continueDrawByMouse(frame.bottomRight(), false);
    text->endDrawByMouse(frame.bottomRight());
    return text;
}

double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// The fastest of several layouts of a fresh text of `length` characters, in milliseconds.
double layoutMs(int length)
{
    const QString sample = sampleText(length);
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        auto text = framedText(QRectF(0, 0, 1200, 1000000));
        QElapsedTimer timer;
        timer.start();
        text->setText(sample);
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    return fastest(runs);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    layoutMs(100);  // loads the font before anything is timed

    const double ms100 = layoutMs(100);
    const double ms1000 = layoutMs(1000);
    const double ms8000 = layoutMs(8000);
    std::printf("layout: 100 chars %.2f ms (%.2f us/char), 1000 chars %.2f ms (%.2f us/char), "
                "8000 chars %.2f ms (%.2f us/char)\n",
                ms100, ms100 * 10, ms1000, ms1000, ms8000, ms8000 / 8);

    // A drag on the frame's right edge: the frame narrows to a third and widens back, each
    // step rebreaking and repainting the lines that fit into 800 x 900.
    auto text = framedText(QRectF(0, 0, 800, 900));
    text->setText(sampleText(2000));
    std::vector<double> steps;
    double width = 800;
    for (int i = 0; i < 60; ++i) {
        const double next = i < 30 ? width * 0.965 : width / 0.965;
        QElapsedTimer timer;
        timer.start();
        text->setTransformItem(QTransform::fromScale(next / width, 1));
        steps.push_back(timer.nsecsElapsed() / 1e6);
        width = next;
    }
    std::sort(steps.begin(), steps.end());
    const double slowest = steps.back();

    const double growth = ms8000 / ms1000;
    const bool flat = growth <= GrowthLimit;
    const bool smooth = slowest < FrameMs;
    std::printf("8000 / 1000 chars: %.2fx (goal <= %.0fx): %s; resize drag of 2000 chars: median %.2f ms, "
                "slowest %.2f ms of %zu steps (goal < %.0f ms): %s\n",
                growth, GrowthLimit, flat ? "met" : "NOT MET", steps[steps.size() / 2], slowest, steps.size(),
                FrameMs, smooth ? "met" : "NOT MET");
    return flat && smooth ? 0 : 1;
}
