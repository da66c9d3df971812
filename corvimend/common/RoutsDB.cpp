/*
 * Fills list and combo boxes from cached lists and reopens those lists without losing the current
 * record. Entries carry the row's ID as item data, which is how the combo helpers translate
 * between positions and IDs. Filling moves the list's own cursor to its end and does not put it
 * back, whereas the KeepId functions remember the ID and look it up again.
 */
#include "RoutsDB.h"

#include "core/AppError.h"
#include "core/Decimal.h"
#include "data/CachedList.h"

#include <QComboBox>
#include <QListWidget>

using corv::data::CachedList;

namespace {

const QString IdField = QStringLiteral("ID");

/** Walks the list from its first row to its end, calling add(text, id) for accepted rows. */
template <typename Add>
void walkRows(CachedList &list, const QString &fieldName, int groupId, Add add)
{
    // The field references are fetched once; their values follow the list's cursor as the loop
    // moves it.
    corv::data::Field &text = list.fieldByName(fieldName);
    corv::data::Field &id = list.fieldByName(IdField);
    // Group 0 means no filter, and then GR_ID is not looked up, so lists without that field can be
    // walked too.
    corv::data::Field *group = groupId != 0 ? &list.fieldByName(QStringLiteral("GR_ID")) : nullptr;
    if (list.isEmpty())
        return;
    for (list.first(); !list.atEnd(); list.next()) {
        if (group && group->asInt() != groupId)
            continue;
        add(text.asString(), id.asInt());
    }
}

void fillCombo(QComboBox *comboBox, CachedList &list, int groupId, const QString &fieldName)
{
    comboBox->clear();
    walkRows(list, fieldName, groupId,
             [comboBox](const QString &text, int id) { comboBox->addItem(text, id); });
    if (comboBox->count() > 0)
        comboBox->setCurrentIndex(0);
}

QVariant currentId(const CachedList &list)
{
    if (!list.isOpen() || list.currentRow() < 0)
        return {};
    return list.fieldByName(IdField).value();
}

// Falls back to the first row when there was no current record or its ID is no longer in the list.
void returnTo(CachedList &list, const QVariant &id)
{
    if (!id.isValid() || !list.locate(IdField, id))
        list.first();
}

} // namespace

void FillListBox(QListWidget *listBox, CachedList &list, const QString &fieldName)
{
    listBox->clear();
    walkRows(list, fieldName, 0, [listBox](const QString &text, int id) {
        auto *item = new QListWidgetItem(text, listBox);
        item->setData(Qt::UserRole, id);
    });
    if (listBox->count() > 0)
        listBox->setCurrentRow(0);
}

void FillComboBox(QComboBox *comboBox, CachedList &list, const QString &fieldName)
{
    fillCombo(comboBox, list, 0, fieldName);
}

void FillComboBoxByGroup(QComboBox *comboBox, CachedList &list, int groupId,
                         const QString &fieldName)
{
    fillCombo(comboBox, list, groupId, fieldName);
}

int ComboIndexOfId(const QComboBox *comboBox, int id)
{
    for (int i = 0; i < comboBox->count(); ++i) {
        // An entry without data would convert to 0 and wrongly match id 0, hence the validity
        // check.
        const QVariant data = comboBox->itemData(i);
        if (data.isValid() && data.toInt() == id)
            return i;
    }
    return -1;
}

// Throws when nothing is selected, so callers that allow an empty choice must check the index
// first.
int ComboSelectedId(const QComboBox *comboBox)
{
    const int index = comboBox->currentIndex();
    if (index < 0) {
        throw corv::AppError(
            QStringLiteral("Ошибка индекса списка: не выбран ни один элемент (%1)").arg(index));
    }
    return comboBox->itemData(index).toInt();
}

void Reopen(CachedList &list)
{
    list.close();
    list.open();
}

void ReopenKeepId(CachedList &list)
{
    // Read before the list closes, since currentId() gives nothing for a closed list.
    const QVariant id = currentId(list);
    Reopen(list);
    returnTo(list, id);
}

void ReopenGroupKeepId(CachedList &list, CachedList &groups, bool useGroup)
{
    const QVariant id = currentId(list);
    list.close();
    // PAR_GR becomes -1 when useGroup is false, the current group's ID when it is true (7 for
    // group 7), and 0 when there is no current group. Here 0 does not mean "no filter" as it does
    // in walkRows.
    int group = -1;
    if (useGroup) {
        // An empty group list selects no group at all (0 is no group's ID).
        group = groups.currentRow() >= 0 ? groups.fieldByName(IdField).asInt() : 0;
    }
    // The parameter is set while the list is closed, so that the open that follows uses it.
    list.setParam(QStringLiteral("PAR_GR"), group);
    list.open();
    returnTo(list, id);
}
