#pragma once

#include <QString>

namespace corv {

/** Characters of one line a message shows before it shortens the line. */
constexpr int MessageLineChars = 300;

/**
 * The text itself when it has at most maxChars characters; otherwise its start and end with
 * "…" between, maxChars characters in all. Surrogate pairs are never split.
 */
QString shortenMiddle(const QString &text, int maxChars = MessageLineChars);

/**
 * Every line of text longer than maxChars shortened by shortenMiddle, the others as they are.
 * A message box lays out only this; the full text belongs in its details.
 */
QString shortenLongLines(const QString &text, int maxChars = MessageLineChars);

} // namespace corv
