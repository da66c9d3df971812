#include "NewGroup.h"

#include "GroupRules.h"
#include "bindings/DataBindings.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using corv::data::CachedList;
using corv::data::DataBinding;

constinit TGlobalWindow<TfrmNewGroup> frmNewGroup;

namespace {

// Relies on a binding being a direct child of its widget; gives null when the widget has none.
DataBinding *bindingOf(QWidget *widget)
{
    return widget->findChild<DataBinding *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TfrmNewGroup::TfrmNewGroup(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewGroup"));
    setWindowTitle(QStringLiteral("Новая группа"));
    Label1->setText(QStringLiteral("Группа"));
    edName = AddEdit(QStringLiteral("Наименование группы"), QStringLiteral("edName"),
                     QStringLiteral("NAME"));
    cbGroup = new QComboBox(PanelMain);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    AddWidget(corv::ui::buddyLabel(QStringLiteral("Родительская группа"), cbGroup, PanelMain));
    AddWidget(cbGroup);
    cbKinddoc = new QComboBox(PanelMain);
    cbKinddoc->setObjectName(QStringLiteral("cbKinddoc"));
    lbKinddoc = corv::ui::buddyLabel(QStringLiteral("Услуги используются в документах"), cbKinddoc,
                                     PanelMain);
    lbKinddoc->setObjectName(QStringLiteral("lbKinddoc"));
    AddWidget(lbKinddoc);
    AddWidget(cbKinddoc);
    setMinimumWidth(corv::ui::scaled(360));
}

void TfrmNewGroup::Bind(CachedList *groups, CachedList *groupsLU, bool showKindDoc)
{
    GroupDataSet = groups;
    // The base class binds, posts and reverts through BookDataSet, so it must point to the same
    // list as GroupDataSet.
    BookDataSet = groups;
    DataSourceGroup = groupsLU;
    ShowKindDoc = showKindDoc;
}

void TfrmNewGroup::AfterShow()
{
    lbKinddoc->setVisible(ShowKindDoc);
    cbKinddoc->setVisible(ShowKindDoc);
    if (!GroupDataSet)
        return;
    if (DataSourceGroup)
        DataBinding::bind(cbGroup, GroupDataSet, QStringLiteral("PARENT_ID"), DataSourceGroup,
                          QStringLiteral("ID"), QStringLiteral("FULLPATH"));
    // The goods groups have no document kind: the combo keeps no binding then.
    qDeleteAll(cbKinddoc->findChildren<DataBinding *>(QString(), Qt::FindDirectChildrenOnly));
    // KINDDOC_ID receives the ID of the chosen row of cdsKindDoc, while the combo shows its NAME.
    if (ShowKindDoc && DM)
        DataBinding::bind(cbKinddoc, GroupDataSet, QStringLiteral("KINDDOC_ID"), DM->cdsKindDoc,
                          QStringLiteral("ID"), QStringLiteral("NAME"));
    // The root group keeps its name and place; only its document kind may change.
    const bool root = GroupDataSet->fieldByName(QStringLiteral("PARENT_ID")).asInt() == -1 &&
                      !GroupDataSet->fieldByName(QStringLiteral("PARENT_ID")).isNull();
    // Both states are set on every show, not just for the root, because the same dialog may show
    // an ordinary group after the root and must unlock the widgets again.
    for (QWidget *w : {static_cast<QWidget *>(edName), static_cast<QWidget *>(cbGroup)}) {
        if (DataBinding *b = bindingOf(w))
            b->setReadOnly(root);
        w->setEnabled(!root);
    }
    if (!root)
        edName->setFocus();
}

bool TfrmNewGroup::ValidateRecord()
{
    if (!GroupDataSet)
        return false;
    const corv::data::Field &parent = GroupDataSet->fieldByName(QStringLiteral("PARENT_ID"));
    // Without a lookup list the map is empty, so only the blank name and the group chosen as its
    // own parent are caught. For a root with ID 1 and parent -1, the walk starts at -1, finds no
    // entry for it and raises no objection.
    const QString problems = GroupProblems(
        GroupDataSet->fieldByName(QStringLiteral("NAME")).asString(),
        GroupDataSet->fieldByName(QStringLiteral("ID")).asInt(), !parent.isNull(), parent.asInt(),
        DataSourceGroup ? ParentCodes(*DataSourceGroup) : QHash<int, int>());
    if (problems.isEmpty())
        return true;
    MsgBox(problems, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}
