#pragma once

#include <QString>

class QComboBox;
class QListWidget;

namespace corv::data {
class CachedList;
}

// Entries filled from a list carry the row's ID as item data (Qt::UserRole).

/** One entry per row (text: the field's value), the first selected; the list ends at its end. */
void FillListBox(QListWidget *listBox, corv::data::CachedList &list, const QString &fieldName);
void FillComboBox(QComboBox *comboBox, corv::data::CachedList &list, const QString &fieldName);
/** As FillComboBox, only rows whose GR_ID equals groupId; groupId 0 takes every row. */
void FillComboBoxByGroup(QComboBox *comboBox, corv::data::CachedList &list, int groupId,
                         const QString &fieldName);
/** Index of the entry carrying `id`, or -1. */
int ComboIndexOfId(const QComboBox *comboBox, int id);
/** ID carried by the selected entry; throws corv::AppError when nothing is selected. */
int ComboSelectedId(const QComboBox *comboBox);

void Reopen(corv::data::CachedList &list);
/** Reopens and returns to the row with the same ID; the first row when it is gone. */
void ReopenKeepId(corv::data::CachedList &list);
/**
 * Reopens `list` with parameter PAR_GR set to the ID of `groups`' current row (useGroup) or
 * to -1 (every group), and returns to the row with the same ID (the first row when gone).
 */
void ReopenGroupKeepId(corv::data::CachedList &list, corv::data::CachedList &groups, bool useGroup);
