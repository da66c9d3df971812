#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

/** Lexical helpers over SQL text, shared by the parameter translation and the script splitter. */
namespace corv::db::sqltext {

/**
 * Index just past the string literal ('...', q'{...}'), quoted identifier ("...") or comment
 * (/ * ... * /, -- to the end of the line) that starts at pos; pos when none starts there.
 * An unterminated one runs to the end of the text.
 */
qsizetype skipNonCode(QStringView text, qsizetype pos);

/** Index of the first character at or after pos that is neither white space nor a comment. */
qsizetype skipSpaceAndComments(QStringView text, qsizetype pos);

/**
 * True for statements whose body is PSQL (CREATE/ALTER/RECREATE of a procedure, trigger,
 * function or package, EXECUTE BLOCK): there ":NAME" names a local variable, not a parameter.
 */
bool hasPsqlBody(QStringView sql);

struct Translated
{
    QString text;      // the statement with every ":NAME" replaced by "?"
    QStringList names; // upper-case name of each "?" in order; a name may repeat
    bool psql = false; // the text has a PSQL body and was left unchanged
};

/** Replaces the named parameters outside literals and comments by "?". */
Translated translateNamedParams(const QString &sql);

} // namespace corv::db::sqltext
