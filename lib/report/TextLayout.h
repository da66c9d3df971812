#pragma once

#include "ReportModel.h"

#include <QFont>
#include <QStringList>

namespace corv::report {

/** Font of a spec with hinting off, so that widths scale the same on screen, paper and PDF. */
QFont makeFont(const FontSpec &spec);

/** Height of one line of the font, in millimetres. */
double lineHeightMm(const FontSpec &spec);
/** Width of a text in the font, in millimetres. */
double textWidthMm(const FontSpec &spec, const QString &text);

/** Lines of text for a box width; with wordWrap off only line breaks split it. */
QStringList layoutLines(const QString &text, const FontSpec &spec, double widthMm, bool wordWrap);

} // namespace corv::report
