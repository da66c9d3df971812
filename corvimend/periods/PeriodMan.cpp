/*
 * Manages the working periods: closing, reopening, creating and deleting them from one list.
 * Actions are enabled by the operator's rights at each showing, and the restricted ones check the
 * rights again when they run. An action takes the selected row, asks or refuses where needed,
 * calls the period rules to change the database and refreshes the list. When the period it touched
 * is the session's current one, it also updates GL, which other windows share.
 */
#include "PeriodMan.h"

#include "PeriodNew.h"
#include "PeriodRules.h"
#include "bindings/GridBinding.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

constinit TGlobalWindow<TfrmPeriodMan> frmPeriodMan;

namespace {

const QString CloseQuestion = QStringLiteral(
    "Закрытие периода приведет к запрету на редактирование документов и\rформированию "
    "остатков на начало нового периода.\r\rЗакрыть период?");
const QString DeleteQuestion = QStringLiteral(
    "Удаление периода приведет к удалению всех документов за этот период.\rЭта операция "
    "необратима, надо выполнять ее с осторожностью.\r\rУдалить период?");

} // namespace

TfrmPeriodMan::TfrmPeriodMan(QWidget *parent) : QDialog(parent)
{
    if (!DM)
        throw corv::AppError(QStringLiteral("Модуль данных не создан."));
    setObjectName(QStringLiteral("frmPeriodMan"));
    setWindowTitle(QStringLiteral("Управление рабочими периодами"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(corv::ui::scaled(640, 360));

    cdsRPeriod = new CachedList(this);
    cdsRPeriod->setObjectName(QStringLiteral("cdsRPeriod"));
    cdsRPeriod->setConnection(&DM->xConnection);
    cdsRPeriod->setSql(PeriodManSql());
    // Unlike the period chooser's list, this one is not read-only: creating and deleting go
    // through it, and RPERIOD is the table its changes are meant for.
    cdsRPeriod->setUpdateTable(QStringLiteral("RPERIOD"));
    DeclarePeriodManFields(*cdsRPeriod);

    // Each action is added to the dialog as well as to the toolbar, so its shortcut belongs to the
    // window itself. The dialog owns the actions. The icons passed in come from the desktop theme,
    // with a standard style icon as the fallback where the theme has none.
    auto makeAction = [this](const char *name, const QString &text, const QKeySequence &key,
                             const QIcon &icon) {
        auto *a = new QAction(icon, text, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    acPeriodClose =
        makeAction("acPeriodClose", QStringLiteral("Закрыть период"), QKeySequence(Qt::Key_F2),
                   QIcon::fromTheme(QStringLiteral("changes-prevent"),
                                    corv::ui::standardIcon(this, QStyle::SP_DialogNoButton)));
    acPeriodOpen =
        makeAction("acPeriodOpen", QStringLiteral("Открыть период"), QKeySequence(Qt::Key_F3),
                   QIcon::fromTheme(QStringLiteral("changes-allow"),
                                    corv::ui::standardIcon(this, QStyle::SP_DialogYesButton)));
    acPeriodNew =
        makeAction("acPeriodNew", QStringLiteral("Создать период"), QKeySequence(Qt::Key_Insert),
                   QIcon::fromTheme(QStringLiteral("document-new"),
                                    corv::ui::standardIcon(this, QStyle::SP_FileIcon)));
    acPeriodDelete = makeAction(
        "acPeriodDelete", QStringLiteral("Удалить период"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
        QIcon::fromTheme(QStringLiteral("edit-delete"),
                         corv::ui::standardIcon(this, QStyle::SP_TrashIcon)));
    acPeriodReload =
        makeAction("acPeriodReload", QStringLiteral("Обновить список"), QKeySequence(Qt::Key_F5),
                   QIcon::fromTheme(QStringLiteral("view-refresh"),
                                    corv::ui::standardIcon(this, QStyle::SP_BrowserReload)));
    acHelp =
        makeAction("acHelp", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1),
                   QIcon::fromTheme(QStringLiteral("help-contents"),
                                    corv::ui::standardIcon(this, QStyle::SP_DialogHelpButton)));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(acPeriodClose);
    ToolBar1->addAction(acPeriodOpen);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acPeriodNew);
    ToolBar1->addAction(acPeriodDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acPeriodReload);
    ToolBar1->addSeparator();
    ToolBar1->addAction(acHelp);

    DBG = new QTableView(this);
    DBG->setObjectName(QStringLiteral("DBG"));
    DBG->setAccessibleName(QStringLiteral("Рабочие периоды"));
    DBG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG->verticalHeader()->setVisible(false);
    corv::data::bindGrid(DBG, cdsRPeriod);
    // Wide enough that every column shows at the default size.
    int columns = 2 * DBG->frameWidth();
    for (int c = 0; c < DBG->model()->columnCount(); ++c)
        if (!DBG->isColumnHidden(c))
            columns += DBG->columnWidth(c);
    // Only ever widens the window. At a width of 640, columns of 700 pixels with a 1-pixel frame
    // give 2 + 700 + 24 = 726, which is used; columns of 500 give 526, and 640 stays.
    resize(std::max(width(), columns + 24), height());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBG, 1);

    connect(acPeriodClose, &QAction::triggered, this,
            corv::ui::guarded([this] { acPeriodCloseExecute(); }));
    connect(acPeriodOpen, &QAction::triggered, this,
            corv::ui::guarded([this] { acPeriodOpenExecute(); }));
    connect(acPeriodNew, &QAction::triggered, this,
            corv::ui::guarded([this] { acPeriodNewExecute(); }));
    connect(acPeriodDelete, &QAction::triggered, this,
            corv::ui::guarded([this] { acPeriodDeleteExecute(); }));
    connect(acPeriodReload, &QAction::triggered, this,
            corv::ui::guarded([this] { acPeriodReloadExecute(); }));
    connect(acHelp, &QAction::triggered, this,
            corv::ui::guarded([this] { HelpContext(this, QStringLiteral("_rabper_uprav.htm")); }));
}

TfrmPeriodMan::~TfrmPeriodMan() = default;

void TfrmPeriodMan::applyRights()
{
    // Only these three depend on administrative rights. Creating, reloading and help stay enabled
    // for whoever opens the window.
    const std::pair<QAction *, AdminAction> actions[] = {
        {acPeriodClose, AdminAction::ClosePeriod},
        {acPeriodOpen, AdminAction::ReopenPeriod},
        {acPeriodDelete, AdminAction::DeletePeriod},
    };
    for (const auto &[action, kind] : actions) {
        // An empty refusal means the action is allowed; otherwise the text is the reason, fit to
        // show to the operator.
        const QString refusal = AdminRefusal(GL, kind);
        action->setEnabled(refusal.isEmpty());
        // A disabled action says why in its tip.
        action->setToolTip(refusal.isEmpty() ? action->text() : refusal);
        action->setStatusTip(refusal);
    }
}

// Rights are worked out again at each showing, because the window can outlive the session state
// they were computed from. The list is reread for the same reason.
void TfrmPeriodMan::showEvent(QShowEvent *event)
{
    applyRights();
    cdsRPeriod->close();
    cdsRPeriod->open();
    DBG->setFocus();
    QDialog::showEvent(event);
}

void TfrmPeriodMan::done(int result)
{
    cdsRPeriod->close();
    QDialog::done(result);
}

// An invalid QVariant stands for "no row", both for a list that is not open and for an empty one.
// Closing, reopening and deleting return at once on it.
QVariant TfrmPeriodMan::selectedId() const
{
    if (!cdsRPeriod->isOpen() || cdsRPeriod->isEmpty())
        return QVariant();
    return cdsRPeriod->fieldByName(QStringLiteral("ID")).value();
}

bool TfrmPeriodMan::refused(AdminAction action)
{
    // Asked again at the moment of the action, since the enabled state dates from the last
    // showing.
    const QString refusal = AdminRefusal(GL, action);
    if (refusal.isEmpty())
        return false;
    MsgBox(refusal, MB::IconError);
    return true;
}

// The order matters: no selected row ends it silently, missing rights end it with a message, and
// only then is the operator asked to confirm.
void TfrmPeriodMan::acPeriodCloseExecute()
{
    const QVariant id = selectedId();
    if (!id.isValid() || refused(AdminAction::ClosePeriod))
        return;
    if (MsgBox(CloseQuestion, MB::YesNo | MB::IconQuestion) != MB::ResultYes)
        return;
    // Read before the list is reopened below, while the cursor is still on the row being closed.
    const QDate date2 = cdsRPeriod->fieldByName(QStringLiteral("DATE_2")).asDate();
    const QString refusal = ClosePeriod(DM->xConnection, id.toInt(), CloseEndDate(date2));
    // ClosePeriod returns an empty text on success. The session is marked closed only then, and
    // only if this is its current period; closing another one does not affect what the session may
    // edit.
    if (refusal.isEmpty() && id.toInt() == GL.PeriodId)
        GL.PeriodOpen = false;
    // Also after a refusal: the list may be behind what another workstation did.
    ReopenKeepId(*cdsRPeriod);
    // Shown after the refresh, so the operator reads the refusal with the up-to-date list behind
    // it.
    if (!refusal.isEmpty())
        MsgBox(refusal, MB::IconError);
}

// The counterpart of closing, without a confirmation question. Reopening the session's current
// period also sets GL.PeriodOpen; without that the session would go on treating the period as
// closed.
void TfrmPeriodMan::acPeriodOpenExecute()
{
    const QVariant id = selectedId();
    if (!id.isValid() || refused(AdminAction::ReopenPeriod))
        return;
    OpenPeriod(DM->xConnection, id.toInt());
    if (id.toInt() == GL.PeriodId)
        GL.PeriodOpen = true;
    ReopenKeepId(*cdsRPeriod);
}

void TfrmPeriodMan::acPeriodNewExecute()
{
    if (!cdsRPeriod->isOpen())
        return;
    // Remembered before last() below moves the cursor, and handed to ApplyPeriodChanges at the
    // end. It is invalid when the list is empty.
    const QVariant selected = selectedId();
    const int id = NewPeriodId(DM->xConnection);
    // For the first period both dates and lastDate2 stay invalid, which makes the dialog offer the
    // current month. Otherwise the last row in the list's order counts as the latest period, and
    // the new dates are derived from its end.
    const bool first = cdsRPeriod->isEmpty();
    PeriodDates dates;
    QDate lastDate2;
    if (!first) {
        cdsRPeriod->last();
        lastDate2 = cdsRPeriod->fieldByName(QStringLiteral("DATE_2")).asDate();
        dates = NextPeriodDates(lastDate2);
    }
    // Never created unseen: closing has made the next period already, and another one
    // appended silently would be the month after next.
    if (!frmPeriodNew)
        throw corv::AppError(QStringLiteral("Окно нового периода не создано."));
    // Propose must come before exec, because the dialog fills its date fields from these values
    // when it is shown.
    frmPeriodNew->Propose(dates, lastDate2);
    if (frmPeriodNew->exec() != QDialog::Accepted)
        return;
    // The operator may have changed the proposal, so the dates are taken from the fields. The
    // dialog object outlives its closing, which keeps them readable here.
    dates = {frmPeriodNew->dtpDate1->date(), frmPeriodNew->dtpDate2->date()};
    AppendPeriod(*cdsRPeriod, id, dates, first);
    ApplyPeriodChanges(*cdsRPeriod, selected);
}

void TfrmPeriodMan::acPeriodDeleteExecute()
{
    // Taken before the deletion, because afterwards the cursor no longer stands on this row and
    // the comparison with GL.PeriodId would use another period.
    const QVariant id = selectedId();
    if (!id.isValid() || refused(AdminAction::DeletePeriod))
        return;
    if (MsgBox(DeleteQuestion, MB::YesNo | MB::IconQuestion) != MB::ResultYes)
        return;
    DeletePeriod(*cdsRPeriod);
    // -1 leaves the session without a current period; the next one has to be chosen explicitly.
    if (id.toInt() == GL.PeriodId)
        GL.PeriodId = -1;
}

// Rereads the list and keeps the selected period by its ID. A list that is not open is left alone.
void TfrmPeriodMan::acPeriodReloadExecute()
{
    if (cdsRPeriod->isOpen())
        ReopenKeepId(*cdsRPeriod);
}
