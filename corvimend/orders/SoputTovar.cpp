/*
 * Keeps the stock documents that write off an order's consumed goods in step with the order. A
 * save deletes the write-offs of open periods, gathers the goods of every service line and writes
 * one new document. Where closed periods already hold write-offs, their quantities are subtracted
 * first and only the remainder is written. The helpers all work in the transaction they are
 * handed, so the deletes, reads and inserts see each other's effect and are committed or undone
 * together.
 */
#include "SoputTovar.h"

#include "common/DocKind.h"
#include "core/AppError.h"
#include "core/Decimal.h"
#include "db/Concurrency.h"
#include "db/Connection.h"

#include <QHash>
#include <QString>
#include <map>
#include <utility>

using corv::Decimal;
using corv::db::Connection;
using corv::db::ResultSet;
using corv::db::Transaction;

namespace {

constexpr int WriteOffKind = DocKind::StockOut;

// Reads a numeric column at a fixed scale, with an invalid variant counting as zero. The common
// scale matters for prices, which serve as part of a key in difference().
Decimal decimalOf(const QVariant &v, int scale)
{
    return v.isValid() ? v.value<Decimal>().rescaled(scale) : Decimal(0, scale);
}

// One goods row to be written. The quantity is negative when a difference gives goods back.
struct Line
{
    QVariant tovarId;
    Decimal kolvo;
    Decimal cena;
};

/** The order's write-offs, oldest first, with whether their period is open. */
struct WriteOff
{
    int id = 0;
    QString number;
    QDate date;
    int periodId = 0;
    bool periodOpen = false;
};

// Lists only documents of the write-off kind, so other stock documents tied to the same order are
// left alone. The ordering by ID decides which number SaveSoputTovar carries over when several
// open write-offs exist.
QList<WriteOff> writeOffsOf(Connection &c, Transaction &tx, int docuId)
{
    const ResultSet r = c.select(
        tx,
        QStringLiteral("SELECT D.ID, D.NUMBER, D.DATEDOC, D.RPERIOD_ID, R.ACT FROM DOCS D "
                       "JOIN RPERIOD R ON R.ID = D.RPERIOD_ID "
                       "WHERE D.DOCU_ID = :DOCU_ID AND D.KINDDOC_ID = :KIND ORDER BY D.ID"),
        {{QStringLiteral("DOCU_ID"), docuId}, {QStringLiteral("KIND"), WriteOffKind}});
    QList<WriteOff> list;
    for (int i = 0; i < r.rows.size(); ++i) {
        WriteOff w;
        w.id = r.value(i, QStringLiteral("ID")).toInt();
        w.number = r.value(i, QStringLiteral("NUMBER")).toString().trimmed();
        w.date = r.value(i, QStringLiteral("DATEDOC")).toDate();
        w.periodId = r.value(i, QStringLiteral("RPERIOD_ID")).toInt();
        // Open is "*", as the session reads it; anything else is closed.
        w.periodOpen = r.value(i, QStringLiteral("ACT")).toString().trimmed() == QLatin1String("*");
        list << w;
    }
    return list;
}

void deleteDocument(Connection &c, Transaction &tx, int id)
{
    // The lines go with the document (cascade of MOVES.DOC_ID).
    c.execute(tx, QStringLiteral("DELETE FROM DOCS WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
}

/** What the services consume: per service line, its goods in TOVAR_ID order. */
QList<Line> consumedLines(Connection &c, Transaction &tx, const QList<int> &uslugaIds)
{
    // A service on several lines is read once and written off once per line.
    QHash<int, ResultSet> consumed;
    QList<Line> lines;
    for (const int uslugaId : uslugaIds) {
        auto it = consumed.find(uslugaId);
        if (it == consumed.end()) {
            it = consumed.insert(
                uslugaId, c.select(tx,
                                   QStringLiteral("SELECT * FROM USLTOV WHERE USLUGA_ID=:USLUGA_ID "
                                                  "ORDER BY TOVAR_ID"),
                                   {{QStringLiteral("USLUGA_ID"), uslugaId}}));
        }
        // The reference into the hash stays good because nothing is inserted until the next
        // service is looked up.
        const ResultSet &goods = it.value();
        for (int r = 0; r < goods.rows.size(); ++r) {
            lines << Line{goods.value(r, QStringLiteral("TOVAR_ID")),
                          decimalOf(goods.value(r, QStringLiteral("KOLVO")), corv::QuantityScale),
                          decimalOf(goods.value(r, QStringLiteral("CENA")), corv::MoneyScale)};
        }
    }
    return lines;
}

using GoodsAtPrice = std::pair<int, Decimal>;

/** What the services consume now less what the closed write-offs took, per goods and price. */
QList<Line> difference(Connection &c, Transaction &tx, const QList<Line> &wanted,
                       const QList<WriteOff> &closed)
{
    // The price is part of the key, so a changed price is not netted against the old one. If a
    // closed write-off took 2 at 10.00 and the order now consumes 2 at 12.00, the result is two
    // lines: -2 at 10.00 and 2 at 12.00.
    std::map<GoodsAtPrice, Decimal> balance;
    for (const Line &l : wanted) {
        // try_emplace starts a new key at zero and leaves an existing one as it is, so repeated
        // goods at the same price add up to one line.
        auto [it, fresh] =
            balance.try_emplace({l.tovarId.toInt(), l.cena}, Decimal(0, corv::QuantityScale));
        it->second += l.kolvo;
    }
    // Difference documents whose own period has closed since are counted too, with their signs: 3
    // taken and later -1 make 2 taken in all.
    for (const WriteOff &w : closed) {
        const ResultSet r = c.select(
            tx, QStringLiteral("SELECT TOVAR_ID, KOLVO, CENA FROM MOVES WHERE DOC_ID = :ID"),
            {{QStringLiteral("ID"), w.id}});
        for (int i = 0; i < r.rows.size(); ++i) {
            const GoodsAtPrice key{r.value(i, QStringLiteral("TOVAR_ID")).toInt(),
                                   decimalOf(r.value(i, QStringLiteral("CENA")), corv::MoneyScale)};
            // Goods that the order no longer consumes have no entry yet. They start at zero and go
            // negative, so 3 taken earlier become -3.
            auto [it, fresh] = balance.try_emplace(key, Decimal(0, corv::QuantityScale));
            it->second -= decimalOf(r.value(i, QStringLiteral("KOLVO")), corv::QuantityScale);
        }
    }
    QList<Line> lines;
    const Decimal zero(0, corv::QuantityScale);
    for (const auto &[key, kolvo] : balance) {
        if (kolvo != zero)
            lines << Line{key.first, kolvo, key.second};
    }
    return lines;
}

// Stores the header with a sum of 0, then the lines that refer to its ID, and last the total. An
// empty `number` means that the next one is taken from GET_DOCS_NUMBER.
void writeDocument(Connection &c, Transaction &tx, int docuId, const QDate &dateP, int periodId,
                   const QString &number, const QString &comment, const QList<Line> &lines)
{
    // The ID is taken once, outside the loop: a refused insert is undone, so the same ID serves
    // the next attempt.
    const ResultSet idRow = c.executeProcedure(tx, QStringLiteral("GET_DOCS_ID"));
    const int id = idRow.value(0, QStringLiteral("ID")).toInt();
    // A number of our own is free; one another program stored at the same moment is refused,
    // and only that insert is undone before the next number is taken.
    constexpr int NumberTries = 5;
    QString docNumber = number;
    // The loop ends by the break after a successful insert or by an exception. A duplicate on the
    // fifth attempt is passed on to the caller.
    for (int attempt = 1;; ++attempt) {
        if (docNumber.isEmpty()) {
            const ResultSet numRow = c.executeProcedure(tx, QStringLiteral("GET_DOCS_NUMBER"));
            docNumber = QString::number(numRow.value(0, QStringLiteral("NUM")).toInt());
        }
        // Set anew for each attempt and after the number has been fetched, so rolling back to it
        // undoes the insert but not the call that gave the number.
        c.execute(tx, QStringLiteral("SAVEPOINT WRITE_OFF_NUMBER"));
        try {
            c.execute(tx,
                      QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, "
                                     "NUMBER, SUMMA, COMMENT, DOCU_ID) VALUES (:ID, :KINDDOC_ID, "
                                     ":RPERIOD_ID, :DATEDOC, :NUMBER, 0, :COMMENT, :DOCU_ID)"),
                      {{QStringLiteral("ID"), id},
                       {QStringLiteral("KINDDOC_ID"), WriteOffKind},
                       {QStringLiteral("RPERIOD_ID"), periodId},
                       {QStringLiteral("DATEDOC"), dateP},
                       {QStringLiteral("NUMBER"), docNumber},
                       {QStringLiteral("COMMENT"), comment},
                       {QStringLiteral("DOCU_ID"), docuId}});
            break;
        } catch (const corv::db::DatabaseError &e) {
            // Only a clash on UNQ_DOCS_NUMBER is worth another number; every other database error
            // leaves at once.
            if (!corv::db::isDuplicateIn(e, QStringLiteral("UNQ_DOCS_NUMBER")) ||
                attempt == NumberTries)
                throw;
            c.execute(tx, QStringLiteral("ROLLBACK TO SAVEPOINT WRITE_OFF_NUMBER"));
            // Makes the next pass fetch a new number. A number carried over from a deleted
            // write-off is given up in the same way when it turns out to be taken.
            docNumber.clear();
        }
    }

    Decimal total(0, corv::MoneyScale);
    for (const Line &l : lines) {
        // The product has five decimals; the column keeps kopecks.
        const Decimal summa = corv::money(l.kolvo * l.cena);
        c.execute(tx,
                  QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, "
                                 "SUMMA) VALUES (:DOC_ID, :TOVAR_ID, :KOLVO, "
                                 ":CENA, :SUMMA)"),
                  {{QStringLiteral("DOC_ID"), id},
                   {QStringLiteral("TOVAR_ID"), l.tovarId},
                   {QStringLiteral("KOLVO"), QVariant::fromValue(l.kolvo)},
                   {QStringLiteral("CENA"), QVariant::fromValue(l.cena)},
                   {QStringLiteral("SUMMA"), QVariant::fromValue(summa)}});
        // Adds the rounded sums, so the document equals its lines. Two lines of 1.250 × 10.50 =
        // 13.125 are stored as 13.13 each and total 26.26, where rounding the exact sum would give
        // 26.25.
        total += summa;
    }

    c.execute(tx, QStringLiteral("UPDATE DOCS SET SUMMA=:SUMMA WHERE ID=:ID"),
              {{QStringLiteral("SUMMA"), QVariant::fromValue(total)}, {QStringLiteral("ID"), id}});
}

} // namespace

