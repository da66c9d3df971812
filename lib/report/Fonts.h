#pragma once

#include <QString>
#include <QStringList>

namespace corv::report {

/**
 * Adds the fonts that ship inside the program (DejaVu Sans and its bold face, the family the
 * templates name) to the application's font database, once per run, and returns their
 * families. Layout measures text with these, so a receipt is as long on every machine
 * whatever fonts the system has. Needs a QGuiApplication; without one it does nothing yet.
 */
const QStringList &registerReportFonts();

/** The font database offers family itself (the shipped fonts included), not a substitute. */
bool fontFamilyAvailable(const QString &family);

} // namespace corv::report
