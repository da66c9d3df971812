#pragma once

#include <QString>

/** What the database error window says about an error: its kind and two lines. */
struct TErrorExplanation
{
    /** Kind of the translation tables: "A0" to "A8" for data-layer texts, "B0" to "B14" for
     *  server texts. */
    QString Kind;
    QString Explanation;
    QString Recommendation;
};

/** True when `text` begins with `start`, compared character for character (case counts). */
bool HasPrefix(const QString &text, const QString &start);

/**
 * Explains an error of the data layer (a required field left empty...): the text is compared
 * whole with the known texts; any other text gets the general kind A0.
 */
TErrorExplanation ExplainDataError(const QString &text);

/**
 * Explains a server's refusal ("Database Server Error: " + the server's lines): every known
 * beginning is tried in order and the last one the text begins with decides, so a longer,
 * more precise entry placed after a shorter one wins; no match gives the general kind B0.
 */
TErrorExplanation ExplainServerError(const QString &text);

/** The technical text of the details panel: a heading, a rule of hyphens and the error. */
QString OriginalErrorText(const QString &text);
