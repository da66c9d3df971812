#include "DocCreate.h"

#include "common/OtklType.h"
#include "data/CachedList.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "orders/OrderFieldNames.h"
#include "session/Global.h"

using corv::data::CachedList;

QDate DocumentDate(const QDate &today, const QDate &periodDate1, const QDate &periodDate2)
{
    if (periodDate2.isValid() && today > periodDate2)
        return periodDate2;
    if (periodDate1.isValid() && today < periodDate1)
        return periodDate1;
    return today;
}

DocNumbering DocuNumbering()
{
    return {QStringLiteral("GET_DOCU_NUMBER"), QStringLiteral("GET_DOCU_ID"),
            QStringLiteral("UNQ_DOCU_NUMBER")};
}

DocNumbering DocsNumbering()
{
    return {QStringLiteral("GET_DOCS_NUMBER"), QStringLiteral("GET_DOCS_ID"),
            QStringLiteral("UNQ_DOCS_NUMBER")};
}

void StoreNewDocument(corv::db::Connection &db, CachedList &list, const DocNumbering &numbering,
                      const std::function<void(int, int)> &fill)
{
    // Our own numbers never meet; another program numbering by the largest number + 1 may
    // take the same one at the same moment, and then the next one is free.
    constexpr int NumberTries = 5;
    bool conflictTried = false;
    corv::db::checkDatabaseFile(db);
    for (int attempt = 1;; ++attempt) {
        list.append();
        try {
            const int number =
                db.executeProcedure(numbering.numberProc).value(0, QStringLiteral("NUM")).toInt();
            const int id =
                db.executeProcedure(numbering.idProc).value(0, QStringLiteral("ID")).toInt();
            fill(id, number);
            list.post();
            list.applyUpdatesOrThrow();
            return;
        } catch (const corv::db::DatabaseError &e) {
            // Not stored: the row goes again.
            if (list.state() == CachedList::State::Insert)
                list.cancel();
            list.cancelUpdates();
            if (corv::db::isDuplicateIn(e, numbering.unique) && attempt < NumberTries)
                continue;
            if (corv::db::isConflict(e)) {
                if (conflictTried)
                    throw corv::db::conflictError(e);
                conflictTried = true;
                ++corv::db::conflictRetries();
                continue;
            }
            throw;
        } catch (...) {
            if (list.state() == CachedList::State::Insert)
                list.cancel();
            list.cancelUpdates();
            throw;
        }
    }
}

namespace {

void set(CachedList &list, const QString &field, const QVariant &value)
{
    list.fieldByName(field).setValue(value);
}

/** A required money or percent field that no rule has filled yet starts at 0. */
void zeroIfNull(CachedList &list, const QString &field)
{
    corv::data::Field &f = list.fieldByName(field);
    if (f.isNull())
        f.setValue(0);
}

} // namespace

void FillNewDocu(CachedList &docu, int id, int kind, int number, const QDate &date)
{
    const QDate due = date.addDays(MyUchetOptions.DVDelta);
    set(docu, DocuField::ID, id);
    set(docu, DocuField::KINDDOC_ID, kind);
    set(docu, DocuField::RPERIOD_ID, GL.PeriodId);
    set(docu, DocuField::DATEP, date);
    set(docu, DocuField::DATEV, due);
    // DATEVYD and VREMVYD are the issue as it happens: empty until the order is "Выдан".
    set(docu, DocuField::SERIES, MyUchetOptions.SerDef);
    set(docu, DocuField::NUMBER, number);
    set(docu, DocuField::GARANT, 3);
    set(docu, DocuField::ZAKAZCH_ID, 1);
    set(docu, DocuField::PRIEMSCHIK_ID, GL.OperatorId);
    // In this order: the order's field rules react to each one and, with no deviation, make
    // the percent, the deviation and the total with deviation 0 as well.
    set(docu, DocuField::TOTAL, 0);
    set(docu, DocuField::OTKLTYPE, StoredOtklType(OtklType::NoDeviation));
    set(docu, DocuField::RECEIVED, 0);
    set(docu, DocuField::DEBT, 0);
    // Without the rules attached those three would stay null, and the row could not be stored.
    zeroIfNull(docu, DocuField::OTKLPROC);
    zeroIfNull(docu, DocuField::OTKLSUM);
    zeroIfNull(docu, DocuField::TOTAL_WOTKL);
    // A new order is "Принят"; a list that reads every column carries the status too.
    if (corv::data::Field *status = docu.findField(DocuField::STATUS))
        if (status->isNull())
            status->setValue(0);
    docu.fieldByName(DocuField::COMMENT).clear();
}

void FillNewDocs(CachedList &docs, int id, int kind, int number, const QDate &date)
{
    set(docs, "ID", id);
    set(docs, "KINDDOC_ID", kind);
    set(docs, "RPERIOD_ID", GL.PeriodId);
    set(docs, "DATEDOC", date);
    set(docs, "NUMBER", QString::number(number));
    set(docs, "SUMMA", 0);
    // An empty text; the list stores it as null, as it does every empty text.
    set(docs, "COMMENT", QStringLiteral(""));
    docs.fieldByName(QStringLiteral("SUMMA_REALIZ")).clear();
    docs.fieldByName(QStringLiteral("DOCU_ID")).clear();
}
