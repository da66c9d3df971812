/*
 * Builds small result sets in memory and installs the money rules of a repair order on an open
 * list. The result sets go into CachedList::openFrom(), so tests need no server. Goods point to
 * groups through GR_ID, which gives the lookup tests matching keys. The rules are change handlers
 * that assign further fields, so one assignment runs down a chain that ends in DEBT.
 */
#pragma once

// Small lists for the cached list tests, filled without a database through openFrom().
#include "core/Decimal.h"
#include "data/CachedList.h"

namespace fixtures {

using namespace corv;
using namespace corv::data;
using db::ColumnInfo;
using db::SqlType;

// An empty relation stands for a computed column, which then has no source field either. Tests use
// this to tell writable columns from expressions.
inline ColumnInfo column(const QString &name, SqlType type, const QString &relation = "T",
                         int scale = 0, int length = 0, bool nullable = true)
{
    ColumnInfo c;
    c.name = name;
    c.field = relation.isEmpty() ? QString() : name;
    c.relation = relation;
    c.type = type;
    c.scale = scale;
    c.length = length;
    c.nullable = nullable;
    return c;
}

// Rescaling makes "150" into 150.00, the form a column of scale 2 holds, so that the fixtures
// match converted values.
inline QVariant money(const char *text)
{
    Decimal d;
    Decimal::parse(QString::fromLatin1(text), &d);
    return QVariant::fromValue(d.rescaled(2));
}

/** Goods: ID, NAME, PRICE (money), GR_ID. */
inline db::ResultSet goods()
{
    // Tests rely on these details: row 2 has a null price, group 10 occurs twice, and NAME is not
    // nullable.
    db::ResultSet rs;
    rs.columns = {column("ID", SqlType::Integer, "T", 0, 0, false),
                  column("NAME", SqlType::VarChar, "T", 0, 20, false),
                  column("PRICE", SqlType::Decimal, "T", 2), column("GR_ID", SqlType::Integer)};
    rs.rows = {{1, QStringLiteral("Набойка"), money("150"), 10},
               {2, QStringLiteral("Молния"), money("320.5"), 20},
               {3, QStringLiteral("Каблук"), QVariant(), 10},
               {4, QStringLiteral("Ключ"), money("99.99"), 30}};
    return rs;
}

/** Goods groups: ID, NAME. */
inline db::ResultSet groups()
{
    db::ResultSet rs;
    rs.columns = {column("ID", SqlType::Integer, "GR", 0, 0, false),
                  column("NAME", SqlType::VarChar, "GR", 0, 30)};
    rs.rows = {{10, QStringLiteral("Обувь")},
               {20, QStringLiteral("Одежда")},
               {30, QStringLiteral("Ключи")}};
    return rs;
}

/** A repair order header with the money fields and their rules. */
inline db::ResultSet docuHeader()
{
    db::ResultSet rs;
    rs.columns = {column("ID", SqlType::Integer, "DOCU", 0, 0, false),
                  column("TOTAL", SqlType::Decimal, "DOCU", 2),
                  column("OTKLTYPE", SqlType::Integer, "DOCU"),
                  column("OTKLPROC", SqlType::Integer, "DOCU"),
                  column("OTKLSUM", SqlType::Decimal, "DOCU", 2),
                  column("TOTAL_WOTKL", SqlType::Decimal, "DOCU", 2),
                  column("RECEIVED", SqlType::Decimal, "DOCU", 2),
                  column("DEBT", SqlType::Decimal, "DOCU", 2)};
    rs.rows = {{1, money("0"), 0, 0, money("0"), money("0"), money("0"), money("0")}};
    return rs;
}

/** The deviation and debt rules of a repair order, in exact money. */
inline void addDocuRules(CachedList &docu)
{
    // The handlers look fields up when they run and hold the list by reference. The list must have
    // its fields before the rules are added, since an unknown name throws.
    auto sign = [&docu] {
        const int t = docu.fieldByName("OTKLTYPE").asInt();
        return t == 1 ? -1 : t == 2 ? 1 : 0;
    };
    // With TOTAL 1000 and OTKLSUM 100, type 1 gives 900, type 2 gives 1100 and other types leave
    // 1000.
    auto wotkl = [&docu, sign] {
        const Decimal otkl = docu.fieldByName("OTKLSUM").asDecimal();
        docu.fieldByName("TOTAL_WOTKL")
            .setValue(QVariant::fromValue(docu.fieldByName("TOTAL").asDecimal() +
                                          (sign() < 0   ? -otkl
                                           : sign() > 0 ? otkl
                                                        : Decimal())));
    };
    // The percentage is turned into a sum at the moment it is assigned. TOTAL has no such step:
    // raising it from 1000 to 1200 at 10 percent keeps the sum at 100.
    docu.fieldByName("OTKLPROC").setOnChange([&docu](Field &f) {
        docu.fieldByName("OTKLSUM").setValue(
            QVariant::fromValue(percentOf(docu.fieldByName("TOTAL").asDecimal(), f.asInt())));
    });
    docu.fieldByName("OTKLSUM").setOnChange([wotkl](Field &) { wotkl(); });
    docu.fieldByName("TOTAL").setOnChange([wotkl](Field &) { wotkl(); });
    docu.fieldByName("OTKLTYPE").setOnChange([&docu, sign, wotkl](Field &) {
        // Without a deviation the percentage and the sum are cleared. The call after the block is
        // still needed for types 1 and 2, where the sum stays the same but its sign changes.
        if (sign() == 0) {
            docu.fieldByName("OTKLPROC").setValue(0);
            docu.fieldByName("OTKLSUM").setValue(0);
        }
        wotkl();
    });
    // Runs after either operand is assigned. DEBT gets no handler here, so the chain stops.
    auto debt = [&docu](Field &) {
        docu.fieldByName("DEBT").setValue(
            QVariant::fromValue(docu.fieldByName("TOTAL_WOTKL").asDecimal() -
                                docu.fieldByName("RECEIVED").asDecimal()));
    };
    docu.fieldByName("TOTAL_WOTKL").setOnChange(debt);
    docu.fieldByName("RECEIVED").setOnChange(debt);
}

} // namespace fixtures
