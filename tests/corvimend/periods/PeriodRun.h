#pragma once

#include "corvimend/stock/StockTestDb.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodActions.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "session/ConnectDB.h"

#include <QLabel>

/** The windows of a run, connected and signed in with every right; the last period current. */
struct PeriodRun
{
    QString path;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmTovar> tovar;
    std::unique_ptr<TfrmDocs> docs;
    std::unique_ptr<TfrmChoosePeriod> choose;
    std::unique_ptr<TfrmPeriodNew> periodNew;
    std::unique_ptr<TfrmPeriodMan> man;

    PeriodRun(const QString &databasePath, const QString &iniPath) : path(databasePath)
    {
        GL = TGL();
        main = std::make_unique<TfrmMain>(iniPath);
        dm = std::make_unique<TDM>();
        main->CreateFields();
        dm->xConnection.open(localParams(path));
        LoadSessionData();
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
        GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
        main->OpenDocLists();
        tovar = std::make_unique<TfrmTovar>();
        docs = std::make_unique<TfrmDocs>();
        WireStockEditor(*main);
        choose = std::make_unique<TfrmChoosePeriod>();
        periodNew = std::make_unique<TfrmPeriodNew>();
        man = std::make_unique<TfrmPeriodMan>();
        WirePeriodWindows(*main);
    }
    ~PeriodRun()
    {
        man.reset();
        periodNew.reset();
        choose.reset();
        docs.reset();
        tovar.reset();
        // The main window's lists look up into DM's lists: it goes first.
        main.reset();
        dm.reset();
    }

    QString statusPeriod() const { return main->SBPanels[2]->text(); }
};
