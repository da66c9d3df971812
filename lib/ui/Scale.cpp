/*
 * Turns layout pixel sizes into those for the present application font.
 */
#include "Scale.h"

#include <QApplication>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace corv::ui {

namespace {
constexpr double BaseCharWidth = 5.5;
}

double scaleFactorFor(double averageCharWidth)
{
    return std::max(1.0, averageCharWidth / BaseCharWidth);
}

double scaleFactor()
{
    return scaleFactorFor(QFontMetricsF(QApplication::font()).averageCharWidth());
}

int scaled(int px)
{
    // With characters 6.6 pixels wide the factor is 1.2, so 13 becomes 15.6 and then 16.
    return int(std::lround(px * scaleFactor()));
}

QSize scaled(QSize size)
{
    const double f = scaleFactor();
    return QSize(int(std::lround(size.width() * f)), int(std::lround(size.height() * f)));
}

} // namespace corv::ui
