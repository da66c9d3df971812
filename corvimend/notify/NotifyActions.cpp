/*
 * Ties the outbox to the main window: an action opens the outbox window, and a label above the
 * journal shows the text for the current order. readMarks loads the marks from the database and
 * then calls showCurrent, which sets the label from them. Opening or resetting the list and
 * closing the outbox window load the marks again; moving to another row or tab only sets the
 * label.
 */
#include "NotifyActions.h"

#include "Notifications.h"
#include "NotifyJournal.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "journal/Main.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabBar>

using corv::data::CachedList;

void WireNotifications(TfrmMain &main)
{
    // Beside "Показать:" above the grid: the grid and the status bar have no room left.
    auto *label = new QLabel(&main);
    label->setObjectName(QStringLiteral("lblNotify"));
    // Keeps Qt from reading the text as rich text if it holds angle brackets.
    label->setTextFormat(Qt::PlainText);
    if (QWidget *row = main.findChild<QWidget *>(QStringLiteral("pnlShow")))
        if (auto *layout = qobject_cast<QBoxLayout *>(row->layout()))
            layout->insertWidget(2, label, 1);
    TfrmMain *m = &main;
    auto showCurrent = [m, label] {
        // The marks belong to orders, the first tab; on another tab the label is empty.
        const bool orders = m->tcDocs && m->tcDocs->currentIndex() == 0;
        const QString text =
            GL.Connected && orders && m->cdsDocu->isOpen() && m->cdsDocu->fetchedCount() > 0
                ? notify::JournalText(m->cdsDocu->fieldByName(QStringLiteral("ID")).asInt())
                : QString();
        label->setText(text);
    };
    auto readMarks = [showCurrent] {
        if (GL.Connected && DM && DM->xConnection.isOpen())
            notify::ReadJournalMarks(DM->xConnection);
        else
            notify::ClearJournalMarks();
        showCurrent();
    };
    main.SetActionHandler(main.acNotifications, [readMarks] {
        if (const QString why = notify::ViewRefusal(GL); !why.isEmpty()) {
            MsgBox(why, corv::ui::MB::IconError);
            return;
        }
        frmNotifications->Prepare(DM->xConnection);
        frmNotifications->exec();
        // Messages may have been resent or cancelled in the window, so the marks are read again.
        readMarks();
    });
    // The label is the context object, so these connections end with it.
    for (auto signal : {&CachedList::opened, &CachedList::reset})
        QObject::connect(main.cdsDocu, signal, label, corv::ui::guarded(readMarks));
    QObject::connect(main.cdsDocu, &CachedList::closed, label, corv::ui::guarded(showCurrent));
    QObject::connect(main.cdsDocu, &CachedList::currentRowChanged, label,
                     corv::ui::guarded([showCurrent](int) { showCurrent(); }));
    QObject::connect(main.tcDocs, &QTabBar::currentChanged, label,
                     corv::ui::guarded([showCurrent](int) { showCurrent(); }));
}
