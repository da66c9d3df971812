#include "SoputTovar.h"

#include "core/Decimal.h"
#include "db/Connection.h"

#include <QHash>
#include <QString>

using corv::Decimal;
using corv::db::Connection;
using corv::db::ResultSet;
using corv::db::Transaction;

namespace {

constexpr int WriteOffKind = 102;

Decimal decimalOf(const QVariant &v, int scale)
{
    return v.isValid() ? v.value<Decimal>().rescaled(scale) : Decimal(0, scale);
}

} // namespace

void SaveSoputTovar(Connection &connection, int docuId, const QDate &dateP, int periodId,
                    const QList<int> &uslugaIds)
{
    Transaction tx(connection);

    const ResultSet idRow = connection.executeProcedure(tx, QStringLiteral("GET_DOCS_ID"));
    const int id = idRow.value(0, QStringLiteral("ID")).toInt();
    const ResultSet numRow = connection.executeProcedure(tx, QStringLiteral("GET_MAX_DOCS_NUMBER"));
    const QVariant maxNum =
        numRow.isEmpty() ? QVariant() : numRow.value(0, QStringLiteral("MAXNUM"));
    const int number = (maxNum.isValid() ? maxNum.toInt() : 0) + 1;

    connection.execute(tx,
                       QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, "
                                      "NUMBER, SUMMA, COMMENT, DOCU_ID) VALUES (:ID, :KINDDOC_ID, "
                                      ":RPERIOD_ID, :DATEDOC, :NUMBER, 0, '', :DOCU_ID)"),
                       {{QStringLiteral("ID"), id},
                        {QStringLiteral("KINDDOC_ID"), WriteOffKind},
                        {QStringLiteral("RPERIOD_ID"), periodId},
                        {QStringLiteral("DATEDOC"), dateP},
                        {QStringLiteral("NUMBER"), QString::number(number)},
                        {QStringLiteral("DOCU_ID"), docuId}});

    // A service on several lines is read once and written off once per line.
    QHash<int, ResultSet> consumed;
    Decimal total(0, corv::MoneyScale);
    for (const int uslugaId : uslugaIds) {
        auto it = consumed.find(uslugaId);
        if (it == consumed.end()) {
            it = consumed.insert(
                uslugaId,
                connection.select(tx,
                                  QStringLiteral("SELECT * FROM USLTOV WHERE USLUGA_ID=:USLUGA_ID "
                                                 "ORDER BY TOVAR_ID"),
                                  {{QStringLiteral("USLUGA_ID"), uslugaId}}));
        }
        const ResultSet &goods = it.value();
        for (int r = 0; r < goods.rows.size(); ++r) {
            const Decimal kolvo =
                decimalOf(goods.value(r, QStringLiteral("KOLVO")), corv::QuantityScale);
            const Decimal cena =
                decimalOf(goods.value(r, QStringLiteral("CENA")), corv::MoneyScale);
            // The product has five decimals; the column keeps kopecks.
            const Decimal summa = corv::money(kolvo * cena);
            connection.execute(
                tx,
                QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, "
                               "SUMMA) VALUES (:DOC_ID, :TOVAR_ID, :KOLVO, "
                               ":CENA, :SUMMA)"),
                {{QStringLiteral("DOC_ID"), id},
                 {QStringLiteral("TOVAR_ID"), goods.value(r, QStringLiteral("TOVAR_ID"))},
                 {QStringLiteral("KOLVO"), QVariant::fromValue(kolvo)},
                 {QStringLiteral("CENA"), QVariant::fromValue(cena)},
                 {QStringLiteral("SUMMA"), QVariant::fromValue(summa)}});
            total += summa;
        }
    }

    connection.execute(
        tx, QStringLiteral("UPDATE DOCS SET SUMMA=:SUMMA WHERE ID=:ID"),
        {{QStringLiteral("SUMMA"), QVariant::fromValue(total)}, {QStringLiteral("ID"), id}});
    tx.commit();
}
