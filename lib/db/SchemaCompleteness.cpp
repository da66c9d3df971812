#include "SchemaCompleteness.h"

#include "Connection.h"

namespace corv::db::schema {

namespace {

enum class Kind { Column, ForeignKey, Index, Trigger, Procedure };

struct Required
{
    Kind kind;
    const char *name; // "TABLE.COLUMN" for a column
    bool program;     // Corvimend cannot work without it
};

// In the order of the completion script.
constexpr Required Objects[] = {
    {Kind::Column, "RPERIOD.DOCU_CNT", true},  {Kind::ForeignKey, "FK_DOCU_2", true},
    {Kind::Index, "IDX_DOCU_DATEP", false},    {Kind::Index, "IDX_DOCU_NUMBER", false},
    {Kind::Index, "IDX_DOCS_DATEDOC", false},  {Kind::Trigger, "RPERIOD_BD", true},
    {Kind::Trigger, "DOCU_AIUD", true},        {Kind::Trigger, "DOCS_AIUD", true},
    {Kind::Procedure, "GET_RPERIOD_ID", true}, {Kind::Procedure, "P_NALICHALL", true},
    {Kind::Procedure, "P_PERIOD_CLOSE", true}, {Kind::Procedure, "P_PERIOD_OPEN", true},
};

bool exists(Connection &db, const Required &o)
{
    const QString name = QString::fromLatin1(o.name);
    QString sql;
    Params params;
    switch (o.kind) {
    case Kind::Column:
        sql = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                             "WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C");
        params = {{QStringLiteral("T"), name.section(u'.', 0, 0)},
                  {QStringLiteral("C"), name.section(u'.', 1)}};
        break;
    case Kind::ForeignKey:
        sql = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                             "WHERE RDB$CONSTRAINT_NAME = :N");
        break;
    case Kind::Index:
        sql = QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N");
        break;
    case Kind::Trigger:
        sql = QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N");
        break;
    case Kind::Procedure:
        sql = QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N");
        break;
    }
    if (params.isEmpty())
        params = {{QStringLiteral("N"), name}};
    return db.select(sql, params).rows.first().first().toInt() > 0;
}

QString label(const Required &o)
{
    const QString name = QString::fromLatin1(o.name);
    switch (o.kind) {
    case Kind::Column:
        return QStringLiteral("столбец ") + name;
    case Kind::ForeignKey:
        return QStringLiteral("внешний ключ ") + name;
    case Kind::Index:
        return QStringLiteral("индекс ") + name;
    case Kind::Trigger:
        return QStringLiteral("триггер ") + name;
    case Kind::Procedure:
        return QStringLiteral("процедура ") + name;
    }
    return name;
}

} // namespace

int passwordColumnWidth(Connection &db)
{
    const ResultSet rs =
        db.select(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = 'PRIEMSCHIK' "
                                 "AND RF.RDB$FIELD_NAME = 'PASSWD'"));
    return rs.rows.isEmpty() ? 0 : rs.rows.first().first().toInt();
}

QStringList missingObjects(Connection &db, bool programOnly)
{
    QStringList out;
    if (!programOnly && passwordColumnWidth(db) < PasswordWidth)
        out << QStringLiteral("ширина столбца PRIEMSCHIK.PASSWD (%1 символов)").arg(PasswordWidth);
    for (const Required &o : Objects) {
        if (programOnly && !o.program)
            continue;
        if (!exists(db, o))
            out << label(o);
    }
    return out;
}

bool widenPasswordColumn(Connection &db)
{
    const int width = passwordColumnWidth(db);
    if (width == 0 || width >= PasswordWidth)
        return false;
    Transaction tx(db);
    db.execute(
        tx,
        QStringLiteral("ALTER TABLE PRIEMSCHIK ALTER PASSWD TYPE VARCHAR(%1)").arg(PasswordWidth));
    tx.commit();
    return true;
}

} // namespace corv::db::schema
