// Searches for repair orders in a database of 100 000 orders of 50 000 customers over twelve
// working periods, each form of the journal's search many times, and prints the median and the
// slowest time of each. "bench_ordersearch PATH" keeps the database at PATH for a look with
// isql-fb (SET PLAN; SET STATS) at the same statements.
#include "db/Connection.h"
#include "journal/OrderSearch.h"
#include "session/CreateDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int Customers = 50000;
constexpr int Orders = 100000;
constexpr int Periods = 12;
constexpr int Runs = 31;

// Customers "Фамилия<n> Имя" with phones written in three ways; orders spread over the
// periods of 2020, each period a month, numbers counting on through all of them.
const char *FillCustomers = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 2;
DECLARE PHONE VARCHAR(30);
DECLARE NAME VARCHAR(60);
DECLARE D VARCHAR(7);
BEGIN
  WHILE (I <= %1) DO BEGIN
    D = LPAD(I, 7, '0');
    PHONE = CASE MOD(I, 3)
      WHEN 0 THEN '8 912 ' || SUBSTRING(D FROM 1 FOR 3) || ' ' || SUBSTRING(D FROM 4 FOR 2) || ' '
                  || SUBSTRING(D FROM 6 FOR 2)
      WHEN 1 THEN '+7 (912) ' || SUBSTRING(D FROM 1 FOR 3) || '-' || SUBSTRING(D FROM 4 FOR 2)
                  || '-' || SUBSTRING(D FROM 6 FOR 2)
      ELSE '912' || D END;
    NAME = CASE MOD(I, 5) WHEN 0 THEN 'Иванов' WHEN 1 THEN 'Петрова' WHEN 2 THEN 'Сидоренко'
           WHEN 3 THEN 'Кузнецов' ELSE 'Смирнова' END || I || ' Имя';
    INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE) VALUES (:I, :NAME, 'ул. Ленина', :PHONE);
    I = I + 1;
  END
END)";

const char *FillOrders = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
DECLARE P INTEGER;
BEGIN
  WHILE (I <= %1) DO BEGIN
    P = 1000 + (I - 1) * %2 / %1;
    INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID,
      PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT)
    VALUES (:I, 1 + MOD(:I, 3), :P, 'АА', :I, DATEADD(MONTH, :P - 1000, DATE '2020-01-01') +
      MOD(:I, 28), 2 + MOD(:I * 7, %3 - 1), 1, 500, 0, 0, 0, 500, 200, 300);
    I = I + 1;
  END
END)";

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("search.fdb"));
    QFile::remove(path);

    QElapsedTimer timer;
    timer.start();
    CreateDatabase(path, false, QString());
    corv::db::Connection db;
    corv::db::ConnectParams params;
    params.database = path;
    db.open(params);
    // The period counters are set once at the end rather than by a trigger on each order.
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD INACTIVE"));
    db.execute(QStringLiteral("DELETE FROM RPERIOD"));
    for (int p = 0; p < Periods; ++p) {
        const QDate d1(2020, 1 + p, 1);
        db.execute(QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, "
                                  "DOCS_CNT) VALUES (:ID, :D1, :D2, :ACT, 0, 0)"),
                   {{QStringLiteral("ID"), 1000 + p},
                    {QStringLiteral("D1"), d1},
                    {QStringLiteral("D2"), d1.addMonths(1).addDays(-1)},
                    {QStringLiteral("ACT"), p + 1 < Periods ? QStringLiteral("#") : "*"}});
    }
    db.execute(QString::fromUtf8(FillCustomers).arg(Customers));
    db.execute(QString::fromUtf8(FillOrders).arg(Orders).arg(Periods).arg(Customers));
    db.execute(QStringLiteral("UPDATE RPERIOD P SET DOCU_CNT = (SELECT COUNT(*) FROM DOCU D "
                              "WHERE D.RPERIOD_ID = P.ID)"));
    db.execute(QStringLiteral("ALTER TRIGGER DOCU_AIUD ACTIVE"));
    // Fresh statistics, as a database that has been backed up and restored has them.
    db.execute(QStringLiteral("SET STATISTICS INDEX IDX_DOCU_NUMBER"));
    out << "database of " << Orders << " orders and " << Customers << " customers built in "
        << timer.elapsed() << " ms: " << path << "\n";

    const QStringList queries = {
        QStringLiteral("АА 041041"),       QStringLiteral("41041"),
        QStringLiteral("041041"),          QStringLiteral("иванов4104"),
        QStringLiteral("СИДОРЕНКО1234"),   QStringLiteral("+7 (912) 004-10-41"),
        QStringLiteral("8 912 004 10 42"), QStringLiteral("нет такого"),
        QStringLiteral("петрова"),
    };
    for (const QString &text : queries) {
        const OrderQuery query = ParseOrderQuery(text);
        QList<qint64> times;
        qsizetype found = 0;
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            found = FindOrders(db, query).size();
            times << t.nsecsElapsed() / 1000;
        }
        out << QStringLiteral("%1: %2 found, median %3 ms, slowest %4 ms\n")
                   .arg(QStringLiteral("\"%1\"").arg(text), -22)
                   .arg(found)
                   .arg(median(times) / 1000.0, 0, 'f', 2)
                   .arg(*std::max_element(times.begin(), times.end()) / 1000.0, 0, 'f', 2);
    }
    db.close();
    return 0;
}
