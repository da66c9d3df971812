/*
 * Answers questions about a tree of groups stored as rows with ID and PARENT_ID, and about the
 * records that point to a group through GR_ID. ParentCodes turns a loaded list into a
 * child-to-parent hash, and IsGroupOrDescendant climbs that hash for both the parent check in
 * GroupProblems and the branch collected by GroupAndDescendants. The remaining database functions
 * run their own SQL on the connection, with table names passed through quoteIdentifier and values
 * bound as parameters.
 */
#include "GroupRules.h"

#include "common/RoutsString.h"
#include "data/CachedList.h"
#include "db/Connection.h"

#include <QSet>

bool IsGroupOrDescendant(const QHash<int, int> &parentOf, int group, int candidate)
{
    // Codes already visited; meeting one again means the chain is circular, and the loop ends with
    // false instead of running forever.
    QSet<int> seen;
    int code = candidate;
    while (!seen.contains(code)) {
        // Compared before the parent is looked up, so a group counts as its own descendant even
        // when the hash lacks it. With 5→2 and 2→1, candidate 5 and group 1, the walk goes 5, 2, 1
        // and returns true.
        if (code == group)
            return true;
        seen.insert(code);
        const auto parent = parentOf.constFind(code);
        if (parent == parentOf.constEnd())
            return false;
        code = *parent;
    }
    return false;
}

QHash<int, int> ParentCodes(const corv::data::CachedList &groups)
{
    QHash<int, int> parentOf;
    // A closed list gives an empty hash, with which IsGroupOrDescendant is true only for the group
    // itself.
    if (!groups.isOpen())
        return parentOf;
    for (int row = 0; row < groups.recordCount(); ++row) {
        const QVariant id = groups.valueAt(row, QStringLiteral("ID"));
        const QVariant parent = groups.valueAt(row, QStringLiteral("PARENT_ID"));
        if (id.isValid() && parent.isValid())
            parentOf.insert(id.toInt(), parent.toInt());
    }
    return parentOf;
}

QString GroupProblems(const QString &name, int id, bool hasParent, int parentId,
                      const QHash<int, int> &parentOf)
{
    const QString eol = QStringLiteral("\n\r");
    QString text;
    if (IsBlank(name))
        text += QStringLiteral("Заполните поле \"Наименование группы\".") + eol;
    // Tested first because IsGroupOrDescendant is also true for the group itself, which would then
    // get the subgroup message. At most one of the two parent messages is added, but either can
    // follow the blank name message.
    if (hasParent && parentId == id) {
        text += QStringLiteral("Родительской группой не может быть сама группа.") + eol +
                QStringLiteral(" Выберите другую родительскую группу.") + eol;
    } else if (hasParent && IsGroupOrDescendant(parentOf, id, parentId)) {
        // The branch would hang under itself and drop out of the tree.
        text += QStringLiteral("Родительской группой не может быть подгруппа этой группы.") + eol +
                QStringLiteral(" Выберите другую родительскую группу.") + eol;
    }
    return text;
}

GroupContents ReadGroupContents(corv::db::Connection &connection, const QString &groupTable,
                                const QString &recordTable, int id)
{
    GroupContents c;
    const corv::db::Params params{{QStringLiteral("ID"), id}};
    // COUNT(*) yields one row with one column, hence the two value(0) calls. Only direct children
    // are counted, which is enough to tell whether something hangs under the group.
    c.groups = connection
                   .select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PARENT_ID = :ID")
                               .arg(corv::db::quoteIdentifier(groupTable)),
                           params)
                   .rows.value(0)
                   .value(0)
                   .toInt();
    c.records = connection
                    .select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE GR_ID = :ID")
                                .arg(corv::db::quoteIdentifier(recordTable)),
                            params)
                    .rows.value(0)
                    .value(0)
                    .toInt();
    return c;
}

QString GroupPath(const corv::data::CachedList &groups, int id)
{
    QStringList names;
    QSet<int> seen;
    int code = id;
    // Climbs from the group to the root, prepending each name so that the root ends up first. It
    // stops at a missing row, at a parent that is invalid or -1, or at a code seen before; the
    // names gathered so far are still returned, and an unknown id gives an empty string.
    while (!seen.contains(code)) {
        seen.insert(code);
        const int row = groups.findRow(QStringLiteral("ID"), code);
        if (row < 0)
            break;
        names.prepend(groups.valueAt(row, QStringLiteral("NAME")).toString());
        const QVariant parent = groups.valueAt(row, QStringLiteral("PARENT_ID"));
        if (!parent.isValid() || parent.toInt() == -1)
            break;
        code = parent.toInt();
    }
    return names.join(QStringLiteral(" / "));
}

void MoveRecordsToGroup(corv::db::Connection &connection, const QString &recordTable,
                        const QList<int> &ids, int group)
{
    corv::db::Transaction tx(connection);
    const QString sql = QStringLiteral("UPDATE %1 SET GR_ID = :GR WHERE ID = :ID")
                            .arg(corv::db::quoteIdentifier(recordTable));
    for (int id : ids)
        connection.execute(tx, sql, {{QStringLiteral("GR"), group}, {QStringLiteral("ID"), id}});
    // Reached only when every update has succeeded; an exception from execute leaves the function
    // before the commit.
    tx.commit();
}

QList<int> GroupAndDescendants(const corv::data::CachedList &groups, int group)
{
    const QHash<int, int> parentOf = ParentCodes(groups);
    // The group comes first, even if the list has no row for it. The others follow in the hash's
    // order, which is unspecified, and the key test in the loop keeps the group from being added
    // twice.
    QList<int> codes{group};
    for (auto it = parentOf.begin(); it != parentOf.end(); ++it)
        if (it.key() != group && IsGroupOrDescendant(parentOf, group, it.key()))
            codes << it.key();
    return codes;
}

std::optional<FoundRecord> FindInGroups(corv::db::Connection &connection,
                                        const QString &recordTable, const QString &field,
                                        const QString &text, const QList<int> &groups)
{
    // An empty group list would produce "IN ()", which is not valid SQL.
    if (groups.isEmpty() || text.isEmpty())
        return std::nullopt;
    QStringList codes;
    for (int g : groups)
        codes << QString::number(g);
    const QString column = corv::db::quoteIdentifier(field);
    try {
        // The codes can be joined into the statement because they are integers, while the text is
        // bound. In a numeric column holding 10, 20 and 30, the text "15" finds 20; among equal
        // values the lowest ID wins.
        const corv::db::ResultSet r = connection.select(
            QStringLiteral("SELECT FIRST 1 ID, GR_ID FROM %1 WHERE GR_ID IN (%2) AND %3 >= :T "
                           "ORDER BY %3, ID")
                .arg(corv::db::quoteIdentifier(recordTable), codes.join(QLatin1Char(',')), column),
            {{QStringLiteral("T"), text}});
        if (r.isEmpty())
            return std::nullopt;
        return FoundRecord{r.rows[0].value(0).toInt(), r.rows[0].value(1).toInt()};
    } catch (const corv::db::DatabaseError &) {
        // A text that is no value of the column matches nothing, as in one group's list.
        return std::nullopt;
    }
}
