#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace corv::db {
class Connection;
}

/**
 * The audit log of the database (AUDIT_LOG, written by triggers through P_AUDIT): who changed
 * what and when. Corvimend names itself and the signed-in operator in the attachment's
 * USER_SESSION context; a change made without that context is another client's.
 */
namespace audit {

inline const QString ProgramVariable = QStringLiteral("CORV_PROGRAM");
inline const QString OperatorIdVariable = QStringLiteral("CORV_OPERATOR_ID");
inline const QString OperatorVariable = QStringLiteral("CORV_OPERATOR");

/** Marks the connection as Corvimend's, now and after every reconnect. */
void NameProgram(corv::db::Connection &db);
/** Names the signed-in operator for the triggers, now and after every reconnect. */
void NameOperator(corv::db::Connection &db, int id, const QString &name);

/** One changed column; a null QVariant is NULL. */
struct Change
{
    QString column;
    QVariant oldValue;
    QVariant newValue;
};

struct Record
{
    qint64 id = 0;
    QDateTime moment;
    QString table;
    QVariant rowId;
    QVariant docId;
    QChar action; // 'I', 'U' or 'D'
    QList<Change> changes;
    QVariant operatorId;
    QString operatorName;
    bool program = false;
    QString dbUser;
    QString process;
    /** For an order's record: the deviation's kind (OTKLTYPE) known from its earlier records,
     *  which names its percent ("Скидка") when the row is gone. Not stored. */
    QVariant otklType;
};

/** The changes of AUDIT_LOG.CHANGES; malformed entries are skipped. */
QList<Change> ParseChanges(const QString &text);

/** The records of order `docuId` and its lines, oldest first. */
QList<Record> OrderHistory(corv::db::Connection &db, int docuId);

/** What the change log report covers. */
enum class Kind { All, Orders, Stock, Periods, Operators };

/** The report's name of a kind ("Квитанции"), in the order of Kind. */
QStringList KindNames();

/** Who the change log report covers: everyone, one operator, or the other clients. */
struct Who
{
    enum { Everyone, Operator, OtherClients } which = Everyone;
    int operatorId = 0;
};

/** The records from `from` to `to` (whole days) of `kind` by `who`, oldest first. */
QList<Record> Journal(corv::db::Connection &db, const QDate &from, const QDate &to, Kind kind,
                      const Who &who);

/** The kind of a record's table, for the report ("Квитанция", "Склад", ...). */
QString TableText(const QString &table);

/** Name of row `id` of a directory ("USLUGA", "PRIEMSCHIK", ...); empty when unknown. */
using NameOf = std::function<QString(const QString &table, const QVariant &id)>;

/** A NameOf that reads the database, each name once. */
NameOf DatabaseNames(corv::db::Connection &db);

/** What the record did, in plain Russian ("Скидка: 5 % → 10 %"). */
QString Describe(const Record &record, const NameOf &names);

/** Fills each order record's otklType from the records before it (records oldest first). */
void CarryOrderState(QList<Record> &records);

/** Who made the change: the operator, or what is known of another client. */
QString WhoText(const Record &record);

} // namespace audit
