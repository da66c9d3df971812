/*
 * Decides which status moves and payments are allowed, records them, and reads the journal's
 * counts and the cash report. The checks (Classify, CheckPayment) touch no database and the
 * recording functions do not call them, so a caller has to check first. RecordStatus and
 * RecordPayment each write in one transaction and repeat it from the start after a conflict. The
 * waiting lists and reports are plain reads that rely on the status and sums kept in DOCU.
 */
#include "OrderDay.h"

#include "common/RoutsFormat.h"
#include "core/AppError.h"
#include "db/Concurrency.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "notify/SendQueue.h"

#include <QThread>

using corv::Decimal;
using corv::db::Connection;
using corv::db::DatabaseError;
using corv::db::Transaction;

namespace orderday {

namespace {

// NULL counts as zero, so a sum that was never filled in can be added and compared like the
// others.
Decimal decimalOf(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.value<Decimal>() : Decimal();
}

// An invalid moment becomes a NULL that still carries the date-time type; COALESCE in the INSERT
// statements then takes the server's time.
QVariant momentParam(const QDateTime &moment)
{
    return moment.isValid() ? QVariant(moment) : QVariant(QMetaType(QMetaType::QDateTime));
}

} // namespace

// Forward is exactly one step, while back may cross several: 1 to 2 is Forward, 1 to 3 is Refused,
// 3 to 1 is Back. A status without a name counts as unknown and is refused on either side.
Move Classify(int from, int to)
{
    if (StatusName(from).isEmpty() || StatusName(to).isEmpty() || from == to)
        return Move::Refused;
    if (to == from + 1)
        return Move::Forward;
    return to < from ? Move::Back : Move::Refused;
}

QString BackQuestion(int from, int to)
{
    return QStringLiteral("Вернуть квитанцию из статуса «%1» в статус «%2»?")
        .arg(StatusName(from), StatusName(to));
}

QString DebtQuestion(Decimal debt)
{
    return QStringLiteral("По квитанции остался долг %1. Выдать с долгом?").arg(FormatMoney(debt));
}

QString RefusedMoveText(int from, int to)
{
    if (from == to)
        return QStringLiteral("Квитанция уже в статусе «%1».").arg(StatusName(from));
    return QStringLiteral("Из статуса «%1» квитанция переходит только в следующий статус «%2» "
                          "или назад.")
        .arg(StatusName(from), StatusName(from + 1));
}

OrderState ReadOrder(Connection &db, int docuId)
{
    // The left join keeps an order that has no period; its ACT is then NULL, which does not equal
    // "#", so periodClosed stays false.
    const corv::db::ResultSet rs = db.select(
        QStringLiteral("SELECT D.STATUS, D.TOTAL_WOTKL, D.RECEIVED, D.DEBT, D.DATEV, P.ACT "
                       "FROM DOCU D LEFT JOIN RPERIOD P ON P.ID = D.RPERIOD_ID WHERE D.ID = :ID"),
        {{QStringLiteral("ID"), docuId}});
    if (rs.rows.isEmpty())
        throw corv::AppError(QStringLiteral("Квитанция удалена другим рабочим местом."));
    const QVariantList &r = rs.rows.first();
    OrderState s;
    s.id = docuId;
    s.status = r[0].toInt();
    s.totalWotkl = decimalOf(r[1]);
    s.received = decimalOf(r[2]);
    s.debt = decimalOf(r[3]);
    s.due = r[4].toDate();
    s.periodClosed = r[5].toString() == QLatin1String("#");
    return s;
}

void RecordStatus(Connection &db, int docuId, int status, int operatorId, const QDateTime &moment)
{
    for (int attempt = 1;; ++attempt) {
        try {
            // Created inside the try, so each attempt works in a transaction of its own and reads
            // the status afresh.
            Transaction tx(db);
            // Has to be read before the INSERT: the database updates DOCU.STATUS from DOCU_STATUS,
            // so afterwards the old status could no longer be compared with the new one.
            const corv::db::ResultSet before =
                db.select(tx, QStringLiteral("SELECT STATUS FROM DOCU WHERE ID = :D"),
                          {{QStringLiteral("D"), docuId}});
            // The ID is drawn first because both the history row and the queued message need it.
            // Generators stand outside transactions, so a repeated attempt takes a new number and
            // leaves a gap.
            const int statusId =
                db.select(tx, QStringLiteral("SELECT GEN_ID(GEN_DOCU_STATUS_ID, 1) FROM "
                                             "RDB$DATABASE"))
                    .rows[0][0]
                    .toInt();
            db.execute(tx,
                       QStringLiteral("INSERT INTO DOCU_STATUS (ID, DOCU_ID, STATUS, MOMENT, "
                                      "PRIEMSCHIK_ID) VALUES (:ID, :D, :S, "
                                      "COALESCE(CAST(:M AS TIMESTAMP), CURRENT_TIMESTAMP), :O)"),
                       {{QStringLiteral("ID"), statusId},
                        {QStringLiteral("D"), docuId},
                        {QStringLiteral("S"), status},
                        {QStringLiteral("M"), momentParam(moment)},
                        {QStringLiteral("O"), operatorId > 0 ? QVariant(operatorId) : QVariant()}});
            // The customer's message commits with the status or not at all. A move back (a
            // correction) tells the customer nothing new.
            if (before.isEmpty() || before.rows[0][0].toInt() < status)
                notify::QueueStatusMessages(tx, docuId, statusId, status, operatorId);
            tx.commit();
            return;
        } catch (const DatabaseError &e) {
            // Errors other than a conflict go straight to the caller, as does the conflict of the
            // 20th attempt.
            if (!corv::db::isConflict(e) || attempt >= 20)
                throw;
            // The pause grows by 20 ms each time: 20, 40, up to 380 after the 19th attempt, about
            // 3.8 seconds in all. The calling thread is blocked meanwhile.
            QThread::msleep(20 * attempt);
        }
    }
}

QStringList PaymentKinds()
{
    return {CashKind, CardKind};
}

// The first failed check gives the message, so the order here is the order in which the operator
// learns of problems. A negative sum is valid as a refund, but needs a reason that is more than
// spaces.
QString CheckPayment(const Payment &p, bool periodOpen)
{
    if (!periodOpen)
        return QStringLiteral("Текущий рабочий период закрыт: оплата принимается только в "
                              "открытом периоде.");
    if (p.summa.isZero())
        return QStringLiteral("Укажите сумму оплаты.");
    if (!PaymentKinds().contains(p.kind))
        return QStringLiteral("Вид оплаты: «Наличные» или «Карта».");
    if (p.summa < Decimal() && p.reason.trimmed().isEmpty())
        return QStringLiteral("Для возврата укажите причину.");
    if (p.reason.size() > 100)
        return QStringLiteral("Причина длиннее 100 символов.");
    return QString();
}

int RecordPayment(Connection &db, const Payment &p)
{
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            const int id = db.select(tx, QStringLiteral("SELECT GEN_ID(GEN_PAYMENT_ID, 1) "
                                                        "FROM RDB$DATABASE"))
                               .rows.first()
                               .first()
                               .toInt();
            // An operator or period ID of 0 or less is stored as NULL, and so is a blank reason;
            // other reasons are stored without outer spaces.
            db.execute(
                tx,
                QStringLiteral("INSERT INTO PAYMENT (ID, DOCU_ID, MOMENT, SUMMA, KIND, "
                               "PRIEMSCHIK_ID, RPERIOD_ID, REASON) VALUES (:ID, :D, "
                               "COALESCE(CAST(:M AS TIMESTAMP), CURRENT_TIMESTAMP), :S, :K, :O, "
                               ":P, :R)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("D"), p.docuId},
                 {QStringLiteral("M"), momentParam(p.moment)},
                 {QStringLiteral("S"), QVariant::fromValue(corv::money(p.summa))},
                 {QStringLiteral("K"), p.kind},
                 {QStringLiteral("O"), p.operatorId > 0 ? QVariant(p.operatorId) : QVariant()},
                 {QStringLiteral("P"), p.periodId > 0 ? QVariant(p.periodId) : QVariant()},
                 {QStringLiteral("R"),
                  p.reason.trimmed().isEmpty() ? QVariant() : QVariant(p.reason.trimmed())}});
            // The ID is returned after the commit, so a caller that receives it has a stored
            // payment.
            tx.commit();
            return id;
        } catch (const DatabaseError &e) {
            // The whole transaction is tried again: the other payment is committed by now and
            // the sum the triggers form counts both.
            if (!corv::db::isConflict(e) || attempt >= 20)
                throw;
            QThread::msleep(20 * attempt);
        }
    }
}

