/*
 * Adds a group tree to the left of the plain directory list, so that the grid shows the records of
 * one group or, in the plain view, the whole list. The current row of cdsBookGroup drives
 * everything: a tree change reaches DBTVChange, which reloads cdsBook for that group, so groups
 * have to be loaded before records. cdsBookGroupLU is a second, read-only copy of the groups for
 * the combos and is reopened after the group actions. Group edits are written with applyUpdates as
 * soon as they are made and reverted if the database refuses them. Moving records by menu or by
 * dragging ends in MoveRecords. The lists open in showEvent and close in done, so one window
 * object can be shown repeatedly.
 */
#include "BookTT.h"

#include "FrameFastFind.h"
#include "GroupRules.h"
#include "NewGroup.h"
#include "NewItem.h"
#include "bindings/DBTreeView.h"
#include "common/MsgBox.h"
#include "common/RoutsDB.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "session/DataModule.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItem>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::TDBTreeView;
namespace MB = corv::ui::MB;

namespace {

const QString IdField = QStringLiteral("ID");
const QString GroupField = QStringLiteral("GR_ID");

// Value callback of FULLPATH: it receives the list and a row, and builds the path from that row's
// ID and the list itself, so no column of that name is selected from the table.
QVariant fullPath(const CachedList &groups, int row)
{
    return GroupPath(groups, groups.valueAt(row, IdField).toInt());
}

using namespace FieldTable;

// The group combos show where a group hangs: same names in other branches differ.
const FieldDef GroupLUFields[] = {
    {"FULLPATH", C, Str, 0, false, nullptr, 0, true, FieldText::Plain, nullptr, nullptr, nullptr,
     fullPath},
};

} // namespace

