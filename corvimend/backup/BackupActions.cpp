/*
 * Connects the main window's two database copy actions to their dialogs and offers a backup at
 * sign-in; both routes to a backup run the same modal window.
 */
#include "BackupActions.h"

#include "BackupRules.h"
#include "DbBackup.h"
#include "DbRestore.h"
#include "common/MsgBox.h"
#include "core/AppError.h"
#include "journal/Main.h"
#include "session/Global.h"
#include "session/Rights.h"

#include <QAction>

void WireBackupWindows(TfrmMain &main)
{
    main.SetActionHandler(main.acDbBackup, [] {
        // Tested when the action runs, not when it is wired, so the window may be created after
        // this call.
        if (!frmDbBackup)
            throw corv::AppError(QStringLiteral("Окно резервной копии не создано."));
        frmDbBackup->exec();
    });
    main.SetActionHandler(main.acDbRestore, [] {
        if (!frmDbRestore)
            throw corv::AppError(QStringLiteral("Окно восстановления из копии не создано."));
        frmDbRestore->exec();
    });
}

void RemindOfBackup(const QString &iniPath)
{
    // Without a connection or administrator rights the settings are not even read.
    if (!GL.Connected || !IsAdministrator(GL))
        return;
    const QString text =
        backup::ReminderText(backup::ReadSettings(iniPath), QDateTime::currentDateTime());
    // The backup window is made only when the reminder is due.
    if (text.isEmpty() || !frmDbBackup)
        return;
    if (MsgBox(text, corv::ui::MB::YesNo | corv::ui::MB::IconQuestion) == corv::ui::MB::ResultYes)
        frmDbBackup->exec();
}
