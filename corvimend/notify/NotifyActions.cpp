#include "NotifyActions.h"

#include "Notifications.h"
#include "NotifyJournal.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"

#include <QTableView>

using corv::data::CachedList;

void WireNotifications(TfrmMain &main, TfrmNotifications &window)
{
    TfrmMain *m = &main;
    auto readMarks = [m] {
        if (GL.Connected && DM && DM->xConnection.isOpen())
            notify::ReadJournalMarks(DM->xConnection);
        else
            notify::ClearJournalMarks();
        if (m->DBG)
            m->DBG->viewport()->update();
    };
    main.SetActionHandler(main.acNotifications, [&window, readMarks] {
        if (const QString why = notify::ViewRefusal(GL); !why.isEmpty()) {
            MsgBox(why, corv::ui::MB::IconError);
            return;
        }
        window.Prepare(DM->xConnection);
        window.exec();
        readMarks();
    });
    for (auto signal : {&CachedList::opened, &CachedList::reset})
        QObject::connect(main.cdsDocu, signal, &window, corv::ui::guarded(readMarks));
}