// The names stand in the order of the WaitList values, so a position in this list equals the
// enum's number; change both together.
QStringList WaitListNames()
{
    return {QStringLiteral("Все"), QStringLiteral("Не готовы"), QStringLiteral("Готовы, не выданы"),
            QStringLiteral("Просрочены")};
}

QString WaitListCondition(WaitList list, const QString &alias, const QDate &today)
{
    // Alias "D" gives "D.STATUS < 2", an empty alias plain "STATUS < 2". For All the result is
    // empty, so a caller must not put AND in front of it unchecked.
    const QString a = alias.isEmpty() ? QString() : alias + u'.';
    switch (list) {
    case WaitList::All:
        return QString();
    case WaitList::NotReady:
        return QStringLiteral("%1STATUS < 2").arg(a);
    case WaitList::ReadyNotIssued:
        return QStringLiteral("%1STATUS = 2").arg(a);
    case WaitList::Overdue:
        // The date is ours, not the user's: written as a literal of fixed form.
        return QStringLiteral("%1STATUS < 2 AND %1DATEV < DATE '%2'")
            .arg(a, today.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return QString();
}

// The conditions repeat those of ReadyNotIssued and Overdue in WaitListCondition; a change to one
// must be made in the other, or the counts stop agreeing with the lists. An order due today is not
// yet overdue.
WaitCounts CountWaiting(Connection &db, const QDate &today)
{
    const corv::db::ResultSet rs =
        // Two counts along IDX_DOCU_STATUS: the journal asks on every refresh.
        db.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM DOCU WHERE STATUS = 2), "
                                 "(SELECT COUNT(*) FROM DOCU WHERE STATUS < 2 AND DATEV < :T) "
                                 "FROM RDB$DATABASE"),
                  {{QStringLiteral("T"), today}});
    WaitCounts c;
    if (!rs.rows.isEmpty()) {
        c.ready = rs.rows[0][0].toInt();
        c.overdue = rs.rows[0][1].toInt();
    }
    return c;
}

