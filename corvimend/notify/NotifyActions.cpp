#include "NotifyActions.h"

#include "Notifications.h"
#include "NotifyJournal.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using corv::data::CachedList;

void WireNotifications(TfrmMain &main, TfrmNotifications &window)
{
    auto *action = new QAction(QStringLiteral("Уведомления..."), &main);
    action->setObjectName(QStringLiteral("acNotifications"));
    const QString hint = QStringLiteral("Сообщения заказчикам: отправленные, ожидающие, с ошибкой");
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // After the day of an order, before the list's refresh.
    main.miDocs->insertAction(main.acDocsReload, action);
    main.miDocs->insertSeparator(main.acDocsReload);
    auto update = [action] { action->setEnabled(notify::ViewRefusal(GL).isEmpty()); };
    update();
    QObject::connect(main.miDocs, &QMenu::aboutToShow, action, corv::ui::guarded(update));

    TfrmMain *m = &main;
    auto readMarks = [m] {
        if (GL.Connected && DM && DM->xConnection.isOpen())
            notify::ReadJournalMarks(DM->xConnection);
        else
            notify::ClearJournalMarks();
        if (m->DBG)
            m->DBG->viewport()->update();
    };
    QObject::connect(action, &QAction::triggered, &window, corv::ui::guarded([&window, readMarks] {
                         if (const QString why = notify::ViewRefusal(GL); !why.isEmpty()) {
                             MsgBox(why, corv::ui::MB::IconError);
                             return;
                         }
                         window.Prepare(DM->xConnection);
                         window.exec();
                         readMarks();
                     }));
    for (auto signal : {&CachedList::opened, &CachedList::reset})
        QObject::connect(main.cdsDocu, signal, action, corv::ui::guarded(readMarks));
}
