/*
 * Mirrors a parent-code list as a tree of items, each carrying its group's code, and keeps the
 * list's current row and the selected node in step. List signals arrive through the connections
 * made in connectList and end in a rebuild or a selection change; a user's selection goes the
 * other way through currentChanged, and an in-place caption edit through CaptionEdited. Both
 * directions share m_busy: whoever moves the list or the tree from code holds it, so the echo from
 * the other side is ignored. A build needs an open list and valid integer code and parent columns,
 * which CheckFieldSettings tests each time.
 */
#include "bindings/DBTreeView.h"

#include "ui/Guarded.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSet>
#include <QStandardItemModel>

namespace corv::data {

namespace {

// Optional depth column: InsertNode fills it only when the list has a field of this name.
const QString LeveliField = QStringLiteral("LEVELI");

/** Sets a flag for the lifetime of the guard and restores its old value after. */
class BusyGuard
{
public:
    // Keeping the old value makes guards nest: RebuildTree holds one while setSelected takes its
    // own, and the inner one ending leaves the flag true, not false.
    explicit BusyGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = m_old; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

TDBTreeView::TDBTreeView(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model raises this for changes made by code as well as by the user, so CaptionEdited has
    // to filter by m_busy and the read-only flag.
    connect(m_model, &QStandardItemModel::itemChanged, this,
            corv::ui::guarded([this](QStandardItem *item) { CaptionEdited(item); }));
}

TDBTreeView::~TDBTreeView()
{
    // The handlers use m_busy and other members, which are gone before the base class destructor
    // would drop the connections, so they are cut here first.
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
}

void TDBTreeView::Warning(const QString &text)
{
    corv::ui::messageBox(QCoreApplication::applicationName(), objectName() + text,
                         corv::ui::MB::Ok | corv::ui::MB::IconWarning, this);
}

bool TDBTreeView::IsIntegerColumn(const QString &name) const
{
    // No list and an unknown column both give false. The setters therefore test findField first
    // and accept an unknown name, leaving its rejection to CheckFieldSettings.
    const Field *f = m_list ? m_list->findField(name) : nullptr;
    return f && (f->type() == FieldType::Integer || f->type() == FieldType::BigInt);
}

// ---- settings ------------------------------------------------------------------------

void TDBTreeView::setDataSource(CachedList *list)
{
    if (list == m_list)
        return;
    // The old list is cut off before m_list changes; otherwise its signals would go on rebuilding
    // the tree from the new list.
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_list = list;
    {
        // Clearing the model can change the current index; under the guard this neither moves the
        // list nor raises OnChange.
        BusyGuard busy(m_busy);
        m_model->clear();
    }
    if (list)
        connectList();
    // A list that is already open will not announce its opening to the new connections, so the
    // first build is made here.
    if (list && list->isOpen())
        RebuildTree(false);
}

void TDBTreeView::connectList()
{
    CachedList *list = m_list;
    // Shared by the signals for changed content: it rebuilds on the current group and does nothing
    // while the tree itself is the one changing the list.
    auto rebuild = corv::ui::guarded([this] { ListChanged(); });
    // A freshly opened list has no position worth keeping, so this is the plain rebuild that looks
    // for code 0.
    m_listConnections << connect(list, &CachedList::opened, this,
                                 corv::ui::guarded([this] { RebuildTree(false); }));
    m_listConnections << connect(list, &CachedList::closed, this, [this] {
        BusyGuard busy(m_busy);
        m_model->clear();
    });
    m_listConnections << connect(list, &CachedList::reset, this, rebuild);
    m_listConnections << connect(list, &CachedList::rowInserted, this, rebuild);
    m_listConnections << connect(list, &CachedList::rowRemoved, this, rebuild);
    m_listConnections << connect(list, &CachedList::rowChanged, this, rebuild);
    m_listConnections << connect(list, &CachedList::afterPost, this, rebuild);
    m_listConnections << connect(list, &CachedList::afterCancel, this, rebuild);
    m_listConnections << connect(list, &CachedList::currentRowChanged, this,
                                 corv::ui::guarded([this] { ListRowMoved(); }));
    // The connections end with their sender, so the handles are only forgotten. m_list is a
    // QPointer and becomes null by itself.
    m_listConnections << connect(list, &QObject::destroyed, this, [this] {
        m_listConnections.clear();
        BusyGuard busy(m_busy);
        m_model->clear();
    });
}

void TDBTreeView::setRootID(int id)
{
    m_rootId = id;
    RebuildTree(false);
}

void TDBTreeView::setIDField(const QString &name)
{
    QString value = name;
    const bool open = m_list && m_list->isOpen();
    // The type can be checked only when the list is open and has the column; until then the name
    // is taken as given and tested at build time. A refused name leaves the previous one in force.
    if (open && !value.isEmpty() && m_list->findField(value) && !IsIntegerColumn(value)) {
        Warning(QStringLiteral(": Incorrect field type"));
        value = m_idField;
    }
    // This comparison minds letter case, unlike the one in CheckFieldSettings, so "ID" against
    // "id" passes here and is refused at the build.
    if (!value.isEmpty() && value == m_parentIdField) {
        Warning(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
        value = m_idField;
    }
    m_idField = value;
    if (open)
        RebuildTree(false);
}

void TDBTreeView::setParentIDField(const QString &name)
{
    QString value = name;
    const bool open = m_list && m_list->isOpen();
    if (open && !value.isEmpty() && m_list->findField(value) && !IsIntegerColumn(value)) {
        Warning(QStringLiteral(": Incorrect field type"));
        value = m_parentIdField;
    }
    // The mirror of the check in setIDField: of two equal names, the one set second is refused.
    if (!value.isEmpty() && value == m_idField) {
        Warning(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
        value = m_parentIdField;
    }
    m_parentIdField = value;
    if (open)
        RebuildTree(false);
}

void TDBTreeView::setDisplayField(const QString &name)
{
    m_displayField = name;
    // Codes do not depend on the display column, so the current group can be found again after the
    // rebuild.
    if (m_list && m_list->isOpen())
        RebuildTree(true);
}

void TDBTreeView::setBuildMethod(TBuildMethod method)
{
    m_buildMethod = method;
    if (m_list && m_list->isOpen())
        RebuildTree(true);
}

void TDBTreeView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

// ---- building --------------------------------------------------------------------------

bool TDBTreeView::CheckFieldSettings()
{
    // A missing or closed list is a normal state and fails without a message; the checks below
    // warn, and only about the first problem met.
    if (!m_list || !m_list->isOpen())
        return false;
    if (!IsIntegerColumn(m_idField)) {
        Warning(QStringLiteral(": IDField not defined or of incorrect type"));
        return false;
    }
    if (!IsIntegerColumn(m_parentIdField)) {
        Warning(QStringLiteral(": ParentIDField not defined or of incorrect type"));
        return false;
    }
    if (!m_list->findField(m_displayField)) {
        Warning(QStringLiteral(": DisplayField not defined"));
        return false;
    }
    if (m_idField.compare(m_parentIdField, Qt::CaseInsensitive) == 0) {
        Warning(QStringLiteral(": IDField and ParendIDField cann't refer to the same field!"));
        return false;
    }
    return true;
}

void TDBTreeView::RebuildTree(bool KeepPosition)
{
    if (!CheckFieldSettings())
        return;
    if (m_list->isEmpty())
        return;
    BusyGuard busy(m_busy);

    // Code 0 is the target of a plain rebuild. When the position is kept, it is the code of the
    // list's current row, or RootID if the tree had no nodes yet; with no current row it stays 0.
    int position = 0;
    if (KeepPosition) {
        if (m_model->rowCount() == 0)
            position = m_rootId;
        else if (m_list->currentRow() >= 0)
            position = m_list->fieldByName(m_idField).asInt();
    }

    setUpdatesEnabled(false);
    // This deletes every item, so node pointers held from before the rebuild are no longer valid.
    m_model->clear();
    BuildLevel(nullptr);
    if (m_model->rowCount() > 0)
        expand(m_model->index(0, 0));

    QStandardItem *node = KeepPosition ? FindNode(position) : nullptr;
    if (!node && !KeepPosition)
        node = FindNode(position);
    // The wanted code may have no node, for example when group 7 was current and its parent is
    // missing; the first top-level node is then selected and the list moved to it below.
    if (!node && m_model->rowCount() > 0)
        node = m_model->item(0);
    if (node)
        setSelected(node);
    setUpdatesEnabled(true);

    // The list follows the selected group (the root, code 0, after a plain rebuild). Moving
    // only when another row is meant leaves an edit in progress alone.
    if (node) {
        const int row = m_list->findRow(m_idField, NodeId(node));
        if (row >= 0 && row != m_list->currentRow())
            m_list->setCurrentRow(row);
    }
    // The guard still holds here, so a handler that selects a node or moves the list causes no
    // further rebuild and no OnChange.
    emit OnRebuildTree();
}

void TDBTreeView::BuildLevel(QStandardItem *)
{
    // One pass gathers the children of every code in the list's order, the order the raw
    // scan of each level would find them in; rows whose chain never reaches RootID, and a
    // chain that comes back on itself, are left out (or recovered, see setRecoveryCaption).
    QHash<int, QList<int>> children;
    const Field &id = m_list->fieldByName(m_idField);
    const Field &parent = m_list->fieldByName(m_parentIdField);
    for (int row = 0; row < m_list->recordCount(); ++row) {
        const QVariant p = parent.valueAt(row);
        // Rows lacking a valid code or parent are left out. With RootID -1 and rows (code, parent)
        // 0: (0, -1), 1: (5, 0), 2: (7, 0), 3: (9, 5), the map becomes -1: [0], 0: [1, 2], 5: [3],
        // holding row numbers, not codes.
        if (p.isValid() && id.valueAt(row).isValid())
            children[p.toInt()].append(row);
    }
    const bool recover = !m_recoveryCaption.isEmpty();
    if (recover) {
        // One root: code 0 when it is at the top, else the first; the others are recovered.
        QList<int> &top = children[m_rootId];
        // Top-level codes 4, 0, 6 become 0, 4, 6 and are then cut to 0 alone. Rows 4 and 6 stay
        // unplaced, which is how the second pass below finds them.
        for (int i = 0; i < top.size(); ++i)
            if (id.valueAt(top[i]).toInt() == 0 && i > 0)
                top.move(i, 0);
        if (top.size() > 1)
            top = top.mid(0, 1);
    }
    const Field &display = m_list->fieldByName(m_displayField);
    QSet<int> placed;
    // Makes the node and records its code as placed. The data is set before the item joins the
    // model, so itemChanged is not raised for it; appendRow then hands over ownership.
    auto makeNode = [&](QStandardItem *under, int row) {
        const int childId = id.valueAt(row).toInt();
        placed.insert(childId);
        auto *item = new QStandardItem(display.displayTextAt(row));
        item->setData(childId, IdRole);
        item->setEditable(!m_readOnly);
        if (under)
            under->appendRow(item);
        else
            m_model->appendRow(item);
        return item;
    };
    // Places all children of a code first, then goes down into each. Codes already placed are
    // skipped, which ends the recursion on a circle and lets the first of several rows with the
    // same code win.
    std::function<void(QStandardItem *, int)> addChildren = [&](QStandardItem *under, int code) {
        const QList<int> rows = children.value(code);
        QList<std::pair<QStandardItem *, int>> made;
        for (int row : rows) {
            const int childId = id.valueAt(row).toInt();
            if (placed.contains(childId))
                continue;
            made.append({makeNode(under, row), childId});
        }
        for (const auto &[item, childId] : std::as_const(made))
            addChildren(item, childId);
    };
    addChildren(nullptr, m_rootId);
    // The recovery node hangs under the first top-level node, so without one there is nowhere to
    // put it.
    if (!recover || m_model->rowCount() == 0)
        return;
    QStandardItem *recovery = nullptr;
    for (int row = 0; row < m_list->recordCount(); ++row) {
        // Rows without a valid code stay out even here, since a node could not be tied back to
        // them.
        if (!id.valueAt(row).isValid() || placed.contains(id.valueAt(row).toInt()))
            continue;
        // Climb to the top of the detached branch (or into its circle) and hang it there.
        QSet<int> seen;
        int top = row;
        while (true) {
            const int code = id.valueAt(top).toInt();
            seen.insert(code);
            const QVariant p = parent.valueAt(top);
            // -1 means there is nothing to climb to: no parent value, a parent equal to RootID (a
            // surplus top-level row), or a parent code no row has.
            const int up =
                p.isValid() && p.toInt() != m_rootId ? m_list->findRow(m_idField, p.toInt()) : -1;
            // For a circle where 5 hangs under 9 and 9 under 5, starting at 5 climbs to 9, finds 5
            // already seen and stops. Node 9 goes under the recovery node, 5 under it, and
            // addChildren then skips 9 as placed.
            if (up < 0 || seen.contains(id.valueAt(up).toInt()) ||
                placed.contains(id.valueAt(up).toInt()))
                break;
            top = up;
        }
        // Created at the first stray row, so a list without any shows no recovery node.
        if (!recovery) {
            recovery = new QStandardItem(m_recoveryCaption);
            recovery->setData(RecoveryId, IdRole);
            recovery->setEditable(false);
            m_model->item(0)->appendRow(recovery);
        }
        QStandardItem *branch = makeNode(recovery, top);
        // Placing the whole branch at once marks its rows as placed, so the outer loop passes over
        // them later.
        addChildren(branch, id.valueAt(top).toInt());
    }
}

void TDBTreeView::setRecoveryCaption(const QString &caption)
{
    m_recoveryCaption = caption;
    if (m_list && m_list->isOpen())
        RebuildTree(true);
}

bool TDBTreeView::IsRecoveryNode(const QStandardItem *node)
{
    return node && NodeId(node) == RecoveryId;
}

void TDBTreeView::SyncSelection()
{
    // A current row that has no node in the tree leaves the selection as it was.
    if (!m_list || !m_list->isOpen() || m_list->currentRow() < 0 || !IsIntegerColumn(m_idField))
        return;
    if (QStandardItem *node = FindNode(m_list->fieldByName(m_idField).asInt()))
        setSelected(node);
}

void TDBTreeView::ListChanged()
{
    if (m_busy)
        return;
    RebuildTree(true);
}

void TDBTreeView::ListRowMoved()
{
    if (m_busy || !m_list || !m_list->isOpen())
        return;
    SyncSelection();
}

// ---- nodes ---------------------------------------------------------------------------

QStandardItem *TDBTreeView::FindText(const QString &text, const QStandardItem *after) const
{
    if (text.isEmpty())
        return nullptr;
    const QList<QStandardItem *> items = Items();
    // The search starts one past the given node and wraps. With five nodes and `after` at index 3
    // the order is 4, 0, 1, 2, 3, so `after` comes last and is returned if it alone matches. A
    // node not in the tree gives index -1 and so a start at 0.
    const qsizetype start = after ? items.indexOf(after) + 1 : 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QStandardItem *item = items[(start + i) % items.size()];
        if (item->text().contains(text, Qt::CaseInsensitive))
            return item;
    }
    return nullptr;
}

int TDBTreeView::NodeId(const QStandardItem *node)
{
    // Null gives 0, which is also a usable group code, so a caller that must tell them apart has
    // to test the pointer.
    return node ? node->data(IdRole).toInt() : 0;
}

QStandardItem *TDBTreeView::Selected() const
{
    return m_model->itemFromIndex(currentIndex());
}

void TDBTreeView::setSelected(QStandardItem *node)
{
    // The tree choosing a node is no choice of the user's: nobody is told.
    BusyGuard busy(m_busy);
    // Null, or an item that is in no model, gives an invalid index and clears the current node.
    const QModelIndex index = node ? node->index() : QModelIndex();
    if (!index.isValid()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

QList<QStandardItem *> TDBTreeView::Items() const
{
    QList<QStandardItem *> items;
    std::function<void(QStandardItem *)> walk = [&](QStandardItem *item) {
        items.append(item);
        for (int i = 0; i < item->rowCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < m_model->rowCount(); ++i)
        walk(m_model->item(i));
    return items;
}

QStandardItem *TDBTreeView::FindNode(int id) const
{
    // Gathers and walks the whole tree at each call; the first match in depth-first order is
    // returned.
    for (QStandardItem *item : Items()) {
        if (NodeId(item) == id)
            return item;
    }
    return nullptr;
}

void TDBTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_busy)
        return;
    QStandardItem *node = m_model->itemFromIndex(current);
    // The guard lives only inside this call, so the list's own row signal is ignored while
    // OnChange below is raised with the flag back off. A return in the lambda still counts as
    // success: with a closed list OnChange is raised all the same.
    const bool moved = corv::ui::runGuarded([&] {
        BusyGuard busy(m_busy);
        if (!m_list || !m_list->isOpen() || !node)
            return;
        const int row = m_list->findRow(m_idField, NodeId(node));
        if (row >= 0)
            m_list->setCurrentRow(row);
        else
            m_list->first();
    });
    if (!moved) {
        // The list could not leave its row (an edit it refused to finish): the tree goes
        // back to the list's group.
        SyncSelection();
        return;
    }
    emit OnChange(node);
}

void TDBTreeView::CaptionEdited(QStandardItem *item)
{
    if (m_readOnly || m_busy || !m_list || !m_list->isOpen() || !item)
        return;
    // Editing and posting make the list signal changes; without the guard those would rebuild the
    // tree and delete the item still being read here.
    BusyGuard busy(m_busy);
    const int row = m_list->findRow(m_idField, NodeId(item));
    if (row < 0)
        return;
    m_list->setCurrentRow(row);
    // A list already in an edit or insert state is not put into edit again; the caption joins that
    // change and is posted with it.
    if (m_list->state() == CachedList::State::Browse)
        m_list->edit();
    m_list->fieldByName(m_displayField).setValue(item->text());
    m_list->post();
}

// ---- group operations ----------------------------------------------------------------

QStandardItem *TDBTreeView::InsertNode(QStandardItem *parentNode, int NewId)
{
    if (!m_list || !m_list->isOpen() || !EditForm)
        return nullptr;
    QString caption;
    bool allow = true;
    if (OnInsertingNode)
        OnInsertingNode(this, caption, allow);
    if (!allow)
        return nullptr;

    QStandardItem *result = nullptr;
    {
        BusyGuard busy(m_busy);
        // The depth is the selected group's plus one, whatever parent the dialog then chooses.
        const Field *leveli = m_list->findField(LeveliField);
        // Read before append, which makes the new row current. A selected group at level 2 gives
        // 3; no current row, or no such column, gives 1.
        const int level = (leveli && m_list->currentRow() >= 0 ? leveli->asInt() : 0) + 1;
        m_list->append();
        try {
            m_list->fieldByName(m_displayField).setValue(caption);
            m_list->fieldByName(m_parentIdField)
                .setValue(parentNode ? NodeId(parentNode) : m_rootId);
            if (leveli)
                m_list->fieldByName(LeveliField).setValue(level);
            m_list->fieldByName(m_idField).setValue(NewId);
        } catch (...) {
            // A row that could not be filled is withdrawn before the error goes on, so the list is
            // not left in an unfinished insert.
            m_list->cancel();
            throw;
        }
        EditForm->setWindowTitle(QStringLiteral("Новая группа"));
        if (EditForm->exec() == QDialog::Accepted) {
            // The dialog may have posted the row itself; posting is done only if the list is still
            // in a change.
            if (m_list->state() != CachedList::State::Browse)
                m_list->post();
            m_list->locate(m_idField, NewId);
            // The parent is read back from the list, not taken from parentNode, because the user
            // may have chosen another one in the dialog.
            const int parentId = m_list->fieldByName(m_parentIdField).asInt();
            QStandardItem *under = nullptr;
            for (QStandardItem *item : Items()) {
                if (NodeId(item) == parentId) {
                    under = item;
                    break;
                }
            }
            // One item is added in place of a rebuild, which keeps the other nodes and their
            // expanded state. If the parent has no node, the group goes to the top level.
            result = new QStandardItem(m_list->fieldByName(m_displayField).displayText());
            result->setData(NewId, IdRole);
            result->setEditable(!m_readOnly);
            if (under)
                under->appendRow(result);
            else
                m_model->appendRow(result);
            setSelected(result);
        } else {
            if (m_list->state() == CachedList::State::Insert)
                m_list->cancel();
            // Back on the group that stays selected.
            if (QStandardItem *node = Selected())
                m_list->locate(m_idField, NodeId(node));
        }
    }
    return result;
}

bool TDBTreeView::EditNode()
{
    // The dialog works on the list's current row, which follows the selection, so no node is
    // passed in.
    if (!m_list || !m_list->isOpen() || !EditForm)
        return false;
    EditForm->setWindowTitle(QStringLiteral("Редактирование группы"));
    BusyGuard busy(m_busy);
    if (EditForm->exec() == QDialog::Accepted) {
        if (m_list->state() != CachedList::State::Browse)
            m_list->post();
        return true;
    }
    if (m_list->state() != CachedList::State::Browse)
        m_list->cancel();
    return false;
}

bool TDBTreeView::DeleteNode(QStandardItem *node)
{
    if (!m_list || !m_list->isOpen() || !node)
        return false;
    bool allow = true;
    if (OnDeletingNode)
        OnDeletingNode(this, allow);
    if (!allow)
        return false;

    bool complete = true;
    {
        BusyGuard busy(m_busy);
        // Taken now because the node itself is deleted below.
        const int parentId = node->parent() ? NodeId(node->parent()) : m_rootId;
        // Children first. Each step either removes a node or ends the whole deletion, so it
        // cannot go round; a group whose row is not found is never replaced by another row.
        std::function<bool(QStandardItem *)> deleteSubtree = [&](QStandardItem *item) {
            // Removing child 0 moves the next sibling into its place. For group 5 with children 9
            // and 12, and 20 under 9, the deletion order is 20, 9, 12, 5.
            while (item->rowCount() > 0) {
                if (!deleteSubtree(item->child(0)))
                    return false;
            }
            const int id = NodeId(item);
            const int row = m_list->findRow(m_idField, id);
            if (row < 0)
                return false;
            m_list->setCurrentRow(row);
            // The list may have refused to leave its row; deleting without this test would remove
            // whichever group is current.
            if (m_list->fieldByName(m_idField).asInt() != id)
                return false;
            m_list->deleteRecord();
            if (m_list->findRow(m_idField, id) >= 0)
                return false;
            // removeRow deletes the item, so it must not be touched afterwards; the tree changes
            // only once the row is known to be gone from the list.
            if (QStandardItem *parent = item->parent())
                parent->removeRow(item->row());
            else
                m_model->removeRow(item->row());
            return true;
        };
        complete = deleteSubtree(node);
        // The group the deleted one hung under becomes the selected one, list and tree alike.
        QStandardItem *next = FindNode(parentId);
        // The parent code may have no node, as for a deleted top-level group when RootID is -1;
        // the first remaining top-level node is used then.
        if (!next && m_model->rowCount() > 0)
            next = m_model->item(0);
        if (next) {
            setSelected(next);
            const int row = m_list->findRow(m_idField, NodeId(next));
            if (row >= 0)
                m_list->setCurrentRow(row);
        }
    }
    // After a full deletion the nodes already match the rows, and skipping the rebuild keeps the
    // expanded state.
    if (!complete)
        RebuildTree(true);
    return complete;
}

} // namespace corv::data
