#pragma once

#include <QString>

class QObject;
class QWidget;

namespace corv::data {
class CachedList;
class TDBTreeView;
} // namespace corv::data

/** The goods groups as both pickers read them, in the order the tree builds from. */
extern const QString GoodsGroupsSql;

/** The pickers' read-only list of the goods groups (cdsGroups) on the data module's connection. */
corv::data::CachedList *makeGoodsGroupList(QObject *parent);

/** The goods group tree of the pickers over `groups`, configured while the list is closed. */
corv::data::TDBTreeView *makeGoodsGroupTree(corv::data::CachedList *groups, QWidget *parent);
