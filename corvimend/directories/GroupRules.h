#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace corv::data {
class CachedList;
}
namespace corv::db {
class Connection;
}

// Rules of the group trees that need no window.

/**
 * Whether `candidate` is `group` itself or hangs somewhere below it, following the parent
 * codes of `parentOf` (group code → parent code) upwards from `candidate`. Ends on a broken
 * or circular chain.
 */
bool IsGroupOrDescendant(const QHash<int, int> &parentOf, int group, int candidate);

/** Group code → parent code of every row of a list with ID and PARENT_ID. */
QHash<int, int> ParentCodes(const corv::data::CachedList &groups);

/**
 * The group dialog's refusal, empty when the group may be stored: a blank name, the group as
 * its own parent, or one of its own subgroups as parent. Lines end with "\n\r".
 */
QString GroupProblems(const QString &name, int id, bool hasParent, int parentId,
                      const QHash<int, int> &parentOf);

/** What the database holds under a group: its child groups and its records. */
struct GroupContents
{
    int groups = 0;
    int records = 0;
    bool isEmpty() const { return groups == 0 && records == 0; }
};

/**
 * Counts in the database, not in a list that a filter (the services' document kind) or the
 * plain view may have thinned: a group is deleted only when nothing hangs under it.
 */
GroupContents ReadGroupContents(corv::db::Connection &connection, const QString &groupTable,
                                const QString &recordTable, int id);

/** "Товары / Обувь / Набойки": the names from the root down to the group `id`. */
QString GroupPath(const corv::data::CachedList &groups, int id);

/**
 * Moves the records `ids` of `recordTable` into the group `group`, all in one transaction:
 * every one or none. Throws the database's refusal.
 */
void MoveRecordsToGroup(corv::db::Connection &connection, const QString &recordTable,
                        const QList<int> &ids, int group);

/** Codes of `group` and of every group below it among the rows of `groups`. */
QList<int> GroupAndDescendants(const corv::data::CachedList &groups, int group);

/** A record found by the fast find over several groups: its code and its group. */
struct FoundRecord
{
    int id = 0;
    int group = 0;
};
/**
 * The nearest match over the records of `groups`: the first record, ordered by `field`, whose
 * value is not less than `text`, as the database compares them. Nothing when none qualifies
 * or the text is no value of the field (letters in a number).
 */
std::optional<FoundRecord> FindInGroups(corv::db::Connection &connection,
                                        const QString &recordTable, const QString &field,
                                        const QString &text, const QList<int> &groups);
