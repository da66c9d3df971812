#pragma once

#include "data/CachedList.h"

#include <QPointer>
#include <QString>
#include <QTreeView>
#include <functional>
#include <limits>

class QDialog;
class QStandardItem;
class QStandardItemModel;

namespace corv::data {

/**
 * A tree over a self-referencing group list: every row is one node, the parent-code column
 * names the node it hangs under, the display column gives its text. The list's current row
 * and the selected node follow each other both ways. Groups are added, edited and deleted in
 * the list through the owner's group dialog (EditForm); the owner applies the list.
 *
 * A node is a QStandardItem whose IdRole holds the group's code.
 */
class TDBTreeView : public QTreeView
{
    Q_OBJECT
public:
    /** How the nodes are found: bmRaw scans the whole list for the children of each node. */
    enum class TBuildMethod { bmRaw };
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TDBTreeView(QWidget *parent = nullptr);
    ~TDBTreeView() override;

    // ---- settings (checked and applied as set) ---------------------------------------
    void setDataSource(CachedList *list);
    CachedList *DataSource() const { return m_list; }
    /** Parent code of the top-level rows (default 0); the directories set -1. */
    void setRootID(int id);
    int RootID() const { return m_rootId; }
    /** The code column; must be an integer column, not the parent column. */
    void setIDField(const QString &name);
    const QString &IDField() const { return m_idField; }
    void setParentIDField(const QString &name);
    const QString &ParentIDField() const { return m_parentIdField; }
    void setDisplayField(const QString &name);
    const QString &DisplayField() const { return m_displayField; }
    void setBuildMethod(TBuildMethod method);
    TBuildMethod BuildMethod() const { return m_buildMethod; }
    /** Group dialog shown by InsertNode and EditNode; edits the list's current row. */
    QDialog *EditForm = nullptr;
    /**
     * With a caption, rows the build would leave out (a missing parent, a circle, a second
     * top-level row beside the root) show under the first top-level node in a node of that
     * caption, so that no group becomes unreachable. The root is the top-level row with code
     * 0, or the first one. Empty (the default): such rows are not shown.
     */
    void setRecoveryCaption(const QString &caption);
    /** The code of the recovery node; no group has it. */
    static constexpr int RecoveryId = std::numeric_limits<int>::min();
    static bool IsRecoveryNode(const QStandardItem *node);
    /** Captions edited in place are written to the list unless read-only (the default). */
    void setReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }

    /** Before a group is inserted: may give the first caption and refuse. */
    std::function<void(TDBTreeView *sender, QString &newCaption, bool &allow)> OnInsertingNode;
    /** Before a subtree is deleted: may refuse. */
    std::function<void(TDBTreeView *sender, bool &allow)> OnDeletingNode;

    // ---- operations ------------------------------------------------------------------
    /** Builds every node again from the list, on the current group when KeepPosition. */
    void RebuildTree(bool KeepPosition);
    /** Selects the node of the list's current row. */
    void SyncSelection();
    /**
     * Adds a group under `parentNode` (top level when null) with the code `NewId` and shows
     * the group dialog on it ("Новая группа"). Returns the new node, or null when cancelled.
     */
    QStandardItem *InsertNode(QStandardItem *parentNode, int NewId);
    /** Shows the group dialog on the current group; true when confirmed. */
    bool EditNode();
    /**
     * Deletes the node's subtree from the list, children first. Stops at the first group whose
     * row cannot be found or whose deletion does not take effect: no other row is ever deleted
     * in its place, and the tree is rebuilt from what the list holds. True when the whole
     * subtree went.
     */
    bool DeleteNode(QStandardItem *node);

    // ---- nodes -----------------------------------------------------------------------
    QStandardItem *Selected() const;
    void setSelected(QStandardItem *node);
    /** All nodes depth-first from the first top-level node. */
    QList<QStandardItem *> Items() const;
    QStandardItem *FindNode(int id) const;
    /**
     * The first node after `after` (from the top when null), depth-first and wrapping around,
     * whose text contains `text` ignoring case; null when none does.
     */
    QStandardItem *FindText(const QString &text, const QStandardItem *after = nullptr) const;
    static int NodeId(const QStandardItem *node);
    QStandardItemModel *treeModel() const { return m_model; }
    /** While the tree itself moves or changes the list, or rebuilds. */
    bool Busy() const { return m_busy; }

signals:
    /** A user selection change moved the list to the node's group (not raised while Busy). */
    void OnChange(QStandardItem *node);
    /** After every completed rebuild. */
    void OnRebuildTree();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool CheckFieldSettings();
    /** ": text" after the component's name, as a modal warning. */
    void Warning(const QString &text);
    bool IsIntegerColumn(const QString &name) const;
    void BuildLevel(QStandardItem *node);
    void ListChanged();
    void ListRowMoved();
    void CaptionEdited(QStandardItem *item);
    void connectList();

    QPointer<CachedList> m_list;
    QStandardItemModel *m_model;
    QList<QMetaObject::Connection> m_listConnections;
    int m_rootId = 0;
    QString m_idField;
    QString m_parentIdField;
    QString m_displayField;
    TBuildMethod m_buildMethod = TBuildMethod::bmRaw;
    bool m_readOnly = true;
    bool m_busy = false;
    QString m_recoveryCaption;
};

} // namespace corv::data
