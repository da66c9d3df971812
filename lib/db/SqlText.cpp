/*
 * Recognises just enough SQL to tell code from literals, quoted names and comments, and uses that
 * to turn named parameters into question marks. skipNonCode is the base: its callers compare the
 * index it returns with the one they passed, where a larger one means a run to jump and an equal
 * one means ordinary code. translateNamedParams asks hasPsqlBody first, because a PSQL body must
 * go through unchanged. No state is kept between calls.
 */
#include "SqlText.h"

namespace corv::db::sqltext {

namespace {

bool isIdentStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

/** End of a quoted run whose quote char doubles to escape itself. */
qsizetype skipQuoted(QStringView text, qsizetype pos, QChar quote)
{
    qsizetype i = pos + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // A doubled quote is content, so both characters are passed: in 'it''s' the pair at 3
            // and 4 is skipped and the quote at 6 closes, giving 7.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

/** Upper-case word at pos (letters, digits, _ and $), advancing pos past it. */
QString wordAt(QStringView text, qsizetype *pos)
{
    qsizetype i = skipSpaceAndComments(text, *pos);
    const qsizetype start = i;
    while (i < text.size() && isIdentChar(text[i]))
        ++i;
    *pos = i;
    return text.mid(start, i - start).toString().toUpper();
}

} // namespace

qsizetype skipNonCode(QStringView text, qsizetype pos)
{
    if (pos >= text.size())
        return pos;
    const QChar c = text[pos];
    const QChar next = pos + 1 < text.size() ? text[pos + 1] : QChar();
    if (c == u'\'' || c == u'"')
        return skipQuoted(text, pos, c);
    if (c == u'-' && next == u'-') {
        const qsizetype eol = text.indexOf(u'\n', pos);
        return eol < 0 ? text.size() : eol + 1;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = text.indexOf(u"*/", pos + 2);
        return end < 0 ? text.size() : end + 2;
    }
    // Alternative quoting q'{...}': only where q starts a token, not inside a word.
    if ((c == u'q' || c == u'Q') && next == u'\'' && pos + 2 < text.size() &&
        (pos == 0 || !isIdentChar(text[pos - 1]))) {
        // Only the closing delimiter followed by a quote ends the run, so the inner quote of
        // q'{it's}' is plain content. A delimiter that is not a bracket closes itself, as in
        // q'!...!'.
        const QChar close = closingOf(text[pos + 2]);
        for (qsizetype i = pos + 3; i + 1 < text.size(); ++i)
            if (text[i] == close && text[i + 1] == u'\'')
                return i + 2;
        return text.size();
    }
    return pos;
}

qsizetype skipSpaceAndComments(QStringView text, qsizetype pos)
{
    while (pos < text.size()) {
        if (text[pos].isSpace()) {
            ++pos;
            continue;
        }
        // skipNonCode would also jump literals, so it is asked only at a dash or a slash; a quote
        // has to stop this scan. A lone minus or division sign comes back unmoved and ends the
        // loop.
        const bool comment = text[pos] == u'-' || text[pos] == u'/';
        const qsizetype end = comment ? skipNonCode(text, pos) : pos;
        if (end == pos)
            break;
        pos = end;
    }
    return pos;
}

bool hasPsqlBody(QStringView sql)
{
    qsizetype pos = 0;
    QString w = wordAt(sql, &pos);
    if (w == u"EXECUTE")
        return wordAt(sql, &pos) == u"BLOCK";
    if (w != u"CREATE" && w != u"ALTER" && w != u"RECREATE")
        return false;
    w = wordAt(sql, &pos);
    // Each wordAt call moves pos on, so the order of the tests matters: "CREATE OR ALTER TRIGGER"
    // reads OR, then ALTER, then takes TRIGGER as the object word.
    if (w == u"OR" && wordAt(sql, &pos) == u"ALTER")
        w = wordAt(sql, &pos);
    return w == u"PROCEDURE" || w == u"TRIGGER" || w == u"FUNCTION" || w == u"PACKAGE";
}

Translated translateNamedParams(const QString &sql)
{
    Translated t;
    if (hasPsqlBody(sql)) {
        t.text = sql;
        t.psql = true;
        return t;
    }
    t.text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype skipped = skipNonCode(sql, i);
        if (skipped > i) {
            t.text += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        // A colon followed by anything but a letter or underscore is copied as it is.
        if (sql[i] == u':' && i + 1 < sql.size() && isIdentStart(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < sql.size() && isIdentChar(sql[end]))
                ++end;
            // A repeated name is added once per "?", so ":a + :A" gives "? + ?" with the names A,
            // A, and values can be bound by position.
            t.names << sql.mid(i + 1, end - i - 1).toUpper();
            t.text += u'?';
            i = end;
            continue;
        }
        t.text += sql[i];
        ++i;
    }
    return t;
}

} // namespace corv::db::sqltext
