/*
 * Sets up the list of goods a service consumes, stores a service with that list, and words the
 * refusals for deleting or repeating goods. Storing posts the service, moves its goods rows under
 * the final code, applies both lists in one transaction and only then clears their pending
 * changes. The refusal functions change nothing and return an empty string when there is no
 * objection.
 */
#include "UslugaRules.h"

#include "data/CachedList.h"
#include "db/Connection.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"

using corv::data::ApplyError;
using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;

namespace {

using namespace FieldTable;

// The consumed goods of a service as the services window and dialog show them.
const FieldDef UslTovFields[] = {
    {"USLUGA_ID", D, Int, 0, true, nullptr, 0, false},
    {"TOVAR_ID", D, Int, 0, true, "Товар", 0, false},
    {"TOVAR_NAME", L, Str, 0, false, "Товар", 26, true, FieldText::Plain, &TDM::cdsTovarLU,
     "TOVAR_ID", "NAME"},
    {"KOLVO", D, Dec, 0, true, "Кол-во", 8, true, FieldText::Plain, nullptr, nullptr, nullptr,
     nullptr, corv::QuantityScale},
    {"CENA", D, Dec, 0, true, "Цена", 8, true, FieldText::Money},
    {"TOVAR_CENA", L, Dec, 0, false, nullptr, 0, false, FieldText::Money, &TDM::cdsTovarLU,
     "TOVAR_ID", "CENA"},
    {"TOVAR_EDIZM", L, Str, 0, false, "Ед. изм.", 0, false, FieldText::Plain, &TDM::cdsTovarLU,
     "TOVAR_ID", "EDIZM"},
};

} // namespace

void SetupUslTovList(CachedList &list, TDM &dm)
{
    list.setSql(QStringLiteral("SELECT\n UT.USLUGA_ID,\n UT.TOVAR_ID,\n UT.KOLVO,\n UT.CENA\n"
                               "FROM USLTOV UT\nWHERE UT.USLUGA_ID=:USLUGA_ID"));
    list.setUpdateTable(QStringLiteral("USLTOV"));
    // The goods code alone can serve as key because the query returns rows of a single service,
    // where each goods item may stand once. RepeatedGoodsRefusal guards that rule.
    list.setKeyFieldName(QStringLiteral("TOVAR_ID"));
    DeclareFields(list, UslTovFields, dm);
    list.fieldByName(QStringLiteral("TOVAR_ID")).setOnChange([](Field &f) {
        // Another goods item brings its own price, over whatever was typed before.
        CachedList &l = f.list();
        // TOVAR_CENA is looked up through TOVAR_ID, so it yields the price of the item just
        // chosen: an item priced 120 puts 120 into CENA.
        l.fieldByName(QStringLiteral("CENA"))
            .setValue(l.fieldByName(QStringLiteral("TOVAR_CENA")).value());
    });
}

void SetUslTovServiceCode(CachedList &usltov, const QVariant &code)
{
    if (!usltov.isOpen())
        return;
    // A row still being edited is posted first, because the loop below moves the current row.
    usltov.post();
    const int current = usltov.currentRow();
    const Field &serviceId = usltov.fieldByName(QStringLiteral("USLUGA_ID"));
    for (int row = 0; row < usltov.recordCount(); ++row) {
        // Skipping matching rows keeps them from being edited needlessly. If the code went from 5
        // to 7, rows under 5 are rewritten and rows already under 7 stay untouched.
        if (serviceId.valueAt(row) == code)
            continue;
        usltov.setCurrentRow(row);
        usltov.edit();
        usltov.fieldByName(QStringLiteral("USLUGA_ID")).setValue(code);
        usltov.post();
    }
    // A negative index means there was no current row to return to.
    if (current >= 0)
        usltov.setCurrentRow(current);
}

