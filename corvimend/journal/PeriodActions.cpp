#include "PeriodActions.h"

#include "common/MsgBox.h"
#include "core/AppError.h"
#include "journal/Main.h"
#include "periods/ChoosePeriod.h"
#include "periods/PeriodMan.h"
#include "session/Global.h"

#include <QAction>

namespace {

/** The actions are always enabled; their windows read the database. */
bool connected()
{
    if (GL.Connected)
        return true;
    MsgBox(QStringLiteral("Нет соединения с базой данных: рабочие периоды недоступны."),
           corv::ui::MB::IconError);
    return false;
}

} // namespace

void WireChoosePeriod(TfrmMain &main, TfrmChoosePeriod &choose)
{
    choose.AfterChoose = [&main] { main.UpdateStatusBar(); };
}

void WirePeriodWindows(TfrmMain &main)
{
    main.SetActionHandler(main.acChoosePeriod, [&main] {
        if (!frmChoosePeriod)
            throw corv::AppError(QStringLiteral("Окно выбора рабочего периода не создано."));
        if (!connected())
            return;
        if (frmChoosePeriod->exec() == QDialog::Accepted)
            main.OpenDocLists();
    });
    main.SetActionHandler(main.acRPeriodMan, [&main] {
        if (!frmPeriodMan)
            throw corv::AppError(QStringLiteral("Окно управления рабочими периодами не создано."));
        if (!connected())
            return;
        frmPeriodMan->exec();
        // Closing, reopening or deleting the current period shows at once; the lists wait
        // for a reload or a choice.
        main.UpdateStatusBar();
    });
}
