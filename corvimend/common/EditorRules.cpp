/*
 * Shared rules of the document editors: swapping a line with its neighbour, and choosing what
 * closing does. The closing decision takes its question as a function, so it can run without a
 * message box; AskHowToClose supplies the real one.
 */
#include "EditorRules.h"

#include "MsgBox.h"
#include "data/CachedList.h"

using corv::data::CachedList;

LineMove MoveLine(CachedList &lines, int step)
{
    if (lines.recordCount() < 2)
        return LineMove::None;
    const int row = lines.currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= lines.recordCount())
        return LineMove::AtEdge;
    const QString npp = QStringLiteral("NPP");
    const QString id = QStringLiteral("ID");
    // All three values are read before the first write. With NPP 1 and 2 and step +1 from row 0,
    // row 1 gets 1, then the original line, found again by ID, gets 2.
    const QVariant ownId = lines.valueAt(row, id);
    const QVariant ownNpp = lines.valueAt(row, npp);
    const QVariant otherNpp = lines.valueAt(other, npp);
    lines.setCurrentRow(other);
    lines.edit();
    lines.fieldByName(npp).setValue(ownNpp);
    lines.post();
    lines.locate(id, ownId);
    lines.edit();
    lines.fieldByName(npp).setValue(otherNpp);
    lines.post();
    // The row follows its NPP on screen; without this the grid would show the old order and
    // a second press would swap the same two numbers back.
    lines.moveCurrentRow(other);
    return LineMove::Moved;
}

QString UnsavedChangesQuestion()
{
    return QStringLiteral("Документ был изменен.\rСохранить внесенные в документ изменения?\r\r");
}

CloseStep DecideClose(const EditorClose &editor, const std::function<int()> &ask)
{
    // The order of the checks matters: a read-only editor never stores, even on OK, while OK in an
    // editable one stores without looking at `modified`.
    const CloseStep drop = editor.unsavedNew ? CloseStep::DeleteNew : CloseStep::Restore;
    if (!editor.mayChange)
        return drop;
    if (editor.accepted)
        return CloseStep::Store;
    if (!editor.modified)
        return drop;
    switch (ask()) {
    case corv::ui::MB::ResultYes:
        return CloseStep::Store;
    case corv::ui::MB::ResultNo:
        return drop;
    default:
        return CloseStep::StayOpen;
    }
}

CloseStep AskHowToClose(const EditorClose &editor)
{
    return DecideClose(editor, [] {
        return MsgBox(UnsavedChangesQuestion(), corv::ui::MB::YesNo | corv::ui::MB::IconQuestion);
    });
}
