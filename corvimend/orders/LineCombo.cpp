#include "LineCombo.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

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

LineDialogButtons MakeLineDialogButtons(QDialog *dialog)
{
    LineDialogButtons b;
    b.help = new QToolButton(dialog);
    b.help->setObjectName(QStringLiteral("BitBtn1"));
    b.help->setText(QStringLiteral("?"));
    b.help->setToolTip(QStringLiteral("Справка"));
    b.help->setAccessibleName(QStringLiteral("Справка"));
    b.ok = new QPushButton(QStringLiteral("Ok"), dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    // A click leaves the focus in the edit, so that a number the line refuses stops OK with
    // its message instead of being dropped on the way out of the edit.
    b.ok->setFocusPolicy(Qt::TabFocus);
    b.cancel->setFocusPolicy(Qt::TabFocus);

    b.row = new QHBoxLayout;
    b.row->addWidget(b.help);
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}
