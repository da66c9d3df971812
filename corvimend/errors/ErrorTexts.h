#pragma once

#include <QString>
#include <exception>
#include <optional>

/** What the database error window says about an error: its kind and two lines. */
struct TErrorExplanation
{
    /** Kind of the translation tables: "A0" to "A8" for data-layer texts, "B0" to "B16" for
     *  server texts; "C1" for a reason the program words itself, "C2" for a common failure of
     *  the database connection, "C3" for a reference of our schema (what uses the record, or
     *  a chosen record that is gone), "C4" for a conflict with another workstation, "C5" for a
     *  row changed or deleted elsewhere, "C6" for the database's refusal to touch a closed
     *  working period (its own Russian text). */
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

/**
 * Errors the tables leave to the general kind but that can say more: a Russian reason of the
 * program's own (a character Windows-1251 cannot hold, a number out of range) becomes the
 * explanation itself, a common failure of the connection (a damaged file, a server out
 * of reach...) gets its Russian headline, a foreign key of our schema names what uses the
 * record or which chosen record is gone, a conflict with another workstation says so, and a
 * change refused because its working period is closed gets the database's own text. Nothing
 * for the errors the tables cover. database is the name the program is connected to, for the
 * headline.
 */
std::optional<TErrorExplanation> ExplainOwnError(const std::exception_ptr &error,
                                                 const QString &database);

/**
 * The part of ExplainOwnError() that a text alone decides: a foreign key of our schema the
 * tables leave general ("C3"), and a row another workstation changed or deleted meanwhile
 * ("C5"). Nothing for any other text.
 */
std::optional<TErrorExplanation> ExplainOwnText(const QString &text);

/** The technical text of the details panel: a heading, a rule of hyphens and the error. */
QString OriginalErrorText(const QString &text);
