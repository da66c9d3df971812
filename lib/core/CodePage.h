#pragma once

#include <QByteArray>
#include <QString>

namespace corv {

/**
 * Texts in the database and in the program's files are in Windows-1251. These conversions
 * never replace a character silently: a character without a code in 1251 is refused.
 * The one byte that 1251 leaves undefined (0x98) maps to U+0098 and back, as on Windows,
 * so that any byte string survives a round trip.
 */

/** Converts to Windows-1251. Returns false and leaves *out untouched when a character has no
 *  code there; *badChar (when given) then receives the first such character. */
bool toCp1251(const QString &text, QByteArray *out, char32_t *badChar = nullptr);

/** Converts to Windows-1251; throws AppError naming the first character that has no code. */
QByteArray toCp1251(const QString &text);

/** Converts from Windows-1251; every byte has a character. */
QString fromCp1251(const QByteArray &bytes);

/** The Russian text that refuses a character missing from Windows-1251, naming it. */
QString cp1251RefusalText(char32_t badChar);

} // namespace corv
