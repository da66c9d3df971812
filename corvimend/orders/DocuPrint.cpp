/*
 * Gathers the current order's fields and the organisation's requisites into one ReceiptSource,
 * reading both lists without changing them, with numbers, dates and sums that may be null carried
 * as optionals.
 */
#include "DocuPrint.h"

#include "OrderFieldNames.h"
#include "data/CachedList.h"

using corv::data::CachedList;
using corv::data::Field;

namespace {

// A null field gives an empty optional while a stored 0 gives one that holds 0; a plain int could
// not keep the two apart.
std::optional<int> optInt(const Field &f)
{
    return f.isNull() ? std::nullopt : std::optional<int>(f.asInt());
}

std::optional<QDate> optDate(const Field &f)
{
    return f.isNull() ? std::nullopt : std::optional<QDate>(f.asDate());
}

std::optional<corv::Decimal> optMoney(const Field &f)
{
    return f.isNull() ? std::nullopt : std::optional<corv::Decimal>(f.asDecimal());
}

} // namespace

ReceiptSource ReceiptSourceOf(const CachedList &docu, const CachedList &uch)
{
    ReceiptSource src;
    // The cast to a reference assigns the base part of src in place; a cast by value would fill a
    // temporary and lose it.
    static_cast<OrgRequisites &>(src) = OrgRequisitesOf(uch);
    // The return type is spelled out because a deduced one would drop the reference and return the
    // field by value.
    auto f = [&docu](const QString &name) -> const Field & { return docu.fieldByName(name); };
    src.series = f(DocuField::SERIES).asString();
    src.number = optInt(f(DocuField::NUMBER));
    src.dateP = optDate(f(DocuField::DATEP));
    src.dateV = optDate(f(DocuField::DATEV));
    src.dateVyd = optDate(f(DocuField::DATEVYD));
    src.vremVyd = f(DocuField::VREMVYD).asString();
    src.zakazchName = f(DocuField::ZAKAZCH_NAME).asString();
    src.zakazchAdres = f(DocuField::ZAKAZCH_ADRES).asString();
    src.zakazchPhone = f(DocuField::ZAKAZCH_PHONE).asString();
    src.priemschikFio = f(DocuField::PRIEMSCHIK_FIO).asString();
    src.received = optMoney(f(DocuField::RECEIVED));
    src.debt = optMoney(f(DocuField::DEBT));
    src.total = optMoney(f(DocuField::TOTAL));
    src.totalWotkl = optMoney(f(DocuField::TOTAL_WOTKL));
    src.otklProc = optInt(f(DocuField::OTKLPROC));
    src.comment = f(DocuField::COMMENT).asString();
    src.garant = optInt(f(DocuField::GARANT));
    src.garantName = f(DocuField::GARANT_NAME).asString();
    return src;
}
