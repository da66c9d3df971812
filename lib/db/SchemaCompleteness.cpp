/*
 * Finds which tables, columns, triggers and other objects a database lacks by checking a fixed
 * list against the Firebird system tables. One union query returns the objects found as text keys;
 * the same key is then built for each list entry, and an entry whose key was not returned is
 * reported by a Russian label. Separate helpers read and widen the password column, run the period
 * count fold, and build SQL that totals a period's count without waiting for that fold.
 */
#include "SchemaCompleteness.h"

#include "Connection.h"

#include <QSet>

namespace corv::db::schema {

namespace {

// The order matters: key() uses the numeric value as an index into its letters, so Column, 0,
// gives C and Table, 5, gives R. A new kind needs a letter at the same position, a query in
// present() and a case in label().
enum class Kind { Column, ForeignKey, Index, Trigger, Procedure, Table, Generator };

// One entry of Objects; its name must be spelled exactly as the system tables store it, since
// queries and keys compare it as is.
struct Required
{
    Kind kind;
    const char *name; // "TABLE.COLUMN" for a column
    bool program;     // Corvimend cannot work without it
};

// In the order of the completion script.
constexpr Required Objects[] = {
    {Kind::Column, "RPERIOD.DOCU_CNT", true},
    {Kind::ForeignKey, "FK_DOCU_2", true},
    {Kind::Index, "IDX_DOCU_DATEP", false},
    {Kind::Index, "IDX_DOCU_NUMBER", false},
    {Kind::Index, "IDX_DOCS_DATEDOC", false},
    {Kind::Index, "IDX_DOCU_DATEP_ID_DESC", false},
    {Kind::Index, "IDX_DOCU_JOURNAL", false},
    {Kind::Index, "IDX_DOCS_JOURNAL", false},
    {Kind::Index, "IDX_ZAKAZCH_NAME", false},
    {Kind::Trigger, "RPERIOD_BD", true},
    {Kind::Trigger, "RPERIOD_BU", true},
    {Kind::Trigger, "DOCU_AIUD", true},
    {Kind::Trigger, "DOCS_AIUD", true},
    {Kind::Procedure, "P_RPERIOD_CNT_FOLD", true},
    {Kind::Procedure, "GET_DOCU_ID", true},
    {Kind::Procedure, "GET_DOCS_ID", true},
    {Kind::Procedure, "GET_PMOVES_ID", true},
    {Kind::Procedure, "GET_UMOVES_ID", true},
    {Kind::Procedure, "GET_MOVES_ID", true},
    {Kind::Procedure, "GET_TOVAR_ID", true},
    {Kind::Procedure, "GET_TOVARGR_ID", true},
    {Kind::Procedure, "GET_USLUGAGR_ID", true},
    {Kind::Procedure, "GET_PRODUCTGR_ID", true},
    {Kind::Procedure, "GET_PMOVES_NPP", true},
    {Kind::Procedure, "GET_UMOVES_NPP", true},
    {Kind::Procedure, "GET_MOVES_NPP", true},
    {Kind::Procedure, "GET_MAX_USLUGA_ID", true},
    {Kind::Procedure, "GET_MAX_PRODUCT_ID", true},
    {Kind::Procedure, "GET_MAX_TOVAR_ID", true},
    {Kind::Procedure, "GET_MAX_COLOR_ID", true},
    {Kind::Procedure, "GET_MAX_MATERIAL_ID", true},
    {Kind::Procedure, "GET_MAX_COMMENT_ID", true},
    {Kind::Procedure, "GET_MAX_ZAKAZCH_ID", true},
    {Kind::Procedure, "GET_MAX_PRIEMSCHIK_ID", true},
    {Kind::Procedure, "P_FULLPATH", true},
    {Kind::Procedure, "ISCHILDGR", true},
    {Kind::Procedure, "P_NALICHD1", true},
    {Kind::Procedure, "P_NALICHD", true},
    {Kind::Procedure, "GET_DOCU_NUMBER", true},
    {Kind::Procedure, "GET_DOCS_NUMBER", true},
    {Kind::Table, "SIGNIN_FAIL", false},
    {Kind::Procedure, "GET_RPERIOD_ID", true},
    {Kind::Procedure, "P_NALICHALL", true},
    {Kind::Procedure, "P_PERIOD_CLOSE", true},
    {Kind::Procedure, "P_PERIOD_OPEN", true},
    {Kind::Procedure, "P_PERIOD_LOCK", true},
    {Kind::Trigger, "DOCS_LOCK", true},
    {Kind::Trigger, "MOVES_LOCK", true},
    {Kind::Trigger, "DOCU_LOCK", true},
    {Kind::Trigger, "PMOVES_LOCK", true},
    {Kind::Trigger, "UMOVES_LOCK", true},
    {Kind::Trigger, "RPERIOD_LOCK", true},
    // The audit log: the table (by a column), its indexes, its writer and the triggers.
    {Kind::Column, "AUDIT_LOG.CHANGES", true},
    {Kind::Index, "IDX_AUDIT_LOG_DOC", false},
    {Kind::Index, "IDX_AUDIT_LOG_MOMENT", false},
    {Kind::Procedure, "P_AUDIT", true},
    {Kind::Trigger, "AUDIT_LOG_RO", true},
    {Kind::Trigger, "DOCU_AUDIT", true},
    {Kind::Trigger, "PMOVES_AUDIT", true},
    {Kind::Trigger, "UMOVES_AUDIT", true},
    {Kind::Trigger, "DOCS_AUDIT", true},
    {Kind::Trigger, "MOVES_AUDIT", true},
    {Kind::Trigger, "RPERIOD_AUDIT", true},
    {Kind::Trigger, "PRIEMSCHIK_AUDIT", true},
    // Order status and payments.
    {Kind::Column, "DOCU.STATUS", true},
    {Kind::Generator, "GEN_DOCU_STATUS_ID", true},
    {Kind::Generator, "GEN_PAYMENT_ID", true},
    {Kind::Table, "DOCU_STATUS", true},
    {Kind::Table, "PAYMENT", true},
    {Kind::Index, "IDX_PAYMENT_MOMENT", false},
    {Kind::Index, "IDX_DOCU_STATUS", false},
    {Kind::Trigger, "DOCU_STATUS_BI", true},
    {Kind::Trigger, "DOCU_STATUS_AI", true},
    {Kind::Trigger, "PAYMENT_BI", true},
    {Kind::Trigger, "PAYMENT_LOCK", true},
    {Kind::Trigger, "PAYMENT_AIUD", true},
    {Kind::Trigger, "DOCU_PAY_BIU", true},
    {Kind::Trigger, "DOCU_DAY_AI", true},
    {Kind::Trigger, "PAYMENT_AUDIT", true},
    {Kind::Trigger, "DOCU_STATUS_AUDIT", true},
    // Notifications to customers.
    {Kind::Column, "ZAKAZCH.EMAIL", true},
    {Kind::Column, "ZAKAZCH.NOTIFY_OK", true},
    {Kind::Generator, "GEN_NOTIFY_OUTBOX_ID", true},
    {Kind::Table, "NOTIFY_TEMPLATE", true},
    {Kind::Table, "NOTIFY_OUTBOX", true},
    {Kind::Index, "IDX_NOTIFY_OUTBOX_DUE", false},
    {Kind::Index, "IDX_NOTIFY_OUTBOX_DOCU", false},
    {Kind::Trigger, "NOTIFY_OUTBOX_BI", true},
    {Kind::Trigger, "DOCU_STATUS_NOTIFY_BD", true},
};

/**
 * The names of Objects that the database has, kind letter first ("C:RPERIOD.DOCU_CNT"), read
 * in one query at start-up rather than one per object. The names are our own constants.
 */
QSet<QString> present(Connection &db)
{
    QStringList parts;
    // Builds the quoted list for an IN clause, e.g.
    // 'GEN_DOCU_STATUS_ID','GEN_PAYMENT_ID','GEN_NOTIFY_OUTBOX_ID' for Generator. Nothing is
    // escaped, so a name must not hold an apostrophe, and a kind without entries would give IN (),
    // a syntax error.
    auto names = [](Kind kind) {
        QStringList quoted;
        for (const Required &o : Objects)
            if (o.kind == kind)
                quoted << u'\'' + QString::fromLatin1(o.name) + u'\'';
        return quoted.join(u',');
    };
    // Each column by its table and name, which the system index answers; a match on the
    // joined text would read every column of the database.
    QStringList columns;
    for (const Required &o : Objects) {
        if (o.kind != Kind::Column)
            continue;
        const QString name = QString::fromLatin1(o.name);
        // RPERIOD.DOCU_CNT has its dot at 7, so left(7) is the table RPERIOD and mid(8) the column
        // DOCU_CNT. Every Column entry needs the dot.
        const qsizetype dot = name.indexOf(u'.');
        columns << QStringLiteral("(RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2')")
                       .arg(name.left(dot), name.mid(dot + 1));
    }
    // System names come padded with blanks; without TRIM the text would not equal the one from
    // key().
    parts << QStringLiteral("SELECT 'C:' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) "
                            "FROM RDB$RELATION_FIELDS WHERE %1")
                 .arg(columns.join(QStringLiteral(" OR ")));
    // The one key we need is found by what it is: DOCU.RPERIOD_ID to RPERIOD, deleting the
    // period's orders with it, under whatever name an old database gave it.
    parts << QStringLiteral(
        "SELECT DISTINCT 'F:FK_DOCU_2' FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND C.RDB$RELATION_NAME = 'DOCU' "
        "AND P.RDB$RELATION_NAME = 'RPERIOD' AND S.RDB$FIELD_NAME = 'RPERIOD_ID' "
        "AND R.RDB$DELETE_RULE = 'CASCADE' AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S2 "
        "WHERE S2.RDB$INDEX_NAME = C.RDB$INDEX_NAME) = 1");
    parts << QStringLiteral("SELECT 'I:' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                            "WHERE RDB$INDEX_NAME IN (%1)")
                 .arg(names(Kind::Index));
    parts << QStringLiteral("SELECT 'T:' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                            "WHERE RDB$TRIGGER_NAME IN (%1)")
                 .arg(names(Kind::Trigger));
    parts << QStringLiteral("SELECT 'P:' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                            "WHERE RDB$PROCEDURE_NAME IN (%1)")
                 .arg(names(Kind::Procedure));
    // Tables carry R because T already marks triggers.
    parts << QStringLiteral("SELECT 'R:' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                            "WHERE RDB$RELATION_NAME IN (%1)")
                 .arg(names(Kind::Table));
    parts << QStringLiteral("SELECT 'G:' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                            "WHERE RDB$GENERATOR_NAME IN (%1)")
                 .arg(names(Kind::Generator));
    QSet<QString> out;
    for (const QVariantList &row : db.select(parts.join(QStringLiteral(" UNION ALL "))).rows)
        out << row.first().toString();
    return out;
}

// Gives the text present() returns for the same object: SIGNIN_FAIL of kind Table becomes
// R:SIGNIN_FAIL. The foreign key gives F:FK_DOCU_2, the constant its query selects whatever the
// constraint is really called.
QString key(const Required &o)
{
    static const char letters[] = {'C', 'F', 'I', 'T', 'P', 'R', 'G'};
    return QChar::fromLatin1(letters[int(o.kind)]) + u':' + QString::fromLatin1(o.name);
}

// The wording for a missing object, e.g. таблица PAYMENT. The switch has no default, so compiler
// warnings can point out a new kind without a case.
QString label(const Required &o)
{
    const QString name = QString::fromLatin1(o.name);
    switch (o.kind) {
    case Kind::Column:
        return QStringLiteral("столбец ") + name;
    case Kind::ForeignKey:
        return QStringLiteral("внешний ключ DOCU.RPERIOD_ID → RPERIOD с каскадным удалением");
    case Kind::Index:
        return QStringLiteral("индекс ") + name;
    case Kind::Trigger:
        return QStringLiteral("триггер ") + name;
    case Kind::Procedure:
        return QStringLiteral("процедура ") + name;
    case Kind::Table:
        return QStringLiteral("таблица ") + name;
    case Kind::Generator:
        return QStringLiteral("генератор ") + name;
    }
    return name;
}

} // namespace

// Reads the declared length of PRIEMSCHIK.PASSWD in characters, not bytes, from the field's
// domain, where Firebird keeps the type. A missing column gives 0.
int passwordColumnWidth(Connection &db)
{
    const ResultSet rs =
        db.select(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = 'PRIEMSCHIK' "
                                 "AND RF.RDB$FIELD_NAME = 'PASSWD'"));
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toInt();
}

// Lists labels in the order of Objects, after the password width if that is too small; an empty
// list means nothing checked was absent. With programOnly set, a missing IDX_DOCU_DATEP goes
// unreported while a missing DOCU_AIUD is still listed.
QStringList missingObjects(Connection &db, bool programOnly)
{
    QStringList out;
    // The flag is tested first, so programOnly also saves the width query. A missing column counts
    // as width 0 and is reported here as well.
    if (!programOnly && passwordColumnWidth(db) < PasswordWidth)
        out << QStringLiteral("ширина столбца PRIEMSCHIK.PASSWD (%1 символов)").arg(PasswordWidth);
    const QSet<QString> have = present(db);
    for (const Required &o : Objects) {
        if (programOnly && !o.program)
            continue;
        if (!have.contains(key(o)))
            out << label(o);
    }
    return out;
}

// Returns true only after the new width is committed. A repeated call finds the column wide enough
// and returns false. Database errors are not caught here and reach the caller.
bool widenPasswordColumn(Connection &db)
{
    const int width = passwordColumnWidth(db);
    // 0 means there is no column to alter, and >= keeps a wider column from being narrowed.
    if (width == 0 || width >= PasswordWidth)
        return false;
    Transaction tx(db);
    db.execute(
        tx,
        QStringLiteral("ALTER TABLE PRIEMSCHIK ALTER PASSWD TYPE VARCHAR(%1)").arg(PasswordWidth));
    tx.commit();
    return true;
}

// Runs the fold in a transaction of its own. A DatabaseError, from the call or from the commit, is
// swallowed, so callers cannot tell whether it took effect; other exceptions pass through.
void foldPeriodCounts(Connection &db)
{
    try {
        Transaction tx(db);
        db.execute(tx, QStringLiteral("EXECUTE PROCEDURE P_RPERIOD_CNT_FOLD"));
        tx.commit();
    } catch (const DatabaseError &) {
    }
}

// Adds a period's RPERIOD_CNT rows to the value in its RPERIOD row: 40 in the row and 1, 1 and -1
// beside it give 41. Both arguments go in unquoted, so they must be plain identifiers; alias names
// the RPERIOD row of the outer query and must not be C, which the subquery uses itself.
QString periodCountSql(const QString &column, const QString &alias)
{
    // SUM over no rows is NULL, and NULL plus a number is NULL, so each side needs its own
    // COALESCE. The cast fixes the result as INTEGER, since SUM can return a wider type than its
    // column.
    return QStringLiteral("CAST(COALESCE(%2.%1, 0) + COALESCE((SELECT SUM(C.%1) FROM RPERIOD_CNT C "
                          "WHERE C.RPERIOD_ID = %2.ID), 0) AS INTEGER)")
        .arg(column, alias);
}

} // namespace corv::db::schema