// The base constructor has already built the toolbar, grid and fast-find panel; this one
// rearranges those widgets instead of making its own. The lists get their SQL here but stay closed
// until the window is shown.
TfrmBookTT::TfrmBookTT(const BookSettings &settings, TfrmNewItem *itemForm, QWidget *parent)
    : TfrmBookSimple(settings, itemForm, parent), GroupForm(frmNewGroup)
{
    resize(corv::ui::scaled(1000, 540));

    cdsBookGroup = new CachedList(this);
    cdsBookGroup->setObjectName(QStringLiteral("cdsBookGroup"));
    cdsBookGroupLU = new CachedList(this);
    cdsBookGroupLU->setObjectName(QStringLiteral("cdsBookGroupLU"));
    cdsBookGroupLU->setReadOnly(true);
    cdsExportG = new CachedList(this);
    cdsExportG->setObjectName(QStringLiteral("cdsExportG"));
    cdsExportR = new CachedList(this);
    cdsExportR->setObjectName(QStringLiteral("cdsExportR"));
    if (DM) {
        // Without a data module the lists simply stay unconnected, and the window can still be
        // constructed.
        for (CachedList *l : {cdsBookGroup, cdsBookGroupLU, cdsExportG, cdsExportR})
            l->setConnection(&DM->xConnection);
    }
    cdsBookGroup->setSql(settings.groups.sql);
    // Has to follow the creation of the three group lists, because it sets the SQL or the update
    // table on each of them.
    SetGroupTable(settings.groups.table);
    cdsExportR->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(settings.table));
    // The record dialog's "Группа" lists this directory's groups.
    if (ItemForm)
        ItemForm->GroupLookup = cdsBookGroupLU;

    // Records are deleted with Delete here; the groups have their own actions.
    acDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    acTreeNew = makeTreeAction("acTreeNew", QStringLiteral("Добавить группу"),
                               QStyle::SP_FileDialogNewFolder);
    acTreeDelete = makeTreeAction("acTreeDelete", QStringLiteral("Удалить группу"),
                                  QStyle::SP_DialogDiscardButton);
    acTreeRename = makeTreeAction("acTreeRename", QStringLiteral("Редактировать группу"),
                                  QStyle::SP_DirLinkIcon);
    acViewTree =
        makeTreeAction("acViewTree", QStringLiteral("Просмотр по группам"), QStyle::SP_DirOpenIcon);
    acViewPlain = makeTreeAction("acViewPlain", QStringLiteral("Просмотр списком"),
                                 QStyle::SP_FileDialogListView);
    // The group actions beside the record ones: Insert, Delete and F2 with Ctrl.
    acTreeNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acTreeDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acTreeRename->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    acMoveToGroup = makeTreeAction("acMoveToGroup", QStringLiteral("Перенести в группу"),
                                   QStyle::SP_ArrowForward);
    acMoveToGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // The exclusive group keeps exactly one of the two views checked, which is why ByGroups can
    // look at acViewTree alone.
    auto *views = new QActionGroup(this);
    views->setExclusive(true);
    for (QAction *a : {acViewTree, acViewPlain}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    // setChecked emits toggled but not triggered, and the view handler is connected to triggered,
    // so choosing the initial view loads nothing.
    acViewTree->setChecked(true);

    // ToolBar2 is another pointer to the inherited toolbar, not a second bar; only the object name
    // changes.
    ToolBar2 = ToolBar1;
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    // Each insert goes directly before acAppend, so the calls appear in the order they are made:
    // the three group actions, a separator, the two views, a separator, then the record actions.
    QAction *first = acAppend;
    for (QAction *a : {acTreeNew, acTreeDelete, acTreeRename})
        ToolBar2->insertAction(first, a);
    ToolBar2->insertSeparator(first);
    ToolBar2->insertAction(first, acViewTree);
    ToolBar2->insertAction(first, acViewPlain);
    ToolBar2->insertSeparator(first);

    // The flat window's grid and fast-find panel move to the right of the group tree.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // removeWidget only takes the widgets out of the layout; they remain children of the window
    // until setParent below hands them to PanelMain.
    outer->removeWidget(FrameFastFind);
    outer->removeWidget(DBG);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    PanelLeft = new QFrame(Splitter1);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeft->setMinimumWidth(corv::ui::scaled(120));
    auto *left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    DBTV = new TDBTreeView(PanelLeft);
    DBTV->setObjectName(QStringLiteral("DBTV"));
    DBTV->setAccessibleName(QStringLiteral("Группы справочника"));
    edTreeFind = corv::ui::lineEdit("edTreeFind", false, PanelLeft);
    edTreeFind->setPlaceholderText(QStringLiteral("часть наименования"));
    edTreeFind->setClearButtonEnabled(true);
    left->addWidget(corv::ui::buddyLabel(QStringLiteral("Найти группу"), edTreeFind, PanelLeft));
    left->addWidget(edTreeFind);
    left->addWidget(DBTV);
    PanelMain = new QFrame(Splitter1);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *right = new QVBoxLayout(PanelMain);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    FrameFastFind->setParent(PanelMain);
    right->addWidget(FrameFastFind);
    DBG->setParent(PanelMain);
    right->addWidget(DBG, 1);
    Splitter1->addWidget(PanelLeft);
    Splitter1->addWidget(PanelMain);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 185 scaled pixels and the grid the rest of the width set by resize above: with
    // a scale of 1 that is 185 and 1000 - 185 = 815.
    Splitter1->setSizes({corv::ui::scaled(185), width() - corv::ui::scaled(185)});
    // Index 1 places the splitter after the first item left in the outer layout, and the stretch
    // of 1 gives it the spare height.
    outer->insertWidget(1, Splitter1, 1);
    FrameFastFind->hide();
    FrameFastFind->chbSubgroups->show();

    DBTV->setBuildMethod(TDBTreeView::TBuildMethod::bmRaw);
    DBTV->setDataSource(cdsBookGroup);
    DBTV->setDisplayField(QStringLiteral("NAME"));
    DBTV->setIDField(IdField);
    DBTV->setParentIDField(QStringLiteral("PARENT_ID"));
    DBTV->setIndentation(corv::ui::scaled(19));
    // A group whose PARENT_ID is -1 is the top of the tree; the root group itself has ID 0, which
    // acTreeDeleteExecute refuses to delete.
    DBTV->setRootID(-1);
    DBTV->setRootIsDecorated(false);
    DBTV->setReadOnly(true);
    DBTV->setRecoveryCaption(QStringLiteral("Без группы (восстановлено)"));
    // Delete in the tree means the group, not the record selected in the grid.
    DBTV->installEventFilter(this);
    DBTV->setAcceptDrops(true);
    // Drag, drop and mouse events of an item view arrive at its viewport, so the filters for them
    // sit there, while the key filter sits on the tree itself.
    DBTV->viewport()->setAcceptDrops(true);
    DBTV->viewport()->installEventFilter(this);
    DBG->viewport()->installEventFilter(this);

    connect(DBTV, &TDBTreeView::OnChange, this, corv::ui::guarded([this] { DBTVChange(); }));
    // Typing searches from the start of the tree (null start node), while Enter passes the
    // selected node and so continues to the next match. In the plain view the tree is disabled and
    // the search does nothing.
    const auto findGroup = [this](bool next) {
        if (!DBTV->isEnabled())
            return;
        if (QStandardItem *node =
                DBTV->FindText(edTreeFind->text(), next ? DBTV->Selected() : nullptr)) {
            DBTV->setCurrentIndex(node->index());
            DBTV->scrollTo(node->index());
        }
    };
    connect(edTreeFind, &QLineEdit::textEdited, this,
            corv::ui::guarded([findGroup] { findGroup(false); }));
    connect(edTreeFind, &QLineEdit::returnPressed, this,
            corv::ui::guarded([findGroup] { findGroup(true); }));
    connect(acTreeNew, &QAction::triggered, this,
            corv::ui::guarded([this] { acTreeNewExecute(); }));
    connect(acTreeDelete, &QAction::triggered, this,
            corv::ui::guarded([this] { acTreeDeleteExecute(); }));
    connect(acTreeRename, &QAction::triggered, this,
            corv::ui::guarded([this] { acTreeRenameExecute(); }));
    for (QAction *a : {acViewTree, acViewPlain})
        connect(a, &QAction::triggered, this, corv::ui::guarded([this] { acViewTreeExecute(); }));
    connect(acMoveToGroup, &QAction::triggered, this,
            corv::ui::guarded([this] { acMoveToGroupExecute(); }));
    ToolBar2->insertAction(acReload, acMoveToGroup);
    // Called again at the end because a virtual call made from the base constructor would reach
    // only the base version, and the group actions did not exist then.
    ActionListUpdate();
}

