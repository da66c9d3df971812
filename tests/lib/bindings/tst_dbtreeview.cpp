/*
 * Checks a tree view that builds its nodes from a flat list of groups and keeps tree and list on
 * the same group. The tests call configure() before openFrom(), so opening the list is what builds
 * the tree; later posts rebuild it and closing empties it. DeleteNode(), InsertNode() and
 * EditNode() work the other way, from a node to the list's rows. Warnings land in one recorder
 * shared by the tests and emptied before each.
 */
#include "bindings/DBTreeView.h"
#include "lib/data/ListFixtures.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QDialog>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

using namespace corv;
using namespace corv::data;
using namespace fixtures;

namespace {

/** Goods groups as the group query orders them (LEVELI, NAME), with a broken chain or two. */
db::ResultSet groupRows(const QList<QVariantList> &rows)
{
    db::ResultSet rs;
    // The order of the columns fixes how each row is read: {11, 10, "Набойки", 2} is group 11
    // under group 10, at level 2.
    rs.columns = {column("ID", SqlType::Integer, "TOVARGR", 0, 0, false),
                  column("PARENT_ID", SqlType::Integer, "TOVARGR", 0, 0, false),
                  column("NAME", SqlType::VarChar, "TOVARGR", 0, 100, false),
                  column("LEVELI", SqlType::Integer, "TOVARGR")};
    rs.rows = rows;
    return rs;
}

// Group 0 hangs on -1, the root ID set in configure(). Group 50 names a parent, 99, that does not
// exist, and group 60 names itself, so neither chain leads to the root. 12 stands before 10
// because siblings are ordered by name.
db::ResultSet shopGroups()
{
    return groupRows({{0, -1, "Товары", 0},
                      {12, 0, "Клей", 1},
                      {10, 0, "Обувь", 1},
                      {11, 10, "Набойки", 2},
                      {50, 99, "Без родителя", 1},
                      {60, 60, "Сам себе родитель", 1}});
}

/** The tree as the directory windows configure it. */
void configure(TDBTreeView &tree, CachedList &list)
{
    // The object name is the prefix of the warnings, as in "DBTV: Incorrect field type".
    tree.setObjectName("DBTV");
    tree.setBuildMethod(TDBTreeView::TBuildMethod::bmRaw);
    tree.setDataSource(&list);
    tree.setDisplayField("NAME");
    tree.setIDField("ID");
    tree.setParentIDField("PARENT_ID");
    // No row has this ID; it is the parent code that marks the top group.
    tree.setRootID(-1);
}

/** The tree's nodes depth-first as "text/parent text". */
QStringList shape(const TDBTreeView &tree)
{
    QStringList out;
    // A top node has no parent and ends in a bare slash, "Товары/", so the result shows both the
    // order and the nesting.
    for (QStandardItem *item : tree.Items())
        out << item->text() + "/" + (item->parent() ? item->parent()->text() : QString());
    return out;
}

} // namespace

