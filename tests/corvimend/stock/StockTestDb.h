/*
 * Supplies stock tests with goods rows to insert and with a ready application run on a database.
 * StockRun doesn't execute the fixture statements; a test does that itself, with the id of the
 * period its receipt should belong to.
 */
#pragma once

#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

/**
 * Goods of the stock tests: "Набойка" and "Клей Момент" are in stock (10 and 2.5 from a
 * receipt of the current period), "Шнурки" never was. The receipt is document 900.
 */
inline QStringList stockFixtureSql(int periodId)
{
    /* A plain number, so it goes into the SQL unquoted. */
    const QString p = QString::number(periodId);
    /* Goods come first, then the document, then the moves that refer to both by id. The sums
       agree: 10 x 25.00 and 2.5 x 120.00 make the receipt's 550.00, so change them together. */
    return {
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(901, 0, 'NB-01', '4600000000017', 'Набойка', 'пара', 25.00, 40.00)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(902, 0, 'KL-2', 'ABC123x', 'Клей Момент', 'шт', 120.00, 150.00)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(903, 0, 'SH-3', NULL, 'Шнурки', 'пара', 10.50, 20.00)",
        "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, COMMENT) VALUES "
        "(900, 101, " +
            p + ", CURRENT_DATE, '57', 550.00, 'Поставка')",
        "INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) VALUES "
        "(9001, 900, 901, 10.000, 25.00, 250.00, 1)",
        "INSERT INTO MOVES (ID, DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA, NPP) VALUES "
        "(9002, 900, 902, 2.500, 120.00, 300.00, 2)",
    };
}

/** The windows of a run on a database, connected and signed in with every right. */
struct StockRun : AppHarness
{
    QString path;

    StockRun(const QString &databasePath, const QString &iniPath)
        : AppHarness(iniPath), path(databasePath)
    {
        dm->xConnection.open(localParams(path));
        /* The highest ID counts as the current period; the fixture's periodId should match it. */
        const corv::db::ResultSet period = dm->xConnection.select(
            "SELECT FIRST 1 ID, DATE_1, DATE_2, ACT FROM RPERIOD ORDER BY ID DESC");
        /* GL is shared by the whole program, so these values replace those of an earlier run. */
        GL.Connected = true;
        GL.PeriodId = period.value(0, "ID").toInt();
        GL.PeriodDate1 = period.value(0, "DATE_1").toDate();
        GL.PeriodDate2 = period.value(0, "DATE_2").toDate();
        /* Set directly, whatever the period row holds. */
        GL.PeriodOpen = true;
        GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
        /* Comes last, once the connection, period and rights are in place. */
        dm->OpenLookups();
        main->OpenDocLists();
    }
};