TfrmBookTT::~TfrmBookTT() = default;

// addAction ties the action to the window as well as to any toolbar, so its shortcut works
// wherever the focus is inside the window.
QAction *TfrmBookTT::makeTreeAction(const char *name, const QString &caption, int icon)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(caption);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setIcon(corv::ui::standardIcon(this, QStyle::StandardPixmap(icon)));
    addAction(a);
    return a;
}

// Before the view actions are made the answer is true, so calls that come early in construction
// behave as in the group view.
bool TfrmBookTT::ByGroups() const
{
    return !acViewTree || acViewTree->isChecked();
}

// The total comes from the data module's list and the group count from cdsBook; a closed or absent
// list counts as 0. With 120 records in the directory and 8 in the group, both numbers are shown
// in the group view and only 120 in the plain one.
void TfrmBookTT::UpdateStatusBar()
{
    CachedList *all = LookupDataSet();
    QString text = QStringLiteral("Записей в справочнике: %1")
                       .arg(all && all->isOpen() ? all->recordCount() : 0);
    if (ByGroups())
        text += QStringLiteral("; Записей в выбранной группе: %1")
                    .arg(cdsBook->isOpen() ? cdsBook->recordCount() : 0);
    StatusBar->showMessage(text);
}

// Both null checks cover calls during construction: acMoveToGroup is created after acTreeNew, so
// it needs its own.
void TfrmBookTT::ActionListUpdate()
{
    TfrmBookSimple::ActionListUpdate();
    if (!acTreeNew)
        return;
    const bool may = MayChange() && !IsExchanging();
    for (QAction *a : {acTreeNew, acTreeDelete, acTreeRename})
        a->setEnabled(may);
    // Switching the view changes no data, so it needs no right to change records; only a running
    // export or import blocks it.
    for (QAction *a : {acViewTree, acViewPlain})
        a->setEnabled(!IsExchanging());
    if (acMoveToGroup)
        acMoveToGroup->setEnabled(may && cdsBook->isOpen() && !cdsBook->isEmpty());
}

