/*
 * Cuts an SQL script into single statements and runs them in order, each in a transaction of its
 * own. executeScript gets its list from splitScript, which has already taken out SET TERM, isql's
 * settings and the comments between statements. The two quoting helpers stand apart and turn plain
 * text into a literal or a delimited identifier for use inside SQL.
 */
#include "Connection.h"
#include "SqlText.h"

#include <QRegularExpression>

namespace corv::db {

namespace {

QRegularExpression statementPattern(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QStringList splitScript(const QString &script)
{
    static const QRegularExpression setTerm = statementPattern(R"(^SET\s+TERM\s+(\S+)$)");
    // isql's own settings; the connection already has dialect 3 and WIN1251.
    static const QRegularExpression isqlSetting =
        statementPattern(R"(^SET\s+(SQL\s+DIALECT|NAMES|AUTODDL)(\s|$))");

    QStringList statements;
    QString terminator = QStringLiteral(";");
    const QStringView text(script);
    qsizetype i = 0;
    while (true) {
        i = sqltext::skipSpaceAndComments(text, i);
        if (i >= text.size())
            break;
        const qsizetype start = i;
        bool terminated = false;
        while (i < text.size()) {
            // Literals and comments are jumped whole before the terminator is looked for, so the
            // semicolon in 'a;b' ends nothing.
            const qsizetype skipped = sqltext::skipNonCode(text, i);
            if (skipped > i) {
                i = skipped;
                continue;
            }
            if (text.mid(i).startsWith(terminator)) {
                terminated = true;
                break;
            }
            ++i;
        }
        // A last statement with no terminator runs to the end of the text and is still kept.
        const QString statement = text.mid(start, i - start).toString().trimmed();
        if (terminated)
            i += terminator.size();
        // "SET TERM ^ ;" makes ^ the terminator, so the semicolons of a procedure body stay inside
        // one statement until "SET TERM ; ^" brings the semicolon back.
        if (const auto m = setTerm.match(statement); m.hasMatch()) {
            terminator = m.captured(1);
            continue;
        }
        if (statement.isEmpty() || isqlSetting.match(statement).hasMatch())
            continue;
        statements << statement;
    }
    return statements;
}

void executeScript(Connection &connection, const QString &script)
{
    static const QRegularExpression commit = statementPattern(R"(^COMMIT(\s+WORK)?$)");
    static const QRegularExpression rollback = statementPattern(R"(^ROLLBACK(\s+WORK)?$)");
    for (const QString &statement : splitScript(script)) {
        // Every statement is committed on its own, so COMMIT has nothing left to do.
        if (commit.match(statement).hasMatch())
            continue;
        if (rollback.match(statement).hasMatch())
            throw DatabaseError(DatabaseError::Kind::Client,
                                QStringLiteral("ROLLBACK в сценарии не поддерживается: каждая "
                                               "команда сценария сохраняется сразу"));
        // When a statement throws, the script stops there and the statements before it stay
        // committed.
        Transaction tx(connection);
        connection.execute(tx, statement);
        tx.commit();
    }
}

QString quoteLiteral(const QString &text)
{
    // Doubling keeps a quote inside the literal: it's becomes 'it''s'.
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

QString quoteIdentifier(const QString &name)
{
    // A quoted name keeps its letter case in dialect 3, so it must be given exactly as the
    // database stores it.
    QString out = name;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

} // namespace corv::db
