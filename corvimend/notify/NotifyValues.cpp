/*
 * Turns one order into the named texts that fill a template. The overload with a transaction does
 * the work in one select; the one with a connection wraps it in a read-only snapshot. The keys are
 * the field names as templates write them between braces, so renaming one here would leave stored
 * templates asking for a field without a value.
 */
#include "NotifyValues.h"

#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "core/Decimal.h"
#include "db/Connection.h"

#include <QDate>
#include <QLocale>

namespace notify {

namespace {

// A NULL date gives an empty text; the format is that of the program's default locale.
QString dateText(const QVariant &v)
{
    return v.isValid() ? QLocale().toString(v.toDate(), QLocale::ShortFormat) : QString();
}

QString moneyText(const QVariant &v)
{
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
}

} // namespace

corv::notify::Values OrderValues(corv::db::Transaction &tx, int docuId)
{
    // The left join keeps an order that has no customer, whose name is then empty. The
    // organisation comes from subselects, so an empty UCHINFO gives empty texts instead of losing
    // the order.
    const corv::db::ResultSet r = tx.connection().select(
        tx,
        QStringLiteral("SELECT D.SERIES, D.NUMBER, D.DATEP, D.DATEV, D.DEBT, D.TOTAL_WOTKL, "
                       "Z.NAME AS ZAKAZCH_NAME, "
                       "(SELECT FIRST 1 U.NAMEORG FROM UCHINFO U) AS NAMEORG, "
                       "(SELECT FIRST 1 U.PHONEORG FROM UCHINFO U) AS PHONEORG "
                       "FROM DOCU D LEFT JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID WHERE D.ID = :ID"),
        {{QStringLiteral("ID"), docuId}});
    corv::notify::Values v;
    if (r.isEmpty())
        return v;
    auto text = [&r](const char *name) {
        return r.value(0, QLatin1String(name)).toString().trimmed();
    };
    const QString series = text("SERIES");
    const QVariant number = r.value(0, QStringLiteral("NUMBER"));
    // Padded to six digits: 123 becomes "000123", and with the series "АА" the field reads "АА
    // 000123".
    const QString numberText = number.isValid() ? IntToStrZ(number.toInt(), 6) : QString();
    v.insert(QStringLiteral("Заказчик"), text("ZAKAZCH_NAME"));
    v.insert(QStringLiteral("Номер"),
             series.isEmpty() ? numberText : series + QLatin1Char(' ') + numberText);
    v.insert(QStringLiteral("К оплате"), moneyText(r.value(0, QStringLiteral("DEBT"))));
    v.insert(QStringLiteral("Сумма"), moneyText(r.value(0, QStringLiteral("TOTAL_WOTKL"))));
    v.insert(QStringLiteral("Срок"), dateText(r.value(0, QStringLiteral("DATEV"))));
    v.insert(QStringLiteral("Дата приёма"), dateText(r.value(0, QStringLiteral("DATEP"))));
    v.insert(QStringLiteral("Организация"), text("NAMEORG"));
    v.insert(QStringLiteral("Телефон организации"), text("PHONEORG"));
    return v;
}

corv::notify::Values OrderValues(corv::db::Connection &db, int docuId)
{
    corv::db::Transaction tx(db, corv::db::Transaction::Access::ReadOnlySnapshot);
    return OrderValues(tx, docuId);
}

} // namespace notify