// Reopening fetches the changed rows for everyone who uses the data module's list. With no open
// connection it is left as it is.
void TfrmBookTT::ReopenLookups()
{
    CachedList *l = LookupDataSet();
    if (l && l->connection() && l->connection()->isOpen())
        Reopen(*l);
}

void TfrmBookTT::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; reloading then would be needless, so only a show made by the program opens the
    // lists.
    if (!event->spontaneous()) {
        BeforeShow();
        // GroupForm is taken from the global frmNewGroup, so it is bound to this directory's lists
        // again at each show, before the tree can open it.
        if (GroupForm)
            GroupForm->Bind(cdsBookGroup, cdsBookGroupLU, Settings().groups.showKindDoc);
        DBTV->EditForm = GroupForm;
        const bool byGroups = ByGroups();
        cdsBookGroup->close();
        cdsBookGroup->open();
        // The group chosen when the window last closed, when it is still there.
        if (m_lastGroup.isValid())
            cdsBookGroup->locate(IdField, m_lastGroup);
        DBTV->setEnabled(byGroups);
        if (byGroups)
            DBTV->setFocus();
        cdsBook->close();
        // The groups are already open and positioned here, because the group to load is read from
        // the current row of cdsBookGroup.
        ReopenGroupKeepId(*cdsBook, *cdsBookGroup, byGroups);
        cdsBookGroupLU->close();
        cdsBookGroupLU->open();
    }
    TfrmBookSimple::showEvent(event);
    // Several records at once move to another group.
    DBG->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

const QString TfrmBookTT::RecordsMimeType = QStringLiteral("application/x-corvimend-records");

// Selected grid rows are used directly as row numbers of cdsBook, so the grid has to show the list
// in its own order. With nothing selected the current record is taken instead; the result is empty
// only if there is none.
QList<int> TfrmBookTT::SelectedRecordIds() const
{
    QList<int> ids;
    for (const QModelIndex &index : DBG->selectionModel()->selectedRows())
        ids << cdsBook->valueAt(index.row(), IdField).toInt();
    if (ids.isEmpty() && cdsBook->currentRow() >= 0)
        ids << cdsBook->fieldByName(IdField).asInt();
    return ids;
}

void TfrmBookTT::acMoveToGroupExecute()
{
    if (!MayChange() || !cdsBook->isOpen() || cdsBook->isEmpty() || !cdsBookGroup->isOpen())
        return;
    const QList<int> ids = SelectedRecordIds();
    // A MoveTarget of 0 or more names the group in advance and skips the dialog. It is reset to -1
    // before use, so it serves one call and the next one asks again.
    int target = MoveTarget;
    MoveTarget = -1;
    if (target < 0) {
        // Every group by its full path, so that same names in other branches differ.
        QStringList paths;
        // codes and paths are filled in step, so the position of the chosen path is also the
        // position of its group ID.
        QList<int> codes;
        for (int row = 0; row < cdsBookGroup->recordCount(); ++row) {
            const int code = cdsBookGroup->valueAt(row, IdField).toInt();
            codes << code;
            paths << GroupPath(*cdsBookGroup, code);
        }
        QInputDialog d(this);
        d.setObjectName(QStringLiteral("dlgMoveToGroup"));
        d.setWindowTitle(QStringLiteral("Перенести в группу"));
        d.setLabelText(QStringLiteral("Записей: %1. Новая группа:").arg(ids.size()));
        d.setComboBoxItems(paths);
        d.setOkButtonText(QStringLiteral("Перенести"));
        d.setCancelButtonText(corv::ui::CancelCaption);
        if (d.exec() != QDialog::Accepted)
            return;
        const qsizetype at = paths.indexOf(d.textValue());
        if (at < 0)
            return;
        target = codes[at];
    }
    MoveRecords(ids, target);
}

