#pragma once

#include <QSize>

namespace corv::ui {

/**
 * The windows' pixel sizes were laid out for an 8-point system font whose average character is
 * 5.5 pixels wide. The factor is the application font's average character width over that,
 * never below 1, so a larger font keeps the layouts' proportions and a smaller one keeps the
 * sizes as they were. Read from the application font on every call: it is cheap, and a font
 * set after start-up counts.
 */
double scaleFactor();

/** The factor for an average character width of `averageCharWidth` pixels. */
double scaleFactorFor(double averageCharWidth);

/** `px` scaled and rounded half away from zero. */
int scaled(int px);
QSize scaled(QSize size);
inline QSize scaled(int width, int height)
{
    return scaled(QSize(width, height));
}

} // namespace corv::ui
