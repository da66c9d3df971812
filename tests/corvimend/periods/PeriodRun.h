/*
 * Starts the application's windows on a prepared database, in a fixed order: connection, session
 * data, rights, document lists.
 */
#pragma once

#include "corvimend/stock/StockTestDb.h"
#include "journal/PeriodActions.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "periods/PeriodNew.h"
#include "session/ConnectDB.h"
#include "session/Rights.h"

#include <QLabel>

/** The windows of a run, connected and signed in with every right; the last period current. */
struct PeriodRun : AppHarness
{
    QString path;
    TfrmChoosePeriod *choose;
    TfrmPeriodMan *man;

    PeriodRun(const QString &databasePath, const QString &iniPath)
        : AppHarness(iniPath), path(databasePath), choose(choosePeriod), man(periodMan)
    {
        dm->xConnection.open(localParams(path));
        LoadSessionData();
        /* Set after the session data are loaded, so these values stand whatever that step put
           there. */
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = true;
        GL.SklView = GL.SklInsert = GL.SklEdit = GL.SklDelete = true;
        GL.RoleId = AdministratorRoleId;
        main->OpenDocLists();
    }

    /* The panel's text, such as "РП: 01.02.2024 - 29.02.2024 (Открыт)". */
    QString statusPeriod() const { return main->SBPanels[2]->text(); }
};
