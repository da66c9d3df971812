#include "LineDialog.h"

#include "LineCombo.h"
#include "bindings/DataBindings.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "help/HelpContext.h"
#include "ui/Guarded.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

using corv::data::CachedList;
using corv::data::DataBinding;

TLineDialog::TLineDialog(const QString &helpTopic, QWidget *parent) : QDialog(parent)
{
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(corv::ui::HelpCaption);
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BitBtn1->setToolTip(QStringLiteral("Справка"));
    BitBtn1->setAccessibleName(QStringLiteral("Справка"));
    btnOk = new QPushButton(corv::ui::OkCaption, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // A click leaves the focus in the edit, so that a number the line refuses stops OK with
    // its message instead of being dropped on the way out of the edit.
    btnOk->setFocusPolicy(Qt::TabFocus);
    btnCancel->setFocusPolicy(Qt::TabFocus);

    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(BitBtn1);
    m_buttons->addStretch();
    m_buttons->addWidget(btnOk);
    m_buttons->addWidget(btnCancel);

    using corv::ui::guarded;
    connect(btnOk, &QPushButton::clicked, this, guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QToolButton::clicked, this,
            guarded([this, helpTopic] { HelpContext(this, helpTopic); }));
}

void TLineDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        m_active = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

bool TLineDialog::lineChanging() const
{
    const CachedList *lines = lineList();
    if (!lines)
        return false;
    const CachedList::State state = lines->state();
    return state == CachedList::State::Edit || state == CachedList::State::Insert;
}

void TLineDialog::commitTypedText()
{
    for (const QPointer<DataBinding> &binding : std::as_const(m_typedBindings))
        if (binding)
            binding->commit();
}

bool TLineDialog::warnMissing(const QString &message)
{
    if (message.isEmpty())
        return true;
    MsgBox(message, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}

void TLineDialog::connectTypedBox(QComboBox *box, const QString &keyField)
{
    connect(box, &QComboBox::editTextChanged, this, corv::ui::guarded([this, box, keyField] {
                // The box may still settle its text while the dialog closes, after the line was
                // posted or cancelled: that is nothing the operator chose.
                CachedList *lines = lineList();
                if (!m_active || !lines || !lines->isOpen() || !lineChanging())
                    return;
                lines->fieldByName(keyField).setValue(TypedComboId(box));
            }));
}

void TLineDialog::AddZapis()
{
    if (lineChanging())
        lineList()->post();
    if (m_setModified)
        m_setModified(true);
}

void TLineDialog::btnOkClick()
{
    if (!lineList())
        return;
    // A number still being typed belongs to the line; a refused one stops here with its
    // message, and the dialog stays open.
    commitTypedText();
    if (!CheckFields())
        return;
    AddZapis();
    accept();
}

void TLineDialog::done(int result)
{
    m_active = false;
    closing();
    // After OK the line is posted already; any other close drops what the dialog changed.
    CachedList *lines = lineList();
    if (lines && lines->isOpen() && lineChanging())
        lines->cancel();
    QDialog::done(result);
}