// Common end of the menu command and of the drop, so the rights, the running exchange and
// MoveRefusal are checked here for both.
void TfrmBookTT::MoveRecords(const QList<int> &ids, int group)
{
    if (!MayChange() || IsExchanging() || ids.isEmpty())
        return;
    if (const QString why = MoveRefusal(group); !why.isEmpty()) {
        MsgBox2(why, MB::Ok | MB::IconWarning);
        return;
    }
    try {
        MoveRecordsToGroup(*cdsBook->connection(), cdsBook->updateTable(), ids, group);
    } catch (const corv::db::DatabaseError &e) {
        // A refused move is shown and then the lists are reloaded just as after a success, so the
        // grid shows what the database really holds.
        ShowRefusedChange(e);
    }
    acReloadExecute();
    ReopenLookups();
}

// The press only records the start point and returns false, so the grid still selects the row. A
// later move starts a drag once it has gone far enough: with a drag distance of 10, going 4 right
// and 5 down (9) does nothing, 6 and 5 (11) starts it.
bool TfrmBookTT::GridDragEvent(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_dragStart = mouse->position().toPoint();
        return false;
    }
    if (event->type() != QEvent::MouseMove || !(mouse->buttons() & Qt::LeftButton) || !ByGroups() ||
        !MayChange() || !cdsBook->isOpen() || cdsBook->isEmpty() ||
        (mouse->position().toPoint() - m_dragStart).manhattanLength() <
            QApplication::startDragDistance())
        return false;
    QStringList codes;
    for (int id : SelectedRecordIds())
        codes << QString::number(id);
    auto *mime = new QMimeData;
    // The IDs travel as comma-separated digits, for example "12,15,31", which TreeDropEvent splits
    // again.
    mime->setData(RecordsMimeType, codes.join(QLatin1Char(',')).toLatin1());
    auto *drag = new QDrag(DBG);
    drag->setMimeData(mime);
    // exec returns when the drag ends, so a drop on the tree is handled inside this call. Its
    // result is not needed: the moved rows leave the grid through the reload in MoveRecords. The
    // drag object takes over the MIME data.
    drag->exec(Qt::MoveAction);
    return true;
}

// Foreign data returns false and is left to the tree; for our own records the event is consumed in
// every case, whether the target is accepted or not.
bool TfrmBookTT::TreeDropEvent(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasFormat(RecordsMimeType))
        return false;
    // Over empty space the index is invalid and the node null, which counts as no group.
    QStandardItem *node =
        DBTV->treeModel()->itemFromIndex(DBTV->indexAt(drop->position().toPoint()));
    const bool onGroup = node && !TDBTreeView::IsRecoveryNode(node) && MayChange();
    // The enter event is accepted anywhere, because Qt sends no moves or drop after a refused
    // enter, and a drag entering over empty space could then never reach a group.
    if (event->type() != QEvent::Drop) {
        // Enter and move: only a group takes records.
        if (event->type() == QEvent::DragEnter || onGroup)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    if (!onGroup) {
        drop->ignore();
        return true;
    }
    QList<int> ids;
    // Splitting empty data yields one empty piece, which toInt would turn into ID 0; such pieces
    // are skipped.
    for (const QByteArray &code : drop->mimeData()->data(RecordsMimeType).split(','))
        if (!code.isEmpty())
            ids << code.toInt();
    drop->acceptProposedAction();
    // The ID is read from the node beforehand, since the move reloads the groups and should not
    // carry a node pointer along.
    const int group = TDBTreeView::NodeId(node);
    corv::ui::runGuarded([this, ids, group] { MoveRecords(ids, group); });
    return true;
}

