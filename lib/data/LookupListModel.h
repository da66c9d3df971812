#pragma once

#include "data/CachedList.h"

#include <QAbstractListModel>
#include <QPointer>

namespace corv::data {

/**
 * The rows of a lookup list as one column for combo boxes and completers: the display text
 * of one field, and the key field's value under Qt::UserRole. It follows the list row by row
 * and reads values only when asked, so one model serves every combo over a large list
 * instead of each combo holding a copy of its texts.
 */
class LookupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    LookupListModel(CachedList *list, const QString &keyField, const QString &displayField,
                    QObject *parent = nullptr);

    CachedList *list() const { return m_list; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    /** The fields, found once the list has them (an undeclared list gets them at open). */
    bool resolve() const;

    QPointer<CachedList> m_list;
    QString m_keyName, m_displayName;
    mutable Field *m_key = nullptr;
    mutable Field *m_display = nullptr;
    int m_rows = 0;
};

} // namespace corv::data
