/*
 * Ties two main window actions to their modal dialogs and wires the notification channels; each
 * handler looks up its dialog when triggered, so the dialog may be created after this call.
 */
#include "SettingsActions.h"

#include "Options.h"
#include "OptionsUchet.h"
#include "core/AppError.h"
#include "journal/Main.h"
#include "notify/NotifyChannels.h"

#include <QAction>

void WireSettingsDialogs(TfrmMain &main)
{
    main.SetActionHandler(main.acOptionsApp, [] {
        if (!frmOptions)
            throw corv::AppError(QStringLiteral("Окно настроек программы не создано."));
        frmOptions->exec();
    });
    main.SetActionHandler(main.acOptionsUchet, [] {
        if (!frmOptionsUchet)
            throw corv::AppError(QStringLiteral("Окно настроек учета не создано."));
        frmOptionsUchet->exec();
    });
    WireNotifyChannels(main);
}
