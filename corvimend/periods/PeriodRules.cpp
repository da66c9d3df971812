/*
 * Decides how working periods in RPERIOD are named, dated, created, closed, reopened and deleted,
 * and which one the session works in. Two SELECT texts and two field tables feed a CachedList,
 * where creation and deletion stay pending until they are applied to the database, while closing
 * and reopening go straight to stored procedures. A refused list change ends in refuse(), which
 * drops the pending change, rereads the list and throws. Expected reasons against closing, against
 * a pair of dates or against a new document are returned as texts, with an empty string meaning
 * consent. The session's period lives in TGL, and PeriodId below zero means there is none, so it
 * has to be tested before the dates or the state.
 */
#include "PeriodRules.h"

#include "common/RoutsDB.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/SchemaCompleteness.h"
#include "session/FieldTable.h"
#include "session/Global.h"
#include "session/Rights.h"

#include <QLocale>

using corv::data::CachedList;
using corv::data::Field;
using corv::db::DatabaseError;

namespace {

const QString Act = QStringLiteral("ACT");
const QString NotFormed = QStringLiteral("<не опр.>");

QString actText(const QVariant &act)
{
    // Blanks around the mark are dropped before comparing, so "* " counts as "*". A null ACT turns
    // into an empty string, which matches neither mark.
    return act.toString().trimmed();
}

QVariant statusName(const CachedList &list, int row)
{
    // Neither SELECT returns STATUS_NAME; its text is worked out here from the row's own ACT, so
    // it follows ACT without being stored.
    return PeriodStatusText(list.valueAt(row, Act));
}

QString moneyOrNotFormed(const Field &field, int row)
{
    // An invalid value and a zero are different answers: zero is a formed balance and prints as
    // money, an invalid value prints the placeholder. AppendPeriod relies on this, giving the
    // first period 0 and later ones an empty QVariant.
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : NotFormed;
}

using namespace FieldTable;

// clang-format off
const FieldDef ChoosePeriodFields[] = {
    {"ID",          D, Int,  0,  true,  nullptr,     0,  false},
    {"DATE_1",      D, Date, 0,  false, "Начало",    0,  true},
    {"DATE_2",      D, Date, 0,  false, "Окончание", 0,  true},
    {"ACT",         D, Char, 1,  false, nullptr,     0,  false},
    {"STATUS_NAME", C, Str,  20, false, "Статус",    16, true,  FieldText::Plain, nullptr,
                     nullptr, nullptr, statusName},
    {"SUM_OST",     D, Dec,  0,  false, nullptr,     0,  false},
    {"SUM_OST1",    D, Dec,  0,  false, nullptr,     0,  false},
};

// The balances not yet formed say so rather than show nothing.
const FieldDef PeriodManFields[] = {
    {"ID",          D, Int,  0,  true,  nullptr,          0,  false},
    {"DATE_1",      D, Date, 0,  false, "Начало",         0,  true},
    {"DATE_2",      D, Date, 0,  false, "Конец",          0,  true},
    {"ACT",         D, Char, 1,  false, nullptr,          0,  false},
    {"STATUS_NAME", C, Str,  20, false, "Статус",         16, true,  FieldText::Plain, nullptr,
                     nullptr, nullptr, statusName},
    {"DOCU_CNT",    D, Int,  0,  false, "Док-в (услуги)", 0,  true},
    {"DOCS_CNT",    D, Int,  0,  false, "Док-в (склад)",  0,  true},
    {"SUM_OST",     D, Dec,  0,  false, "Ост.н. скл.",    0,  true,  FieldText::Plain, nullptr,
                     nullptr, nullptr, nullptr, corv::MoneyScale, moneyOrNotFormed},
    {"SUM_OST1",    D, Dec,  0,  false, "Ост.к. скл.",    0,  true,  FieldText::Plain, nullptr,
                     nullptr, nullptr, nullptr, corv::MoneyScale, moneyOrNotFormed},
};
// clang-format on

QString shortDate(const QDate &date)
{
    // Takes the application's default locale, so the dates inside messages follow its short
    // format.
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

QString PeriodStatusText(const QVariant &act)
{
    const QString a = actText(act);
    if (a == QLatin1String("*"))
        return PeriodOpenText;
    if (a == QLatin1String("#"))
        return PeriodClosedText;
    return QString();
}

bool IsPeriodOpen(const QVariant &act)
{
    // Null, blank and unknown marks give false, so callers treat whatever is not "*" as closed:
    // closePeriodOnce refuses it and NewDocumentRefusal blocks new documents.
    return actText(act) == QLatin1String("*");
}

QString ChoosePeriodSql()
{
    // Ordering by ID gives the same sequence that closePeriodOnce uses when it looks for earlier
    // periods with ID < :ID. Keys must therefore grow with time for both to agree.
    return QStringLiteral(
        "SELECT ID, DATE_1, DATE_2, ACT, SUM_OST, SUM_OST1 FROM RPERIOD ORDER BY ID");
}

QString PeriodManSql()
{
    // The counts are the columns plus what the documents' triggers counted since.
    using corv::db::schema::periodCountSql;
    // Both fragments go into one two-argument arg() call, which replaces %1 and %2 in a single
    // pass, so a percent mark inside the first fragment cannot be taken for the second
    // placeholder. The "P" handed to periodCountSql has to stay equal to the alias in FROM.
    return QStringLiteral("SELECT P.ID, P.DATE_1, P.DATE_2, P.ACT, %1 AS DOCU_CNT, %2 AS DOCS_CNT, "
                          "P.SUM_OST, P.SUM_OST1 FROM RPERIOD P ORDER BY P.ID")
        .arg(periodCountSql(QStringLiteral("DOCU_CNT"), QStringLiteral("P")),
             periodCountSql(QStringLiteral("DOCS_CNT"), QStringLiteral("P")));
}

void DeclareChoosePeriodFields(CachedList &list)
{
    DeclareFields(list, ChoosePeriodFields);
}

void DeclarePeriodManFields(CachedList &list)
{
    DeclareFields(list, PeriodManFields);
}

QDate LastDayOfMonth(const QDate &date)
{
    // An invalid date is passed on as an invalid date, which lets the callers below chain without
    // checks of their own. For 10 February 2024 the result is 29 February 2024.
    if (!date.isValid())
        return QDate();
    return QDate(date.year(), date.month(), date.daysInMonth());
}

PeriodDates MonthOf(const QDate &today)
{
    return {QDate(today.year(), today.month(), 1), LastDayOfMonth(today)};
}

QDate CloseEndDate(const QDate &date2)
{
    // The day is added before the month end is taken, so the result depends on where the period
    // stops: 31 March gives 30 April, but 20 March gives 31 March. An invalid end stays invalid
    // and reaches the procedure as null.
    return date2.isValid() ? LastDayOfMonth(date2.addDays(1)) : QDate();
}

PeriodDates NextPeriodDates(const QDate &lastDate2)
{
    // 31 December 2024 gives 1 to 31 January 2025, the year rolling over inside addDays. An
    // invalid last date makes both results invalid, which CheckPeriodDates then rejects.
    const QDate date1 = lastDate2.addDays(1);
    return {date1, LastDayOfMonth(date1)};
}

QString CheckPeriodDates(const QDate &date1, const QDate &date2, const QDate &lastDate2)
{
    // Validity comes first because the comparisons and the dates printed in the later messages
    // need real dates.
    if (!date1.isValid() || !date2.isValid())
        return QStringLiteral("Укажите даты начала и окончания периода.");
    // Equal dates pass, so a period of one day is allowed.
    if (date1 > date2)
        return QStringLiteral("Начало периода (%1) позже его окончания (%2).\r"
                              "Исправьте даты.")
            .arg(shortDate(date1), shortDate(date2));
    // With a last period ending 31 March, a start on 31 March is refused and 1 April is accepted.
    // A later start that leaves a gap is accepted too. An invalid lastDate2 skips the test, as for
    // the very first period.
    if (lastDate2.isValid() && date1 <= lastDate2)
        return QStringLiteral("Новый период должен начинаться после окончания последнего "
                              "периода (%1).\rИсправьте дату начала.")
            .arg(shortDate(lastDate2));
    return QString();
}

bool MayDeletePeriod(const TGL &gl)
{
    return HasBothDeleteRights(gl);
}

namespace {

QString periodConflictText()
{
    return QStringLiteral("Период не изменен: в это же время его или его документы сохраняли на "
                          "другом рабочем месте.\nПовторите действие.");
}

// One complete attempt at closing, with its own transaction. The early returns leave without a
// commit, and up to that point nothing but SELECTs has run.
QString closePeriodOnce(corv::db::Connection &db, int id, const QDate &endDate)
{
    corv::db::Transaction tx(db);
    const corv::db::ResultSet row =
        db.select(tx, QStringLiteral("SELECT ACT FROM RPERIOD WHERE ID = :ID"), {{"ID", id}});
    // This test must precede row.value(0, Act), which needs a row to read from.
    if (row.isEmpty())
        return QStringLiteral("Период не найден: возможно, его удалил другой пользователь.");
    if (!IsPeriodOpen(row.value(0, Act)))
        return QStringLiteral("Этот период уже закрыт.\rЧтобы сформировать остатки заново, "
                              "откройте период и закройте его снова.");
    // FIRST 1 with ORDER BY ID picks the earliest open period, so the message names the one to
    // start with: if 5 and 6 are open, closing 7 is refused with the dates of 5.
    const corv::db::ResultSet earlier =
        db.select(tx,
                  QStringLiteral("SELECT FIRST 1 DATE_1, DATE_2 FROM RPERIOD "
                                 "WHERE ID < :ID AND ACT = '*' ORDER BY ID"),
                  {{"ID", id}});
    if (!earlier.isEmpty())
        return QStringLiteral("Сначала закройте более ранний открытый период (%1 - %2).\r"
                              "Периоды закрываются по порядку: остатки следующего периода "
                              "формируются из остатков предыдущего.")
            .arg(shortDate(earlier.value(0, "DATE_1").toDate()),
                 shortDate(earlier.value(0, "DATE_2").toDate()));
    // An invalid date is sent as an empty QVariant, not as a QVariant holding an invalid QDate.
    db.executeProcedure(tx, QStringLiteral("P_PERIOD_CLOSE"),
                        {id, endDate.isValid() ? QVariant(endDate) : QVariant()});
    // Reached only when the procedure did not throw; the checks above and the closing are
    // committed together.
    tx.commit();
    return QString();
}

} // namespace

QString ClosePeriod(corv::db::Connection &db, int id, const QDate &endDate)
{
    // The callable covers the checks as well as the procedure, so a repeated attempt reads ACT and
    // the earlier periods afresh instead of trusting what the first attempt saw.
    return corv::db::retryConflictOnce([&] { return closePeriodOnce(db, id, endDate); },
                                       periodConflictText());
}

void OpenPeriod(corv::db::Connection &db, int id)
{
    // No state is read beforehand and no transaction is passed to the procedure, unlike in
    // ClosePeriod.
    corv::db::retryConflictOnce([&] { db.executeProcedure(QStringLiteral("P_PERIOD_OPEN"), {id}); },
                                periodConflictText());
}

int NewPeriodId(corv::db::Connection &db)
{
    // The key is fetched on its own because AppendPeriod writes it into the row before the row is
    // stored.
    return db.executeProcedure(QStringLiteral("GET_RPERIOD_ID"))
        .value(0, QStringLiteral("ID"))
        .toInt();
}

void AppendPeriod(CachedList &list, int id, const PeriodDates &dates, bool first)
{
    // The fields are written into the row that append() starts, and post() finishes it, so the
    // order matters. SUM_OST1 is left unset and therefore shows as not formed.
    list.append();
    list.fieldByName(QStringLiteral("ID")).setValue(id);
    list.fieldByName(QStringLiteral("DATE_1")).setValue(dates.date1);
    list.fieldByName(QStringLiteral("DATE_2")).setValue(dates.date2);
    list.fieldByName(Act).setValue(QStringLiteral("*"));
    list.fieldByName(QStringLiteral("DOCU_CNT")).setValue(0);
    list.fieldByName(QStringLiteral("DOCS_CNT")).setValue(0);
    // The very first period starts from an empty stock; later ones wait for the close of
    // the period before them.
    list.fieldByName(QStringLiteral("SUM_OST"))
        .setValue(first ? QVariant::fromValue(corv::Decimal::fromInt(0)) : QVariant());
    list.post();
}

namespace {

/** Rereads the list after a refused change and throws the refusal for the error windows. */
[[noreturn]] void refuse(CachedList &list, const QVariant &keepId,
                         const corv::data::ApplyError &refusal)
{
    // Cancelling comes first: a deleted row has to be back in the list before locate() can find
    // it. The list is then reopened on that row.
    list.cancelUpdates();
    if (keepId.isValid())
        list.locate(QStringLiteral("ID"), keepId);
    try {
        ReopenKeepId(list);
    } catch (...) {
        // The refusal is the cause and is what the operator sees.
    }
    // Other kinds of error keep their own text. A Refused error gets the message below instead,
    // which is why DeletePeriod may raise one with an empty text.
    if (refusal.error.kind() != DatabaseError::Kind::Refused)
        throw refusal.error;
    const bool deleting = refusal.change == corv::data::ApplyError::Change::Delete;
    throw DatabaseError(
        DatabaseError::Kind::Refused,
        (deleting ? QStringLiteral("Период не удалён: ") : QStringLiteral("Период не создан: ")) +
            QStringLiteral("пока был открыт список, другой пользователь изменил периоды "
                           "или их документы.\nСписок перечитан, проверьте его и повторите "
                           "действие."));
}

} // namespace

void ApplyPeriodChanges(CachedList &list, const QVariant &keepId)
{
    // An empty optional means the changes were stored; otherwise refuse() throws and control does
    // not come back here.
    if (const std::optional<corv::data::ApplyError> refusal = list.applyUpdates())
        refuse(list, keepId, *refusal);
}

void DeletePeriod(CachedList &list)
{
    // The key and counts are copied before deleteRecord(), because afterwards the current row is
    // no longer the deleted one.
    const QVariant id = list.fieldByName(QStringLiteral("ID")).value();
    const QVariant docu = list.fieldByName(QStringLiteral("DOCU_CNT")).value();
    const QVariant docs = list.fieldByName(QStringLiteral("DOCS_CNT")).value();
    list.deleteRecord();
    // The pointer is dereferenced at once, so the list must already have its connection.
    corv::db::Connection &db = *list.connection();
    // Declared outside the block so that the transaction has ended before refuse() rereads the
    // list.
    std::optional<corv::data::ApplyError> refusal;
    {
        corv::db::Transaction tx(db);
        // The counts are not in the row the delete finds, so a document another workstation
        // added since the list was read is caught here, in the deleting transaction.
        using corv::db::schema::periodCountSql;
        const corv::db::ResultSet now =
            db.select(tx,
                      QStringLiteral("SELECT %1, %2 FROM RPERIOD P WHERE P.ID = :ID")
                          .arg(periodCountSql(QStringLiteral("DOCU_CNT"), QStringLiteral("P")),
                               periodCountSql(QStringLiteral("DOCS_CNT"), QStringLiteral("P"))),
                      {{QStringLiteral("ID"), id}});
        // No row means the period is already gone, and the short circuit keeps first() from
        // running on an empty result. If the list showed 3 and 2 documents and the database now
        // counts 4 and 2, the deletion is refused. Null counts compare as 0.
        if (now.rows.isEmpty() || now.rows.first().value(0).toInt() != docu.toInt() ||
            now.rows.first().value(1).toInt() != docs.toInt()) {
            refusal =
                corv::data::ApplyError{corv::data::ApplyError::Change::Delete, -1, id,
                                       DatabaseError(DatabaseError::Kind::Refused, QString()), 0};
        } else {
            // The delete uses the transaction that counted the documents, and a refusal skips the
            // commit.
            refusal = list.applyUpdates(tx);
            if (!refusal)
                tx.commit();
        }
    }
    if (refusal)
        refuse(list, id, *refusal);
    // The list gives up its pending delete only after the database commit; until then refuse() can
    // still cancel it and bring the row back.
    list.commitUpdates();
}

void ChooseCurrentPeriod(TGL &gl, const CachedList &list)
{
    if (!list.isOpen() || list.isEmpty()) {
        // Only PeriodId is reset; the dates and PeriodOpen keep their earlier values, so they mean
        // nothing while it is negative.
        gl.PeriodId = -1;
        return;
    }
    gl.PeriodId = list.fieldByName(QStringLiteral("ID")).asInt();
    gl.PeriodDate1 = list.fieldByName(QStringLiteral("DATE_1")).asDate();
    gl.PeriodDate2 = list.fieldByName(QStringLiteral("DATE_2")).asDate();
    gl.PeriodOpen = IsPeriodOpen(list.fieldByName(Act).value());
}

bool ReloadCurrentPeriod(TGL &gl, corv::db::Connection &db)
{
    // Without a current period there is nothing to look up, and the database is not asked.
    if (gl.PeriodId < 0)
        return false;
    const corv::db::ResultSet row =
        db.select(QStringLiteral("SELECT DATE_1, DATE_2, ACT FROM RPERIOD WHERE ID = :ID"),
                  {{"ID", gl.PeriodId}});
    if (row.isEmpty()) {
        // The period was deleted meanwhile. The old dates stay in gl, but the negative key marks
        // them as void.
        gl.PeriodId = -1;
        gl.PeriodOpen = false;
        return false;
    }
    gl.PeriodDate1 = row.value(0, "DATE_1").toDate();
    gl.PeriodDate2 = row.value(0, "DATE_2").toDate();
    gl.PeriodOpen = IsPeriodOpen(row.value(0, Act));
    return true;
}

QString NewDocumentRefusal(const TGL &gl)
{
    // Only a closed period refuses; a journal without a period behaves as it always did.
    if (gl.PeriodId < 0 || gl.PeriodOpen)
        return QString();
    // The dates and PeriodOpen are as fresh as the last ChooseCurrentPeriod or
    // ReloadCurrentPeriod. A period closed elsewhere since then is refused here only after another
    // reload.
    return QStringLiteral("Рабочий период %1 - %2 закрыт: создавать в нём документы нельзя.\r"
                          "Выберите открытый период или откройте этот в управлении рабочими "
                          "периодами.")
        .arg(shortDate(gl.PeriodDate1), shortDate(gl.PeriodDate2));
}