class TestDBTreeView : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariant, which needs the pointer type registered
        // before a spy is made.
        qRegisterMetaType<QStandardItem *>();
        m_rec.recordErrors = false;
        m_rec.install();
    }
    void init() { m_rec.boxes.clear(); }

    void rootOnly()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(groupRows({{0, -1, "Товары", 0}}));
        QCOMPARE(shape(tree), QStringList{"Товары/"});
        // Checked before NodeId() because 0 is a genuine group ID here, and a failing QVERIFY
        // leaves the test before a null node is used.
        QVERIFY(tree.Selected());
        QCOMPARE(TDBTreeView::NodeId(tree.Selected()), 0);
        QCOMPARE(list.fieldByName("ID").asInt(), 0);
        QVERIFY(m_rec.texts().isEmpty());
    }

    void buildsFromParentCodes()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        // Siblings in the list's order; rows whose chain never reaches the root stay out.
        QCOMPARE(shape(tree),
                 (QStringList{"Товары/", "Клей/Товары", "Обувь/Товары", "Набойки/Обувь"}));
        QCOMPARE(tree.Selected()->text(), QStringLiteral("Товары"));
        QVERIFY(tree.isExpanded(tree.treeModel()->index(0, 0)));
    }

    void listAndTreeFollowEachOther()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        QSignalSpy changes(&tree, &TDBTreeView::OnChange);

        // Moving the list selects the node silently. OnChange is kept for changes that start in
        // the tree, as the setCurrentIndex() below does.
        QVERIFY(list.locate("ID", 11));
        QCOMPARE(TDBTreeView::NodeId(tree.Selected()), 11);
        QCOMPARE(changes.count(), 0); // the list moved, not the user

        tree.setCurrentIndex(tree.FindNode(12)->index());
        QCOMPARE(list.fieldByName("ID").asInt(), 12);
        QCOMPARE(changes.count(), 1);

        // A change of the list rebuilds the tree on the same group, with the new text.
        list.edit();
        list.fieldByName("NAME").setValue("Клей и смолы");
        list.post();
        QCOMPARE(TDBTreeView::NodeId(tree.Selected()), 12);
        QCOMPARE(tree.Selected()->text(), QStringLiteral("Клей и смолы"));
        // A group moved under another parent shows there after the rebuild.
        list.edit();
        // Puts group 12 under 10. The rebuild makes new nodes, so the selection has to be found
        // again by ID, and the list must not lose its row meanwhile.
        list.fieldByName("PARENT_ID").setValue(10);
        list.post();
        QCOMPARE(tree.Selected()->parent()->text(), QStringLiteral("Обувь"));
        QCOMPARE(list.fieldByName("ID").asInt(), 12);

        list.close();
        QCOMPARE(tree.treeModel()->rowCount(), 0);
    }

    void wrongColumnSettingsWarn()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        const QStringList before = shape(tree);

        // Each wrong setting is refused with a warning, and the old one stays: first the column
        // already used as ID, then a text column as ID, then an unknown name. The texts are
        // compared in the order of these calls.
        tree.setParentIDField("ID");
        QCOMPARE(tree.ParentIDField(), QStringLiteral("PARENT_ID"));
        tree.setIDField("NAME");
        QCOMPARE(tree.IDField(), QStringLiteral("ID"));
        tree.setDisplayField("MISSING");
        QCOMPARE(shape(tree), before);
        QCOMPARE(m_rec.texts(),
                 (QStringList{"DBTV: IDField and ParendIDField cann't refer to the same field!",
                              "DBTV: Incorrect field type", "DBTV: DisplayField not defined"}));

        // A tree made in code has no name: the text starts with the colon.
        m_rec.boxes.clear();
        TDBTreeView unnamed;
        unnamed.setDataSource(&list);
        unnamed.setIDField("ID");
        unnamed.setParentIDField("PARENT_ID");
        unnamed.setDisplayField("NAME");
        // Drops whatever the set-up above may have recorded, so that the list below holds the last
        // call's warning alone.
        m_rec.boxes.clear();
        unnamed.setParentIDField("NAME");
        QCOMPARE(m_rec.texts(), QStringList{": Incorrect field type"});
    }

    void deleteSubtreeChildrenFirst()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        // Group 10 has the child 11, so two of the six rows go. Groups 50 and 60 are absent from
        // the tree but stay in the list, which leaves 4.
        QVERIFY(tree.DeleteNode(tree.FindNode(10)));
        QCOMPARE(shape(tree), (QStringList{"Товары/", "Клей/Товары"}));
        QCOMPARE(list.findRow("ID", 10), -1);
        QCOMPARE(list.findRow("ID", 11), -1);
        QCOMPARE(list.recordCount(), 4);
        QCOMPARE(list.pendingChangeCount(), 2);
        // The parent group is selected afterwards, in the list too.
        QCOMPARE(TDBTreeView::NodeId(tree.Selected()), 0);
        QCOMPARE(list.fieldByName("ID").asInt(), 0);
    }

    void deleteStopsWhereARowIsMissing()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        // A node whose group is not in the list: nothing else may go in its place.
        auto *ghost = new QStandardItem("Призрак");
        // 77 matches no row in the list. The node goes in as first child of group 10, next to the
        // real 11, and the tree takes ownership of it.
        ghost->setData(77, TDBTreeView::IdRole);
        tree.FindNode(10)->insertRow(0, ghost);
        QVERIFY(!tree.DeleteNode(tree.FindNode(10)));
        // Deletion is all or nothing: group 11 has a row, yet it stays as well. The shape below
        // lacks the ghost, so the tree was built anew from the list.
        QCOMPARE(list.recordCount(), 6);
        QCOMPARE(list.pendingChangeCount(), 0);
        QCOMPARE(shape(tree),
                 (QStringList{"Товары/", "Клей/Товары", "Обувь/Товары", "Набойки/Обувь"}));
    }

    void insertNodeThroughTheDialog()
    {
        CachedList list;
        TDBTreeView tree;
        configure(tree, list);
        list.openFrom(shopGroups());
        QDialog dialog;
        tree.EditForm = &dialog;
        QVERIFY(list.locate("ID", 10));

        // Cancelled: no row, no node, the list back on the selected group.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        QVERIFY(!tree.InsertNode(tree.Selected(), 70));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Новая группа"));
        QCOMPARE(list.recordCount(), 6);
        QCOMPARE(list.fieldByName("ID").asInt(), 10);
        QVERIFY(!tree.FindNode(70));

        // While the dialog is open the list stands on the new, unposted row, so setting NAME here
        // is what a bound edit in the form would do.
        QTimer::singleShot(0, &dialog, [&] {
            list.fieldByName("NAME").setValue("Каблуки");
            dialog.accept();
        });
        QStandardItem *node = tree.InsertNode(tree.Selected(), 70);
        QVERIFY(node);
        QCOMPARE(node->text(), QStringLiteral("Каблуки"));
        QCOMPARE(node->parent()->text(), QStringLiteral("Обувь"));
        QCOMPARE(tree.Selected(), node);
        QCOMPARE(list.fieldByName("ID").asInt(), 70);
        QCOMPARE(list.fieldByName("PARENT_ID").asInt(), 10);
        // One more than the level of the parent, group 10, which is 1. The caller gives only the
        // new ID; parent and level are filled in by InsertNode().
        QCOMPARE(list.fieldByName("LEVELI").asInt(), 2);
        QCOMPARE(list.state(), CachedList::State::Browse);

        QTimer::singleShot(0, &dialog, &QDialog::accept);
        QVERIFY(tree.EditNode());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Редактирование группы"));
    }
};

CORV_TEST_MAIN(TestDBTreeView)
#include "tst_dbtreeview.moc"
