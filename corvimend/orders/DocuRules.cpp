#include "DocuRules.h"

#include "OrderFieldNames.h"
#include "common/OtklType.h"
#include "core/AppError.h"
#include "core/Decimal.h"
#include "data/CachedList.h"

using corv::Decimal;
using corv::data::CachedList;
using corv::data::Field;

namespace {

Decimal moneyOf(const Field &field)
{
    return corv::money(field.asDecimal());
}

void setMoney(Field &field, Decimal value)
{
    field.setValue(QVariant::fromValue(corv::money(value)));
}

/** TOTAL_WOTKL := TOTAL + s × OTKLSUM, with s read as the fields are now. */
void recalcTotalWithDeviation(CachedList &docu)
{
    const Decimal total = moneyOf(docu.fieldByName(DocuField::TOTAL));
    const Decimal otklSum = moneyOf(docu.fieldByName(DocuField::OTKLSUM));
    Decimal result = total;
    switch (OtklSign(docu)) {
    case -1:
        result -= otklSum;
        break;
    case 1:
        result += otklSum;
        break;
    default:
        break;
    }
    setMoney(docu.fieldByName(DocuField::TOTAL_WOTKL), result);
}

} // namespace

int OtklSign(const CachedList &docu)
{
    const auto type = OtklTypeOf(docu.fieldByName(DocuField::OTKLTYPE).asInt());
    if (!type)
        return 0; // a kind the program does not know deviates nothing
    switch (*type) {
    case OtklType::Discount:
        return -1;
    case OtklType::Markup:
        return 1;
    case OtklType::NoDeviation:
        break;
    }
    return 0;
}

void AttachDocuReactions(CachedList &docu, std::function<void(bool)> setOtklEditable)
{
    Field &total = docu.fieldByName(DocuField::TOTAL);
    Field &otklType = docu.fieldByName(DocuField::OTKLTYPE);
    Field &otklProc = docu.fieldByName(DocuField::OTKLPROC);
    Field &otklSum = docu.fieldByName(DocuField::OTKLSUM);
    Field &totalWotkl = docu.fieldByName(DocuField::TOTAL_WOTKL);
    Field &received = docu.fieldByName(DocuField::RECEIVED);
    Field &debt = docu.fieldByName(DocuField::DEBT);

    // cdsDocuOTKLPROCChange: the amount follows the percent of the total of this moment;
    // later totals keep the amount.
    otklProc.setOnChange([&total, &otklSum](Field &proc) {
        setMoney(otklSum, corv::percentOf(moneyOf(total), proc.asInt64()));
    });
    // cdsDocuOTKLSUMChange and cdsDocuTOTALChange
    otklSum.setOnChange([&docu](Field &) { recalcTotalWithDeviation(docu); });
    total.setOnChange([&docu](Field &) { recalcTotalWithDeviation(docu); });

    // cdsDocuOTKLTYPEChange
    otklType.setOnChange(
        [&docu, &otklProc, &otklSum, editable = std::move(setOtklEditable)](Field &) {
            const int s = OtklSign(docu);
            if (s == 0) {
                otklProc.setValue(0);
                setMoney(otklSum, Decimal(0, corv::MoneyScale));
            }
            if (editable)
                editable(s != 0);
            recalcTotalWithDeviation(docu);
        });

    // cds_Change
    const auto recalcDebt = [&totalWotkl, &received, &debt](Field &) {
        setMoney(debt, moneyOf(totalWotkl) - moneyOf(received));
    };
    totalWotkl.setOnChange(recalcDebt);
    received.setOnChange(recalcDebt);
}

QString TotalOverflowMessage(const QString &reason)
{
    return QStringLiteral("Строка не принята: итог документа не может ее вместить (%1).\n"
                          "Документ остался таким, каким был до изменения строки.")
        .arg(reason);
}

void RecalcTotal(CachedList &docu, CachedList &services)
{
    // Read by row, not by moving the cursor: the services' position and any edit stay.
    const Field &summa = services.fieldByName(UMovesField::SUMMA);
    Decimal sum(0, corv::MoneyScale);
    for (int row = 0, n = services.recordCount(); row < n; ++row) {
        const QVariant v = summa.valueAt(row);
        if (v.isValid())
            sum += v.value<Decimal>();
    }
    // DECIMAL(18,2): what the column of the total holds.
    constexpr std::int64_t MaxUnits = 999999999999999999LL;
    const std::int64_t units = sum.rescaled(corv::MoneyScale).units();
    if (units > MaxUnits || units < -MaxUnits)
        throw corv::AppError(
            QStringLiteral("сумма услуг %1 больше, чем может храниться").arg(sum.toString()));
    if (docu.isEmpty())
        return;
    const bool browsing = docu.state() == CachedList::State::Browse;
    if (browsing)
        docu.edit();
    try {
        setMoney(docu.fieldByName(DocuField::TOTAL), sum);
    } catch (...) {
        // A total the order cannot hold (or a sum the rules derive from it) changes nothing.
        if (browsing)
            docu.cancel();
        throw;
    }
    docu.post();
}
