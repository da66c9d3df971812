/*
 * Copies the current order of the editor's list into the plain structure a receipt is filled from.
 * The organisation's details come first, then the order's own fields are read one by one by name.
 * Numbers, dates and money pass through small helpers that turn a null field into an empty
 * optional, so a receipt can tell a missing value from a zero. Nothing is written back to either
 * list.
 */
#include "DocuPrint.h"

#include "data/CachedList.h"

using corv::data::CachedList;
using corv::data::Field;

namespace {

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
    // The cast makes this assign only the base part of src; the order's own members are filled
    // below.
    static_cast<OrgRequisites &>(src) = OrgRequisitesOf(uch);
    auto f = [&docu](const char *name) -> const Field & {
        return docu.fieldByName(QLatin1String(name));
    };
    src.series = f("SERIES").asString();
    src.number = optInt(f("NUMBER"));
    src.dateP = optDate(f("DATEP"));
    src.dateV = optDate(f("DATEV"));
    src.dateVyd = optDate(f("DATEVYD"));
    src.vremVyd = f("VREMVYD").asString();
    src.zakazchName = f("ZAKAZCH_NAME").asString();
    src.zakazchAdres = f("ZAKAZCH_ADRES").asString();
    src.zakazchPhone = f("ZAKAZCH_PHONE").asString();
    src.priemschikFio = f("PRIEMSCHIK_FIO").asString();
    src.received = optMoney(f("RECEIVED"));
    src.debt = optMoney(f("DEBT"));
    src.total = optMoney(f("TOTAL"));
    src.totalWotkl = optMoney(f("TOTAL_WOTKL"));
    src.otklProc = optInt(f("OTKLPROC"));
    src.comment = f("COMMENT").asString();
    src.garant = optInt(f("GARANT"));
    src.garantName = f("GARANT_NAME").asString();
    return src;
}