// Both values go into one arg() call, so a percent sign inside the number cannot be taken for a
// place marker.
QString ClosedWriteOffMessage(const QString &number, const QDate &date)
{
    return QStringLiteral("Документ не удален: сопутствующие товары по нему списаны документом "
                          "№ %1 от %2, а он относится к закрытому рабочему периоду.\nЧтобы "
                          "удалить документ, откройте этот период.")
        .arg(number, date.toString(QStringLiteral("dd.MM.yyyy")));
}

QString DifferenceComment()
{
    return QStringLiteral("Разница к списанию закрытого периода");
}

void SaveSoputTovar(Connection &connection, Transaction &tx, int docuId, const QDate &dateP,
                    int periodId, const QList<int> &uslugaIds)
{
    QList<WriteOff> closed;
    QString number;
    for (const WriteOff &w : writeOffsOf(connection, tx, docuId)) {
        // Closed write-offs are only collected here, to be subtracted later; their rows are not
        // changed.
        if (!w.periodOpen) {
            closed << w;
            continue;
        }
        // The replacement keeps the number the operator may have seen or printed.
        if (number.isEmpty())
            number = w.number;
        // The old document has to go before the new one is inserted, or the number carried over
        // would still be in use. With several open write-offs all are deleted and the first
        // non-empty number is kept.
        deleteDocument(connection, tx, w.id);
    }

    const QList<Line> wanted = consumedLines(connection, tx, uslugaIds);
    if (closed.isEmpty()) {
        // Nothing consumed: no document of 0,00 cluttering the journal and the stock reports.
        if (!wanted.isEmpty())
            writeDocument(connection, tx, docuId, dateP, periodId, number, QString(), wanted);
        return;
    }
    // Needed even when nothing is consumed any more: if closed write-offs took 2 and `wanted` is
    // empty, a document with -2 gives the goods back.
    const QList<Line> rest = difference(connection, tx, wanted, closed);
    if (!rest.isEmpty())
        writeDocument(connection, tx, docuId, dateP, periodId, number, DifferenceComment(), rest);
}

void SaveSoputTovar(Connection &connection, int docuId, const QDate &dateP, int periodId,
                    const QList<int> &uslugaIds)
{
    Transaction tx(connection);
    SaveSoputTovar(connection, tx, docuId, dateP, periodId, uslugaIds);
    // Reached only when the work above has not thrown, so a failed save is not committed.
    tx.commit();
}

void DeleteWriteOffs(Connection &connection, Transaction &tx, int docuId)
{
    const QList<WriteOff> writeOffs = writeOffsOf(connection, tx, docuId);
    // All write-offs are checked before the first one is deleted. With a single loop, an open one
    // could already be gone when a closed one refuses the deletion.
    for (const WriteOff &w : writeOffs) {
        if (!w.periodOpen)
            throw corv::AppError(ClosedWriteOffMessage(w.number, w.date));
    }
    for (const WriteOff &w : writeOffs)
        deleteDocument(connection, tx, w.id);
}
