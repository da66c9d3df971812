/*
 * Builds a row of radio buttons over edit boxes and keeps just the box under the checked button
 * editable. The owner fills Captions and calls PrepareFields, then picks a column with CheckField.
 * A click or CheckField ends in rbField1Click through the button group's toggle signal, which
 * updates the boxes before fieldChosen is emitted.
 */
#include "FrameFastFind.h"

#include "ui/Guarded.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFrameFastFind::TFrameFastFind(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameFastFind"));
    setFrameShape(QFrame::StyledPanel);
    btnSearch = new QPushButton(QStringLiteral("Найти"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Inside a dialog a push button is auto-default unless told otherwise, so Enter pressed
    // elsewhere could start a search.
    btnSearch->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(btnSearch, 0, 0, 2, 1, Qt::AlignVCenter);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < FindFieldCount; ++i) {
        rbField[i] = new QRadioButton(this);
        rbField[i]->setObjectName(QStringLiteral("rbField%1").arg(i + 1));
        edField[i] = new QLineEdit(this);
        edField[i]->setObjectName(QStringLiteral("edField%1").arg(i + 1));
        // The radio button names the edit for a screen reader.
        edField[i]->setAccessibleName(QStringLiteral("Искать"));
        // The group id is the zero-based column, the same index that fieldChosen and CheckedField
        // report, while the object names count from 1.
        group->addButton(rbField[i], i);
        layout->addWidget(rbField[i], 0, i + 1);
        layout->addWidget(edField[i], 1, i + 1);
        // Enter searches and goes no further (the window's default button stays untouched).
        connect(edField[i], &QLineEdit::returnPressed, btnSearch, &QPushButton::click);
    }
    chbSubgroups = new QCheckBox(QStringLiteral("с подгруппами"), this);
    chbSubgroups->setObjectName(QStringLiteral("chbSubgroups"));
    chbSubgroups->setToolTip(QStringLiteral("Искать в выбранной группе и во всех её подгруппах"));
    chbSubgroups->hide();
    layout->addWidget(chbSubgroups, 1, FindFieldCount + 1, Qt::AlignLeft);
    layout->setColumnStretch(FindFieldCount + 1, 1);
    // A change of choice toggles two buttons, the old one off and the new one on; only the second
    // may pass, or fieldChosen would be emitted twice.
    connect(group, &QButtonGroup::idToggled, this, corv::ui::guarded([this](int id, bool on) {
                if (on)
                    rbField1Click(id);
            }));
}

void TFrameFastFind::PrepareFields()
{
    // Captions may be shorter than FindFieldCount: value(i) past its end gives an empty string,
    // which hides that column.
    for (int i = 0; i < FindFieldCount; ++i) {
        const bool offered = !Captions.value(i).isEmpty();
        rbField[i]->setText(Captions.value(i));
        edField[i]->clear();
        rbField[i]->setVisible(offered);
        edField[i]->setVisible(offered);
        edField[i]->setAccessibleName(Captions.value(i));
    }
}

int TFrameFastFind::CheckedField() const
{
    for (int i = 0; i < FindFieldCount; ++i) {
        if (rbField[i]->isChecked())
            return i;
    }
    return -1;
}

void TFrameFastFind::CheckField(int index)
{
    // An index out of range, such as the -1 of CheckedField, is ignored. Checking the button that
    // is already checked toggles nothing, so fieldChosen is not emitted.
    if (index >= 0 && index < FindFieldCount)
        rbField[index]->setChecked(true);
}

void TFrameFastFind::rbField1Click(int index)
{
    for (int i = 0; i < FindFieldCount; ++i) {
        const bool own = i == index;
        edField[i]->setReadOnly(!own);
        edField[i]->setBackgroundRole(own ? QPalette::Base : QPalette::Button);
        QPalette p = edField[i]->palette();
        // The colour comes from the frame's palette, not the edit's own, whose Base may still hold
        // the grey of an earlier call.
        p.setColor(QPalette::Base, palette().color(own ? QPalette::Base : QPalette::Button));
        edField[i]->setPalette(p);
    }
    emit fieldChosen(index);
}