// Searches the selected group with its descendants when the subgroup box is checked. In the plain
// view, on the recovery node, or without a chosen field or current group, the base search runs
// instead.
void TfrmBookTT::FrameFastFindbtnSearchClick()
{
    const int n = FrameFastFind->CheckedField();
    if (!FrameFastFind->chbSubgroups->isChecked() || !ByGroups() || RecoverySelected() || n < 0 ||
        !cdsBookGroup->isOpen() || cdsBookGroup->currentRow() < 0) {
        TfrmBookSimple::FrameFastFindbtnSearchClick();
        return;
    }
    const QString field = FrameFastFind->FindFields.value(n);
    if (field.isEmpty())
        return;
    const int group = cdsBookGroup->fieldByName(IdField).asInt();
    const auto found =
        FindInGroups(*cdsBook->connection(), cdsBook->updateTable(), field,
                     FrameFastFind->edField[n]->text(), GroupAndDescendants(*cdsBookGroup, group));
    // Nothing found leaves the selected group as it is and puts the list on its last record.
    if (!found) {
        cdsBook->last();
        return;
    }
    // The group of the record found is selected, and the record in it.
    if (found->group != group && cdsBookGroup->locate(IdField, found->group)) {
        // The tree follows the group list first and the records of that group are loaded next;
        // only then can the record be located. With group 3 selected and a hit on record 42 in
        // group 7, the order is locate 7, reload, locate 42.
        DBTV->SyncSelection();
        DBTVChange();
    }
    cdsBook->locate(IdField, found->id);
}

bool TfrmBookTT::event(QEvent *event)
{
    // Another window may have changed the directory meanwhile, so the counts are refreshed
    // whenever this one becomes active.
    if (event->type() == QEvent::WindowActivate && cdsBook)
        UpdateStatusBar();
    return TfrmBookSimple::event(event);
}

void TfrmBookTT::done(int result)
{
    if (IsExchanging())
        return;
    // Has to be read while cdsBookGroup is still open. Without a current group it becomes an
    // invalid QVariant, and the next show then skips the search for it.
    m_lastGroup = cdsBookGroup->isOpen() && cdsBookGroup->currentRow() >= 0
                      ? cdsBookGroup->fieldByName(IdField).value()
                      : QVariant();
    TfrmBookSimple::done(result);
    cdsBookGroup->close();
    cdsBookGroupLU->close();
    ReopenLookups();
}

bool TfrmBookTT::eventFilter(QObject *watched, QEvent *event)
{
    // Records dragged from the grid onto a group of the tree move into it.
    if (watched == DBG->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove))
        return GridDragEvent(event);
    if (watched == DBTV->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop))
        return TreeDropEvent(event);
    if (watched == DBTV &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Qt first offers the key as a ShortcutOverride; accepting it makes the key come back as
        // an ordinary KeyPress, which deletes the group. That KeyPress is consumed even while
        // acTreeDelete is disabled. Ctrl+Delete has a modifier and passes on to the action's own
        // shortcut.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // Taking the override keeps the window's Delete (the record's) from firing.
            event->accept();
            if (event->type() == QEvent::KeyPress && acTreeDelete->isEnabled())
                corv::ui::runGuarded([this] { acTreeDeleteExecute(); });
            return event->type() == QEvent::KeyPress;
        }
    }
    return TfrmBookSimple::eventFilter(watched, event);
}

