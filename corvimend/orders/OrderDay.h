#pragma once

#include "common/OrderStatus.h"
#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace corv::db {
class Connection;
}

/**
 * The working day of a repair order: its status and its payments. The database keeps
 * DOCU.STATUS, RECEIVED and DEBT in step with DOCU_STATUS and PAYMENT; these rules decide what
 * may be recorded and write it, each change in a transaction of its own.
 */
namespace orderday {

/** What a move from one status to another is. */
enum class Move {
    Forward, // the next status: recorded at once
    Back,    // an earlier status: recorded once the operator agrees
    Refused, // the same status, a skipped one, or an unknown one
};
Move Classify(int from, int to);
/** The question asked before going back. */
QString BackQuestion(int from, int to);
/** The question asked before issuing an order that still has a debt. */
QString DebtQuestion(corv::Decimal debt);
/** Why a move is refused. */
QString RefusedMoveText(int from, int to);

/** An order as these rules see it, read from the database. */
struct OrderState
{
    int id = 0;
    int status = Accepted;
    corv::Decimal totalWotkl;
    corv::Decimal received;
    corv::Decimal debt;
    QDate due;
    bool periodClosed = false;
};
/** Throws corv::AppError when the order is gone. */
OrderState ReadOrder(corv::db::Connection &db, int docuId);

/** Records `status` for the order, at `moment` (the server's time when invalid). */
void RecordStatus(corv::db::Connection &db, int docuId, int status, int operatorId,
                  const QDateTime &moment = {});

inline const QString CashKind = QStringLiteral("Наличные");
inline const QString CardKind = QStringLiteral("Карта");
QStringList PaymentKinds();

struct Payment
{
    int docuId = 0;
    corv::Decimal summa; // negative for a refund
    QString kind = CashKind;
    QString reason; // needed for a refund
    int operatorId = 0;
    int periodId = 0; // the period the payment is made in: the current one, open
    QDateTime moment; // the server's time when invalid
};
/** Why the payment cannot be taken; empty when it can. */
QString CheckPayment(const Payment &p, bool periodOpen);
/**
 * Stores the payment. Another workstation paying the same order at the same moment makes the
 * database refuse one of the two for the conflict; that one is tried again, so neither is
 * lost. Returns the payment's ID.
 */
int RecordPayment(corv::db::Connection &db, const Payment &p);

/** The journal's waiting lists. */
enum class WaitList { All, NotReady, ReadyNotIssued, Overdue };
/** "Все", "Не готовы", "Готовы, не выданы", "Просрочены". */
QStringList WaitListNames();
/** The condition on DOCU (alias `alias`) for the list; empty for All. Overdue: due before today,
 * not ready. */
QString WaitListCondition(WaitList list, const QString &alias, const QDate &today);

struct WaitCounts
{
    int ready = 0;
    int overdue = 0;
};
WaitCounts CountWaiting(corv::db::Connection &db, const QDate &today);
/** "Готово к выдаче: N · Просрочено: M" */
QString WaitCountsText(const WaitCounts &counts);

/** The payments of a day or range summed by kind and operator. */
struct CashLine
{
    QString kind;
    QString operatorName;
    int count = 0;
    corv::Decimal summa;
};
struct IssuedOrder
{
    int id = 0;
    QString number; // SERIES and NUMBER
    QString customer;
    QDateTime moment;
    corv::Decimal debt;
};
struct CashReport
{
    QList<CashLine> lines; // by kind, then operator
    corv::Decimal cash;
    corv::Decimal card;
    corv::Decimal total;
    QList<IssuedOrder> issued; // orders that became "Выдан" in the range and are still issued
};
CashReport ReadCashReport(corv::db::Connection &db, const QDate &from, const QDate &to);

} // namespace orderday
