#pragma once

#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "stock/Tovar.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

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
    const QString p = QString::number(periodId);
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
        const corv::db::ResultSet period = dm->xConnection.select(
            "SELECT FIRST 1 ID, DATE_1, DATE_2, ACT FROM RPERIOD ORDER BY ID DESC");
        GL.Connected = true;
        GL.PeriodId = period.value(0, "ID").toInt();
        GL.PeriodDate1 = period.value(0, "DATE_1").toDate();
        GL.PeriodDate2 = period.value(0, "DATE_2").toDate();
        GL.PeriodOpen = true;
        GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
        dm->OpenLookups();
        main->OpenDocLists();
    }
};

/**
 * Runs `act` once on the next visible modal window named `name` (any when empty), the way a
 * user answers it; the caller then starts what shows it.
 */
inline QTimer *whenModal(const QString &name, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name))
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        // A failed check returns early: the window must not stay up and hang the test.
        if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
    });
    timer->start();
    return timer;
}

/** Types text into a widget key by key; QTest::keyClicks takes ASCII only. */
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

/** Every message box and every error the program reported, answered as the test says. */
struct Reports
{
    struct Box
    {
        QString text;
        int flags;
    };
    QList<Box> boxes;
    QStringList errors;
    int answer = corv::ui::MB::ResultOk;

    void install()
    {
        corv::ui::setMessageBoxHook([this](const QString &, const QString &text, int flags) {
            boxes.append({text, flags});
            return answer;
        });
        corv::ui::Application::instance()->setErrorHandler(
            [this](const std::exception_ptr &e) { errors << corv::ui::Application::errorText(e); });
    }
    void clear()
    {
        boxes.clear();
        errors.clear();
        answer = corv::ui::MB::ResultOk;
    }
};

/** A test program's main(): the application object that routes errors, Russian locale. */
#define STOCK_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        corv::ui::Application app(argc, argv);                                                     \
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