bool TfrmBookTT::RecoverySelected() const
{
    return TDBTreeView::IsRecoveryNode(DBTV->Selected());
}

// Returns true after showing the message, and the caller then stops. Callers test it last, so the
// message appears only if nothing else prevents the action.
bool TfrmBookTT::RefuseOnRecovery()
{
    if (!RecoverySelected())
        return false;
    MsgBox2(QStringLiteral("«Без группы (восстановлено)» — не группа справочника: здесь "
                           "показаны группы, оторванные от дерева. Выберите такую группу и "
                           "перенесите её в другую родительскую группу (\"Редактировать "
                           "группу\") или удалите."),
            MB::Ok | MB::IconWarning);
    return true;
}

void TfrmBookTT::DBTVChange()
{
    if (RecoverySelected()) {
        // No record belongs to the recovery node itself.
        cdsBook->close();
        // The parameter is set between close and open, so the query runs with the recovery ID and
        // the grid is emptied rather than left on the previous group.
        cdsBook->setParam(QStringLiteral("PAR_GR"), TDBTreeView::RecoveryId);
        cdsBook->open();
        UpdateStatusBar();
        ActionListUpdate();
        return;
    }
    ReopenGroupKeepId(*cdsBook, *cdsBookGroup, true);
    UpdateStatusBar();
    ActionListUpdate();
}

// Handles both view actions: the clicked one is already checked when triggered arrives, so
// ByGroups gives the new view.
void TfrmBookTT::acViewTreeExecute()
{
    const bool byGroups = ByGroups();
    DBTV->setEnabled(byGroups);
    ReopenKeepId(*cdsBookGroup);
    ReopenGroupKeepId(*cdsBook, *cdsBookGroup, byGroups);
    UpdateStatusBar();
    ActionListUpdate();
}

void TfrmBookTT::acReloadExecute()
{
    ReopenKeepId(*cdsBookGroup);
    // Runs after the groups, whose current row may have changed with the reload and decides which
    // records are fetched.
    ReopenGroupKeepId(*cdsBook, *cdsBookGroup, ByGroups());
    UpdateStatusBar();
    ActionListUpdate();
}

void TfrmBookTT::AfterAppend()
{
    // In the plain list this is the group still selected in the disabled tree.
    const bool any = cdsBookGroup->isOpen() && cdsBookGroup->currentRow() >= 0;
    // The new record starts in the current group; without one the field is set to null.
    cdsBook->fieldByName(GroupField)
        .setValue(any ? cdsBookGroup->fieldByName(IdField).value() : QVariant());
}

void TfrmBookTT::AfterRecordEdited()
{
    // The dialog can change the record's group, so the record may no longer belong in the grid; a
    // full reload shows it where it is now.
    acReloadExecute();
}

void TfrmBookTT::AfterRecordStored()
{
    // The count of the status bar and every picker of the program see the change.
    ReopenLookups();
}

void TfrmBookTT::acTreeNewExecute()
{
    if (!MayChange() || !cdsBookGroup->isOpen() || !GroupForm || RefuseOnRecovery())
        return;
    // The code is taken before the dialog: a cancelled dialog leaves it unused.
    const corv::db::ResultSet r =
        cdsBookGroup->connection()->executeProcedure(Settings().groups.idProcedure);
    const int code = r.isEmpty() ? 0 : r.value(0, IdField).toInt();
    // The new group hangs under the selected node. A null result means that nothing was inserted,
    // so there is nothing to write.
    QStandardItem *node = DBTV->InsertNode(DBTV->Selected(), code);
    if (node) {
        // applyUpdates returns the refused change, or nothing if all went through. Reverting it
        // takes the rejected row out of the list, so that it is not sent again with the next
        // change.
        if (const auto refused = cdsBookGroup->applyUpdates()) {
            ShowRefusedChange(refused->error);
            cdsBookGroup->revertChange(*refused);
        }
        DBTVChange();
    }
    Reopen(*cdsBookGroupLU);
}

