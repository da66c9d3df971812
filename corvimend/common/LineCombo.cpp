/*
 * Resolves the text typed in a combo box to an entry's ID, trying the selected entry before the
 * others, so that among entries with equal texts the operator's choice is kept.
 */
#include "LineCombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

QVariant TypedComboId(QComboBox *box)
{
    const QString typed = box->currentText().toUpper();
    const int selected = box->currentIndex();
    if (selected >= 0 && box->itemText(selected).toUpper() == typed)
        return box->itemData(selected);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).toUpper() != typed)
            continue;
        // The entry becomes the selected one; what the operator typed stays in the box.
        const QString text = box->currentText();
        const int cursor = box->lineEdit() ? box->lineEdit()->cursorPosition() : 0;
        // Without the blocker, the changes below would emit editTextChanged and re-enter handlers
        // such as the one TLineDialog::connectTypedBox installs.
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
