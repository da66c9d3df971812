/*
 * Builds the SQL statements that fill a test database with two working periods, returned as one
 * ordered list. Fixed rows come first, then small tables of goods, documents, movements, orders
 * and services are each turned into INSERT statements by a loop, and the closing of period 1 ends
 * the list. Rows that others refer to are added before them, so a caller has to run the list from
 * front to back. Changing a quantity, price or date here changes the figures the report tests
 * expect.
 */
#pragma once

#include <QStringList>

/**
 * Two working periods of 2024 with movements of every kind, orders of every kind and services
 * on several orders; figures the report tests expect are worked out from these rows by hand.
 *
 * Goods groups: Товары / Материалы (10) / Клей (11) / Наирит (13); Материалы / Кожа (12);
 * Товары / Фурнитура (20). Goods 205 and 206 share group, article, name and unit.
 * Period 1: January to March, closed (its stock carried into period 2); period 2: April to
 * June, open. Two receipts lie just outside the year 2024 (31 December 2023, 1 January 2025).
 */
inline QStringList reportsFixtureSql()
{
    // Period 1 is updated, not inserted, so the database must already hold that row; without it
    // the UPDATE would match nothing and raise no error. Parent groups come before their children,
    // with LEVELI one above the parent's. Neighbouring literals with no comma between them form a
    // single statement.
    QStringList s = {
        "UPDATE RPERIOD SET DATE_1 = '2024-01-01', DATE_2 = '2024-03-31', ACT = '*' WHERE ID = 1",
        "INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT, DOCU_CNT, DOCS_CNT) "
        "VALUES (2, '2024-04-01', '2024-06-30', '*', 0, 0)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (10, 0, 'Материалы', 1)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (11, 10, 'Клей', 2)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (12, 10, 'Кожа', 2)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (13, 11, 'Наирит', 3)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (20, 0, 'Фурнитура', 1)",
        "INSERT INTO KINDDOC (ID, NAME, TYPEDOC, OPER) VALUES (5, 'Квитанция (прочее)', 1, NULL)",
        "INSERT INTO ZAKAZCH (ID, NAME) VALUES (11, 'Иванов Иван')",
        "INSERT INTO ZAKAZCH (ID, NAME) VALUES (12, 'Петров Петр')",
        "INSERT INTO USLUGA (ID, GR_ID, NAME, NUMPR, SUMMA) VALUES (301, 0, 'Замена набоек', 20, "
        "300.00)",
        "INSERT INTO USLUGA (ID, GR_ID, NAME, NUMPR, SUMMA) VALUES (302, 0, 'Прошивка', 10, "
        "150.00)",
        "INSERT INTO USLUGA (ID, GR_ID, NAME, NUMPR, SUMMA) VALUES (303, 0, 'Изготовление ключа', "
        "30, 200.00)",
    };
    // Goods sit at different depths: 201 directly in group 10, which also has subgroups, and 203
    // two levels below it in group 13. Only the ID tells 205 from 206, so a report that groups by
    // name or article would merge them.
    const char *tovar[][5] = {
        {"201", "10", "M-1", "Нитки", "кат"},     {"202", "11", "K-1", "Клей Момент", "шт"},
        {"203", "13", "K-2", "Клей наирит", "л"}, {"204", "12", "KZ-1", "Кожа черная", "дм2"},
        {"205", "20", "NB-1", "Набойка", "пара"}, {"206", "20", "NB-1", "Набойка", "пара"},
        {"207", "20", "SH-1", "Шнурки", "пара"},
    };
    // The multi-argument arg() fills the markers in one pass, so inserted text is not searched for
    // markers again. Both prices are set to 0 here; the prices that count come from the movements.
    for (const auto &t : tovar)
        s << QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME, EDIZM, CENA, CENA_PROD) "
                            "VALUES (%1, %2, '%3', '%4', '%5', 0, 0)")
                 .arg(t[0], t[1], t[2], QString::fromUtf8(t[3]), QString::fromUtf8(t[4]));
    // id, kind, period, date
    const char *docs[][4] = {
        {"1001", "101", "1", "2024-01-15"}, {"1002", "102", "1", "2024-02-10"},
        {"1003", "103", "1", "2024-03-31"}, {"1004", "107", "1", "2024-03-01"},
        {"1005", "108", "1", "2024-02-29"}, {"2001", "101", "2", "2024-04-01"},
        {"2002", "101", "2", "2024-05-20"}, {"2003", "102", "2", "2024-04-30"},
        {"2004", "103", "2", "2024-05-31"}, {"2005", "103", "2", "2024-06-15"},
        {"2006", "108", "2", "2024-06-01"}, {"1000", "101", "1", "2023-12-31"},
        {"3001", "101", "2", "2025-01-01"},
    };
    // Marker %1 is used twice, so a document's number equals its ID. Many dates fall on the first
    // or last day of a month, such as 2024-02-29 and 2024-03-31, to exercise inclusive limits.
    // Documents 1000 and 3001 belong to periods 1 and 2 by RPERIOD_ID though their dates lie
    // outside them, so filtering by period and by date gives different rows.
    for (const auto &d : docs)
        s << QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
                            "VALUES (%1, %2, %3, '%4', '%1', 0)")
                 .arg(d[0], d[1], d[2], d[3]);
    // doc, goods, quantity, price, value
    const char *moves[][5] = {
        {"1001", "201", "10", "5.00", "50.00"},     {"1001", "202", "4", "120.00", "480.00"},
        {"1001", "205", "20", "25.00", "500.00"},   {"1001", "204", "30", "8.00", "240.00"},
        {"1002", "202", "1", "120.00", "120.00"},   {"1003", "205", "5", "25.00", "125.00"},
        {"1004", "201", "2", "5.00", "10.00"},      {"1005", "204", "3", "8.00", "24.00"},
        {"2001", "203", "2.5", "300.00", "750.00"}, {"2001", "206", "10", "26.00", "260.00"},
        {"2001", "207", "5", "10.00", "50.00"},     {"2002", "202", "2", "125.00", "250.00"},
        {"2002", "201", "5", "5.00", "25.00"},      {"2003", "203", "0.5", "300.00", "150.00"},
        {"2003", "204", "10", "8.00", "80.00"},     {"2004", "205", "3", "25.00", "75.00"},
        {"2004", "206", "4", "26.00", "104.00"},    {"2004", "207", "5", "10.00", "50.00"},
        {"2005", "202", "1", "120.00", "120.00"},   {"2006", "201", "1", "5.00", "5.00"},
        {"1000", "207", "3", "10.00", "30.00"},     {"3001", "201", "1", "5.00", "5.00"},
    };
    // The value is always quantity times price, for example 2.5 * 300.00 = 750.00, and has to be
    // kept so when a row changes. Quantities are positive whatever the document kind. Goods 202
    // come in at 120.00 in period 1 and at 125.00 in period 2, so one item has two prices.
    for (const auto &m : moves)
        s << QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                            "VALUES (%1, %2, %3, %4, %5)")
                 .arg(m[0], m[1], m[2], m[3], m[4]);
    // id, kind, period, series, number, accepted, customer, total, without discount, received
    const char *orders[][10] = {
        {"501", "1", "1", "АА", "1", "2024-03-31", "11", "500.00", "450.00", "200.00"},
        {"502", "2", "2", "АА", "2", "2024-04-01", "11", "300.00", "300.00", "300.00"},
        {"503", "3", "2", "АА", "3", "2024-04-01", "12", "1000.00", "900.00", "0.00"},
        {"504", "1", "2", "АБ", "1", "2024-04-01", "11", "150.00", "150.00", "150.00"},
        {"505", "5", "2", "АА", "4", "2024-04-10", "11", "80.00", "80.00", "80.00"},
        {"506", "1", "2", "АА", "5", "2024-05-15", "12", "250.00", "200.00", "200.00"},
        {"507", "2", "1", "АА", "6", "2024-02-01", "11", "100.00", "100.00", "100.00"},
    };
    // The first arg() call takes nine values and leaves %10 as the lowest marker for the second
    // call. The database does the subtractions: order 501 gets OTKLSUM 500.00 - 450.00 = 50.00 and
    // DEBT 450.00 - 200.00 = 250.00. Number 1 occurs in both series, so a number identifies an
    // order only together with its series.
    for (const auto &o : orders)
        s << QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                            "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                            "TOTAL_WOTKL, RECEIVED, DEBT) VALUES (%1, %2, %3, '%4', %5, '%6', %7, "
                            "1, %8, 0, 0, %8 - %9, %9, %10, %9 - %10)")
                 .arg(o[0], o[1], o[2], QString::fromUtf8(o[3]), o[4], o[5], o[6], o[7], o[8])
                 .arg(o[9]);
    // id, order, service, price
    const char *services[][4] = {
        {"601", "501", "301", "300.00"}, {"602", "501", "302", "150.00"},
        {"603", "502", "303", "200.00"}, {"604", "503", "301", "280.00"},
        {"605", "504", "302", "150.00"}, {"606", "506", "301", "300.00"},
        {"607", "507", "303", "200.00"},
    };
    // Order 501 has two services and order 505 has none. A service's price may differ from the
    // price list (604 costs 280.00 against 300.00) and from the order's total (order 502 totals
    // 300.00, its service 200.00), so sums over services and over orders are not interchangeable.
    for (const auto &u : services)
        s << QStringLiteral("INSERT INTO UMOVES (ID, DOC_ID, USLUGA_ID, SUMMA, NPP) "
                            "VALUES (%1, %2, %3, %4, 1)")
                 .arg(u[0], u[1], u[2], u[3]);
    // Period 1 ends: its stock becomes the opening stock of period 2.
    s << "EXECUTE PROCEDURE P_PERIOD_CLOSE(1, NULL)";
    // The close has to stay the last statement, so that the movements of period 1 are in the
    // database when its stock is carried over.
    return s;
}