void TfrmBookTT::acTreeRenameExecute()
{
    if (!MayChange() || !cdsBookGroup->isOpen())
        return;
    QStandardItem *node = DBTV->Selected();
    if (!node || RefuseOnRecovery())
        return;
    // Kept as a number because the reopen below reloads the rows; the group is then found again by
    // its ID.
    const int id = TDBTreeView::NodeId(node);
    if (DBTV->EditNode()) {
        if (const auto refused = cdsBookGroup->applyUpdates()) {
            ShowRefusedChange(refused->error);
            cdsBookGroup->revertChange(*refused);
        }
        // The tree shows the new name at its new place, on the same group.
        cdsBookGroup->reopen();
        cdsBookGroup->locate(IdField, id);
        Reopen(*cdsBookGroupLU);
    }
}

void TfrmBookTT::acTreeDeleteExecute()
{
    if (!MayChange() || !cdsBookGroup->isOpen())
        return;
    QStandardItem *node = DBTV->Selected();
    if (!node || RefuseOnRecovery())
        return;
    if (cdsBookGroup->currentRow() >= 0 && cdsBookGroup->fieldByName(IdField).asInt() == 0) {
        MsgBox2(QStringLiteral("Это корневая группа. Ее нельзя удалить."),
                MB::Ok | MB::IconWarning);
        return;
    }
    const int id = TDBTreeView::NodeId(node);
    // The database decides, not the tree: a kind filter or the plain view may hide what
    // hangs under the group, and deleting it would cut that off from every tree.
    const GroupContents contents = ReadGroupContents(
        *cdsBookGroup->connection(), cdsBookGroup->updateTable(), cdsBook->updateTable(), id);
    const QString name = node->text();
    // Either sign is enough to refuse: child nodes visible in the tree, or groups and records
    // found in the database.
    if (node->rowCount() > 0 || !contents.isEmpty()) {
        MsgBox2(QStringLiteral("Группа ") + name +
                    QStringLiteral(" не пуста. Удаление невозможно."),
                MB::Ok | MB::IconWarning);
        return;
    }
    if (MsgBox2(QStringLiteral("Удалить группу ") + name + QStringLiteral(" ?"),
                MB::YesNo | MB::IconQuestion) != MB::ResultYes)
        return;
    // This removes the group from the list only; applyUpdates sends the deletion. If it is
    // refused, the row is restored and made current again through the saved ID, as the node no
    // longer exists.
    DBTV->DeleteNode(node);
    if (const auto refused = cdsBookGroup->applyUpdates()) {
        ShowRefusedChange(refused->error);
        cdsBookGroup->revertChange(*refused);
        cdsBookGroup->locate(IdField, id);
    }
    // The current group is a different one after the deletion, so the grid is loaded for it.
    DBTVChange();
    Reopen(*cdsBookGroupLU);
}

// Can be called again with another table: the SQL texts are rebuilt from the name, which is put
// into them as it stands. The local `from` has to live until the last SqlText call, since only a
// pointer to its characters is passed.
void TfrmBookTT::SetGroupTable(const QString &table)
{
    const QByteArray from = "    " + table.toLatin1();
    cdsBookGroup->setUpdateTable(table);
    cdsBookGroupLU->setSql(
        SqlText({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI", "FROM",
                 from.constData(), "ORDER BY", "    LEVELI, NAME"}));
    // The calculated field is declared once; a repeated call finds it and leaves it alone.
    if (!cdsBookGroupLU->findField(QStringLiteral("FULLPATH")))
        DeclareFields(*cdsBookGroupLU, GroupLUFields);
    // The condition leaves out the top row with parent -1, and also rows whose PARENT_ID is null,
    // because in SQL a comparison with null is not true.
    cdsExportG->setSql(
        SqlText({"SELECT *", "FROM", from.constData(), "WHERE PARENT_ID<>-1", "ORDER BY ID"}));
}
