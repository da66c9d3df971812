/*
 * Sets up the goods group list and the tree that shows it, so that both pickers work alike. The
 * list is made first and handed to the tree as its data source. Neither function opens the list,
 * which is left to the caller once both exist.
 */
#include "PickerTree.h"

#include "bindings/DBTreeView.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QStyle>

using corv::data::TDBTreeView;

const QString GoodsGroupsSql =
    QStringLiteral("SELECT ID, LEVELI, NAME, PARENT_ID FROM TOVARGR ORDER BY LEVELI, NAME");

corv::data::CachedList *makeGoodsGroupList(QObject *parent)
{
    auto *groups = new corv::data::CachedList(parent);
    groups->setObjectName(QStringLiteral("cdsGroups"));
    groups->setSql(GoodsGroupsSql);
    groups->setReadOnly(true);
    // Without a data module the list is still returned, but it has no connection set.
    if (DM)
        groups->setConnection(&DM->xConnection);
    return groups;
}

TDBTreeView *makeGoodsGroupTree(corv::data::CachedList *groups, QWidget *parent)
{
    auto *tree = new TDBTreeView(parent);
    tree->setObjectName(QStringLiteral("DBTV"));
    tree->setAccessibleName(QStringLiteral("Группы товаров"));
    tree->setBuildMethod(TDBTreeView::TBuildMethod::bmRaw);
    tree->setDataSource(groups);
    tree->setDisplayField(QStringLiteral("NAME"));
    tree->setIDField(QStringLiteral("ID"));
    tree->setParentIDField(QStringLiteral("PARENT_ID"));
    tree->setRootID(-1);
    tree->setIndentation(19);
    tree->setRootIsDecorated(false);
    tree->setReadOnly(true);
    // The selected group stays visible while the goods grid has the focus.
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    // palette() gave a copy to work on, so the two inactive colours take effect only when it is
    // set back.
    tree->setPalette(pal);
    return tree;
}
