#pragma once

#include "core/Decimal.h"
#include "db/Connection.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

/** One row of RPERIOD for a fixture; a null SUM_OST is written as NULL. */
struct FixturePeriod
{
    int id;
    QDate date1;
    QDate date2;
    char act; // '*' open, '#' closed
    QString sumOst = QStringLiteral("NULL");
    QString sumOst1 = QStringLiteral("NULL");
};

/**
 * Replaces the periods of a fresh database (which has none of its documents yet) by the given
 * ones, and moves the key generator past them as a real database would have it.
 */
inline QStringList periodsSql(const QList<FixturePeriod> &periods)
{
    QStringList sql{QStringLiteral("DELETE FROM RPERIOD")};
    int last = 0;
    for (const FixturePeriod &p : periods) {
        sql << QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT, "
                              "SUM_OST, SUM_OST1) VALUES (%1, '%2', '%3', '%4', 0, 0, %5, %6)")
                   .arg(p.id)
                   .arg(p.date1.toString(Qt::ISODate), p.date2.toString(Qt::ISODate))
                   .arg(QLatin1Char(p.act))
                   .arg(p.sumOst, p.sumOst1);
        last = qMax(last, p.id);
    }
    sql << QStringLiteral("ALTER SEQUENCE GEN_RPERIOD_ID RESTART WITH %1").arg(last);
    return sql;
}

/**
 * A fixture's statements run with the closed-period guards off: the fixture writes at once
 * what months of work left behind, documents of periods that were closed after them.
 */
inline QStringList pastSql(const QStringList &sql)
{
    static const char *const locks[] = {"DOCS_LOCK", "MOVES_LOCK", "DOCU_LOCK", "PMOVES_LOCK",
                                        "UMOVES_LOCK"};
    QStringList out;
    for (const char *t : locks)
        out << QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t));
    out << sql;
    for (const char *t : locks)
        out << QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t));
    return out;
}

/** Goods 901 "Набойка" and 902 "Клей Момент" of the stock fixtures. */
inline QStringList goodsSql()
{
    return {
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(901, 0, 'NB-01', 'Набойка', 'пара', 25.00, 40.00)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(902, 0, 'KL-2', 'Клей Момент', 'шт', 120.00, 150.00)",
    };
}

/** A stock document of one line: `kind` 101/107 brings goods in, 102/103/108 takes them out. */
inline QStringList stockDocSql(int id, int kind, int periodId, const QDate &date, int tovarId,
                               const QString &kolvo, const QString &cena, const QString &summa)
{
    return {
        QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
                       "VALUES (%1, %2, %3, '%4', '%1', %5)")
            .arg(id)
            .arg(kind)
            .arg(periodId)
            .arg(date.toString(Qt::ISODate), summa),
        QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                       "VALUES (%1, %2, %3, %4, %5)")
            .arg(id)
            .arg(tovarId)
            .arg(kolvo, cena, summa),
    };
}

/** Every stock figure on a date, "goods:quantity/value" in goods order. */
inline QString stockOn(corv::db::Connection &db, const QDate &date)
{
    const corv::db::ResultSet rows = db.select(
        QStringLiteral("SELECT TOVAR_ID, KOLVO, SUMMA FROM P_NALICHD(:D) ORDER BY TOVAR_ID"),
        {{QStringLiteral("D"), date}});
    QStringList parts;
    for (int r = 0; r < rows.rows.size(); ++r)
        parts << QStringLiteral("%1:%2/%3")
                     .arg(rows.value(r, "TOVAR_ID").toInt())
                     .arg(rows.value(r, "KOLVO").value<corv::Decimal>().toString(),
                          rows.value(r, "SUMMA").value<corv::Decimal>().toString());
    return parts.join(QLatin1Char(';'));
}

using Figures = QMap<QDate, QString>;

inline Figures stockByDate(corv::db::Connection &db, const QDate &from, const QDate &to)
{
    Figures figures;
    for (QDate d = from; d <= to; d = d.addDays(1))
        figures.insert(d, stockOn(db, d));
    return figures;
}

/** The dates on which two sets of figures differ, with both figures, for a failure text. */
inline QString differences(const Figures &expected, const Figures &actual, const QDate &from)
{
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (it.key() < from || actual.value(it.key()) == it.value())
            continue;
        lines << QStringLiteral("%1: expected %2, got %3")
                     .arg(it.key().toString(Qt::ISODate), it.value(), actual.value(it.key()));
    }
    return lines.join(QLatin1Char('\n'));
}