QString WaitCountsText(const WaitCounts &counts)
{
    return QStringLiteral("Готово к выдаче: %1 · Просрочено: %2")
        .arg(counts.ready)
        .arg(counts.overdue);
}

CashReport ReadCashReport(Connection &db, const QDate &from, const QDate &to)
{
    CashReport r;
    // The range is half-open: from the 1st to the 1st covers midnight of the 1st up to, but not
    // including, midnight of the 2nd. Payments late on the last day are therefore counted.
    const corv::db::Params range = {{QStringLiteral("F"), QDateTime(from, QTime(0, 0))},
                                    {QStringLiteral("T"), QDateTime(to.addDays(1), QTime(0, 0))}};
    // Grouping goes by the operator's name, not the ID, so operators with equal names share a
    // line. Payments without an operator appear under an empty name.
    const corv::db::ResultSet lines = db.select(
        QStringLiteral("SELECT P.KIND, COALESCE(O.FIO, ''), COUNT(*), SUM(P.SUMMA) FROM PAYMENT P "
                       "LEFT JOIN PRIEMSCHIK O ON O.ID = P.PRIEMSCHIK_ID "
                       "WHERE P.MOMENT >= :F AND P.MOMENT < :T "
                       "GROUP BY P.KIND, O.FIO ORDER BY 1 DESC, 2"),
        range);
    for (const QVariantList &row : lines.rows) {
        CashLine l;
        l.kind = row[0].toString();
        l.operatorName = row[1].toString();
        l.count = row[2].toInt();
        l.summa = decimalOf(row[3]);
        (l.kind == CardKind ? r.card : r.cash) += l.summa;
        // Refunds are negative and lower the sums: 1000 in cash, 500 by card and a cash refund of
        // 200 give cash 800, card 500, total 1300. A kind other than CardKind goes to cash, so
        // total equals cash plus card.
        r.total += l.summa;
        r.lines << l;
    }
    // DATEVYD picks the orders, while the moment shown is the latest change to status 3, so an
    // order taken back and issued again appears once, with its last issue. Rows are sorted by that
    // moment, then by ID.
    const corv::db::ResultSet issued =
        db.select(QStringLiteral("SELECT D.ID, TRIM(D.SERIES) || ' ' || D.NUMBER, Z.NAME, "
                                 "(SELECT MAX(S.MOMENT) FROM DOCU_STATUS S "
                                 " WHERE S.DOCU_ID = D.ID AND S.STATUS = 3) AS M, D.DEBT "
                                 "FROM DOCU D LEFT JOIN ZAKAZCH Z ON Z.ID = D.ZAKAZCH_ID "
                                 "WHERE D.STATUS = 3 AND D.DATEVYD >= :F AND D.DATEVYD < :T "
                                 "ORDER BY 4, 1"),
                  {{QStringLiteral("F"), from}, {QStringLiteral("T"), to.addDays(1)}});
    for (const QVariantList &row : issued.rows)
        r.issued << IssuedOrder{row[0].toInt(), row[1].toString(), row[2].toString(),
                                row[3].toDateTime(), decimalOf(row[4])};
    return r;
}

} // namespace orderday
