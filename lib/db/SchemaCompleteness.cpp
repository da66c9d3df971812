#include "SchemaCompleteness.h"

#include "Connection.h"

#include <QSet>
#include <iterator>
#include <vector>

namespace corv::db::schema {

namespace {

enum class Kind { Column, ForeignKey, Index, Trigger, Procedure, Table, Generator };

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
    {Kind::Index, "IDX_DOCS_DATEDOC", false},  {Kind::Index, "IDX_DOCU_DATEP_ID_DESC", false},
    {Kind::Index, "IDX_DOCU_JOURNAL", false},  {Kind::Index, "IDX_DOCS_JOURNAL", false},
    {Kind::Index, "IDX_ZAKAZCH_NAME", false},  {Kind::Trigger, "RPERIOD_BD", true},
    {Kind::Trigger, "DOCU_AIUD", true},        {Kind::Trigger, "DOCS_AIUD", true},
    {Kind::Procedure, "GET_RPERIOD_ID", true}, {Kind::Procedure, "P_NALICHALL", true},
    {Kind::Procedure, "P_PERIOD_CLOSE", true}, {Kind::Procedure, "P_PERIOD_OPEN", true},
    {Kind::Procedure, "P_PERIOD_LOCK", true},  {Kind::Trigger, "DOCS_LOCK", true},
    {Kind::Trigger, "MOVES_LOCK", true},       {Kind::Trigger, "DOCU_LOCK", true},
    {Kind::Trigger, "PMOVES_LOCK", true},      {Kind::Trigger, "UMOVES_LOCK", true},
    {Kind::Trigger, "RPERIOD_LOCK", true},
};

// Order status and payments, added after the objects above.
constexpr Required DayObjects[] = {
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
};

/** Every required object, in the order of the completion script. */
const std::vector<Required> &allObjects()
{
    static const std::vector<Required> all = [] {
        std::vector<Required> v(std::begin(Objects), std::end(Objects));
        v.insert(v.end(), std::begin(DayObjects), std::end(DayObjects));
        return v;
    }();
    return all;
}

/**
 * The names of Objects that the database has, kind letter first ("C:RPERIOD.DOCU_CNT"), read
 * in one query at start-up rather than one per object. The names are our own constants.
 */
QSet<QString> present(Connection &db)
{
    QStringList parts;
    auto names = [](Kind kind) {
        QStringList quoted;
        for (const Required &o : allObjects())
            if (o.kind == kind)
                quoted << u'\'' + QString::fromLatin1(o.name) + u'\'';
        return quoted.join(u',');
    };
    parts << QStringLiteral("SELECT 'C:' || TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) "
                            "FROM RDB$RELATION_FIELDS "
                            "WHERE TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) IN (%1)")
                 .arg(names(Kind::Column));
    parts << QStringLiteral(
                 "SELECT 'F:' || TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                 "WHERE RDB$CONSTRAINT_NAME IN (%1)")
                 .arg(names(Kind::ForeignKey));
    parts << QStringLiteral("SELECT 'I:' || TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                            "WHERE RDB$INDEX_NAME IN (%1)")
                 .arg(names(Kind::Index));
    parts << QStringLiteral("SELECT 'T:' || TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                            "WHERE RDB$TRIGGER_NAME IN (%1)")
                 .arg(names(Kind::Trigger));
    parts << QStringLiteral("SELECT 'P:' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                            "WHERE RDB$PROCEDURE_NAME IN (%1)")
                 .arg(names(Kind::Procedure));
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

QString key(const Required &o)
{
    static const char letters[] = {'C', 'F', 'I', 'T', 'P', 'R', 'G'};
    return QChar::fromLatin1(letters[int(o.kind)]) + u':' + QString::fromLatin1(o.name);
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
    case Kind::Table:
        return QStringLiteral("таблица ") + name;
    case Kind::Generator:
        return QStringLiteral("генератор ") + name;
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
    const QSet<QString> have = present(db);
    for (const Required &o : allObjects()) {
        if (programOnly && !o.program)
            continue;
        if (!have.contains(key(o)))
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
