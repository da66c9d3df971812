/*
 * Connects the report actions of the main window with their dialogs. WireReportDialogs() pairs
 * each action with a global dialog, and wire() installs the handler that checks and opens it when
 * the action runs.
 */
#include "ReportActions.h"

#include "RpAuditLog.h"
#include "RpCashDay.h"
#include "RpKartaZak.h"
#include "RpNalich.h"
#include "RpPrihod.h"
#include "RpRashod.h"
#include "RpRealiz.h"
#include "RpSummaKvit.h"
#include "RpUslugaKind.h"
#include "core/AppError.h"
#include "journal/Main.h"
#include "session/Global.h"

#include <QAction>

namespace {

// The handler keeps a reference to the global itself, not to the local parameter, so it stays
// valid after this function returns.
template <typename Dialog> void wire(TfrmMain &main, QAction *action, TGlobalWindow<Dialog> &dialog)
{
    // The global is read when the action runs: the dialog is made on its first use.
    main.SetActionHandler(action, [&dialog] {
        if (!dialog)
            throw corv::AppError(QStringLiteral("Окно отчета не создано."));
        // Without a connection the action ends silently. The dialog test stands first, so a
        // missing dialog is reported even when not connected.
        if (!GL.Connected)
            return;
        dialog->exec();
    });
}

} // namespace

void WireReportDialogs(TfrmMain &main)
{
    wire(main, main.acRepSummaKvit, frmRpSummaKvit);
    wire(main, main.acRepUslugaKind, frmRpUslugaKind);
    wire(main, main.acRepKartaZak, frmRpKartaZak);
    wire(main, main.acRepPrihod, frmRpPrihod);
    wire(main, main.acRepRashod, frmRpRashod);
    wire(main, main.acRepRealiz, frmRpRealiz);
    wire(main, main.acRepNalich, frmRpNalich);
    wire(main, main.acRepAuditLog, frmRpAuditLog);
    wire(main, main.acRepCashDay, frmRpCashDay);
}