std::optional<ApplyError> StoreUsluga(CachedList &usluga, CachedList &usltov)
{
    // The service is posted before its ID is read, so the goods rows get the code that is really
    // stored.
    usluga.post();
    SetUslTovServiceCode(usltov, usluga.fieldByName(QStringLiteral("ID")).value());
    corv::db::Transaction tx(*usluga.connection());
    // The service first: its new rows refer to it.
    for (CachedList *list : {&usluga, &usltov}) {
        if (!list->isOpen())
            continue;
        // A refusal of either list undoes both: if a goods row is refused, the service applied
        // just before it is rolled back too. Returning ahead of commitUpdates keeps the changes
        // pending in both lists.
        if (auto refused = list->applyUpdates(tx)) {
            tx.rollback();
            return refused;
        }
    }
    tx.commit();
    // The lists forget their pending changes only after the database has committed them.
    usluga.commitUpdates();
    if (usltov.isOpen())
        usltov.commitUpdates();
    return std::nullopt;
}

QString ServiceDeleteRefusal(corv::db::Connection &connection, int uslugaId)
{
    const corv::db::ResultSet r = connection.select(
        QStringLiteral("SELECT U.NAME, (SELECT COUNT(*) FROM USLTOV UT WHERE UT.USLUGA_ID = U.ID) "
                       "FROM USLUGA U WHERE U.ID = :ID"),
        {{QStringLiteral("ID"), uslugaId}});
    // value() yields a default for a row that is not there, so an unknown service counts 0 goods
    // and gives no refusal.
    const int goods = r.rows.value(0).value(1).toInt();
    if (goods == 0)
        return QString();
    return QStringLiteral("Услуга «%1» расходует сопутствующие товары (%2).\rУдалите сначала "
                          "сопутствующие товары услуги «%1»: «Редактировать запись», страница "
                          "«Сопутствующие товары».")
        .arg(r.rows.value(0).value(0).toString())
        .arg(goods);
}

QString GoodsDeleteRefusal(corv::db::Connection &connection, int tovarId)
{
    // One row more than the ten that are named is fetched, just to learn whether there are others:
    // 11 rows give ten names and an ellipsis, exactly 10 give the names alone.
    const corv::db::ResultSet r = connection.select(
        QStringLiteral("SELECT FIRST 11 U.NAME FROM USLTOV UT JOIN USLUGA U ON U.ID = "
                       "UT.USLUGA_ID WHERE UT.TOVAR_ID = :ID ORDER BY U.NAME"),
        {{QStringLiteral("ID"), tovarId}});
    if (r.isEmpty())
        return QString();
    QStringList names;
    for (int i = 0; i < r.rows.size() && i < 10; ++i)
        names << QStringLiteral("«%1»").arg(r.rows[i].value(0).toString());
    if (r.rows.size() > 10)
        names << QStringLiteral("…");
    const corv::db::ResultSet name = connection.select(
        QStringLiteral("SELECT NAME FROM TOVAR WHERE ID = :ID"), {{QStringLiteral("ID"), tovarId}});
    // Passing both texts in one arg() call fills them in a single pass, so a "%2" inside a goods
    // name is not taken for a placeholder.
    return QStringLiteral("Товар «%1» расходуют услуги: %2.\rУдалите его сначала из "
                          "сопутствующих товаров этих услуг (справочник услуг, «Редактировать "
                          "запись», страница «Сопутствующие товары»).")
        .arg(name.rows.value(0).value(0).toString(), names.join(QStringLiteral(", ")));
}

QString RepeatedGoodsRefusal(const corv::data::CachedList &usltov)
{
    const QVariant goods = usltov.fieldByName(QStringLiteral("TOVAR_ID")).value();
    if (!goods.isValid())
        return QString();
    for (int row = 0; row < usltov.recordCount(); ++row) {
        // The current row is left out, or it would always match itself. With goods 4, 9, 4 and the
        // last row current, the first row is the repeat.
        if (row != usltov.currentRow() &&
            usltov.valueAt(row, QStringLiteral("TOVAR_ID")).toInt() == goods.toInt())
            return QStringLiteral("Товар «%1» уже есть среди сопутствующих товаров этой "
                                  "услуги.\rИзмените количество в той строке.")
                .arg(usltov.fieldByName(QStringLiteral("TOVAR_NAME")).asString());
    }
    return QString();
}
