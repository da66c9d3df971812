/*
 * Builds labels and line edits for forms and switches an edit between grey and normal through its
 * palette.
 */
#include "Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace corv::ui {

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit *lineEdit(const char *name, bool grey, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (grey) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        setGrey(edit, true);
    }
    return edit;
}

void setGrey(QLineEdit *edit, bool grey)
{
    QPalette p = edit->palette();
    // The colour comes from the style's standard palette, not the edit's own, so grey can be
    // undone after Base was overwritten. Read-only state and focus policy stay as they are.
    p.setColor(QPalette::Base,
               edit->style()->standardPalette().color(grey ? QPalette::Button : QPalette::Base));
    edit->setPalette(p);
}

} // namespace corv::ui
