/*
 * Resolves what is typed into a lookup combo box to one of its entries. While the operator types,
 * TypedComboId matches whole texts and the completer offers partial ones. When editing ends, the
 * handler in MakeTypedLookupCombo either settles on one entry or puts the chosen entry's text
 * back.
 */
#include "LineCombo.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

QVariant TypedComboId(QComboBox *box)
{
    const QString typed = box->currentText().toUpper();
    const int selected = box->currentIndex();
    // The selected entry is tried first, so among entries with equal texts the one already chosen
    // keeps its ID.
    if (selected >= 0 && box->itemText(selected).toUpper() == typed)
        return box->itemData(selected);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toUpper() != typed)
            continue;
        // The entry becomes the selected one; what the operator typed stays in the box.
        const QString text = box->currentText();
        const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
        // TLineDialog calls this function from editTextChanged; unblocked, the changes below would
        // emit that signal again and re-enter it.
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(i);
        if (box->lineEdit()) {
            box->setEditText(text);
            box->lineEdit()->setCursorPosition(cursor);
        }
        return box->itemData(i);
    }
    return {};
}

void AddContainsCompleter(QComboBox *box)
{
    auto *completer = new QCompleter(box->model(), box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(15);
    box->setCompleter(completer);
}

void MakeTypedLookupCombo(QComboBox *box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    AddContainsCompleter(box);
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box] {
        const QString typed = box->currentText().trimmed();
        int found = box->findText(typed, Qt::MatchFixedString);
        if (found < 0 && !typed.isEmpty()) {
            // One entry that contains the text is the one meant.
            for (int i = 0; i < box->count(); ++i) {
                if (!box->itemText(i).contains(typed, Qt::CaseInsensitive))
                    continue;
                // A second containing entry makes the text ambiguous: "re" fits both "Red" and
                // "Green", so neither is taken.
                if (found >= 0) {
                    found = -1;
                    break;
                }
                found = i;
            }
        }
        if (found < 0) {
            const int chosen = box->currentIndex();
            box->setEditText(chosen >= 0 ? box->itemText(chosen) : QString());
            return;
        }
        if (found != box->currentIndex() || box->currentText() != box->itemText(found)) {
            box->setCurrentIndex(found);
            box->setEditText(box->itemText(found));
            // setCurrentIndex does not emit activated, which a click in the list does, so it is
            // emitted here.
            emit box->activated(found);
        }
    });
}
