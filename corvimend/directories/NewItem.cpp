#include "NewItem.h"

#include "bindings/DataBindings.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "errors/ErrorDB.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using corv::data::DataBinding;

TfrmNewItem::TfrmNewItem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewItem"));
    setWindowTitle(QStringLiteral("Новая запись"));
    // Room for a name of a few dozen characters; dialogs with wider rows set their own.
    setMinimumWidth(corv::ui::scaled(320));

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    Label1 = new QLabel(PanelMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("color: gray"));
    auto *bevel = new QFrame(PanelMain);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->addWidget(Label1);
    mainLayout->addWidget(bevel);
    m_edits = new QVBoxLayout;
    mainLayout->addLayout(m_edits);
    mainLayout->addStretch();

    PanelBottom = new QFrame(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    btnOk = new QPushButton(QStringLiteral("Сохранить"), PanelBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, PanelBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout(PanelBottom);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain, 1);
    layout->addWidget(PanelBottom);

    connect(btnOk, &QPushButton::clicked, this, corv::ui::guarded([this] { btnOkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *TfrmNewItem::AddEdit(const QString &label, const QString &name, const QString &field)
{
    auto *edit = new QLineEdit(PanelMain);
    edit->setObjectName(name);
    AddWidget(corv::ui::buddyLabel(label, edit, PanelMain));
    AddWidget(edit);
    // Only registers the edit: BookDataSet is still null while the constructor runs.
    BindOnShow(edit, field);
    return edit;
}

std::pair<QLineEdit *, QLineEdit *>
TfrmNewItem::AddEditPair(const QString &label1, const QString &name1, const QString &field1,
                         const QString &label2, const QString &name2, const QString &field2)
{
    auto *row = new QWidget(PanelMain);
    row->setObjectName(name1 + QStringLiteral("Row"));
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    QLineEdit *edits[2];
    const QString labels[2] = {label1, label2}, names[2] = {name1, name2},
                  fields[2] = {field1, field2};
    // Each pass fills one grid column, the label in row 0 and its edit in row 1; the equal stretch
    // gives both columns the same share of the width.
    for (int i = 0; i < 2; ++i) {
        edits[i] = new QLineEdit(row);
        edits[i]->setObjectName(names[i]);
        grid->addWidget(corv::ui::buddyLabel(labels[i], edits[i], row), 0, i);
        grid->addWidget(edits[i], 1, i);
        grid->setColumnStretch(i, 1);
        BindOnShow(edits[i], fields[i]);
    }
    AddWidget(row);
    return {edits[0], edits[1]};
}

QComboBox *TfrmNewItem::AddGroupCombo(const QString &label, const QString &name,
                                      const QString &field)
{
    auto *combo = new QComboBox(PanelMain);
    combo->setObjectName(name);
    AddWidget(corv::ui::buddyLabel(label, combo, PanelMain));
    AddWidget(combo);
    // Kept apart from m_bound because these combos also need GroupLookup for their choices.
    m_groupCombos.append({combo, field});
    return combo;
}

void TfrmNewItem::AddWidget(QWidget *widget)
{
    // Ensures the widget belongs to PanelMain, whatever parent it was created with.
    widget->setParent(PanelMain);
    m_edits->addWidget(widget);
}

void TfrmNewItem::BindOnShow(QWidget *widget, const QString &field)
{
    m_bound.append({widget, field});
}

bool TfrmNewItem::CheckRequired(const QList<std::pair<QString, QString>> &fieldsAndLabels)
{
    QList<RequiredValue> values;
    // Values are taken from the record, not from the widgets, so BookDataSet must be set and typed
    // text committed before this runs.
    for (const auto &[field, label] : fieldsAndLabels)
        values.append({BookDataSet->fieldByName(field).asString(), label});
    const QString message = MissingFieldsMessage(values);
    if (message.isEmpty())
        return true;
    MsgBox(message, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}

bool TfrmNewItem::CheckGroupKind(const QString &groupTable, const QString &what)
{
    if (!BookDataSet->connection())
        return true;
    const QString why =
        GroupKindRefusal(*BookDataSet->connection(), groupTable,
                         BookDataSet->fieldByName(QStringLiteral("GR_ID")).value(), what);
    if (why.isEmpty())
        return true;
    MsgBox(why, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}

void TfrmNewItem::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && BookDataSet) {
        for (const auto &[widget, field] : std::as_const(m_bound)) {
            if (auto *e = qobject_cast<QLineEdit *>(widget))
                DataBinding::bind(e, BookDataSet, field);
            else if (auto *d = qobject_cast<QDateEdit *>(widget))
                DataBinding::bind(d, BookDataSet, field);
            else if (auto *c = qobject_cast<QCheckBox *>(widget))
                DataBinding::bind(c, BookDataSet, field);
            else if (auto *b = qobject_cast<QComboBox *>(widget))
                DataBinding::bind(b, BookDataSet, field);
        }
        for (const auto &[combo, field] : std::as_const(m_groupCombos)) {
            if (GroupLookup)
                DataBinding::bind(combo, BookDataSet, field, GroupLookup, QStringLiteral("ID"),
                                  QStringLiteral("FULLPATH"));
        }
        const QWidget *before = focusWidget();
        AfterShow();
        // What is typed at once goes into the first field, not onto "Сохранить", unless the
        // dialog has put the focus somewhere itself.
        if (focusWidget() == before || !PanelMain->isAncestorOf(focusWidget())) {
            for (QWidget *w : PanelMain->findChildren<QWidget *>()) {
                const auto *edit = qobject_cast<QLineEdit *>(w);
                if ((edit || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w)) &&
                    w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus) &&
                    !(edit && edit->isReadOnly()) &&
                    !qobject_cast<QComboBox *>(w->parentWidget())) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
    }
    QDialog::showEvent(event);
}

void TfrmNewItem::btnOkClick()
{
    if (!BookDataSet)
        return;
    // What is typed in the edit that still has the focus belongs to the record being saved.
    for (const auto &bound : std::as_const(m_bound)) {
        if (auto *binding =
                bound.first->findChild<DataBinding *>(QString(), Qt::FindDirectChildrenOnly))
            binding->commit();
    }
    // Comes after the commits, since the checks read the record. On failure the dialog stays open
    // and nothing has been posted.
    if (!ValidateRecord())
        return;
    if (SaveRecord())
        accept();
}

bool TfrmNewItem::SaveRecord()
{
    // Text still in an edit with the focus goes into the record through post's signal.
    if (BookDataSet->state() == corv::data::CachedList::State::Browse)
        BookDataSet->edit();
    // The last chance to change fields: the record is in an editing state here and not yet posted.
    PrepareRecord();
    // A value the list itself refuses throws to the application's error window; the record
    // stays in edit here.
    BookDataSet->post();
    // Remembered before storing so that the same record can be found again afterwards by locate.
    const QVariant id = BookDataSet->fieldByName(QStringLiteral("ID")).value();
    if (const auto refused = StoreRecord()) {
        // The refused change stays pending on this record with what was typed: the
        // operator corrects it and saves again, or cancels, which reverts it.
        ShowRefusedChange(refused->error);
        return false;
    }
    BookDataSet->locate(QStringLiteral("ID"), id);
    return true;
}

std::optional<corv::data::ApplyError> TfrmNewItem::StoreRecord()
{
    // An empty result means success. An override that stores more than this list must report a
    // refusal the same way, because SaveRecord decides by it whether the dialog may close.
    return BookDataSet->applyUpdates();
}

// Both accept() and reject() end here, so the cancel button, Esc and the window's close button are
// treated alike.
void TfrmNewItem::done(int result)
{
    // However the dialog closes without saving, the record goes back to what is stored:
    // an unsaved new record disappears, a changed one gets its stored values again.
    if (result != QDialog::Accepted && RevertOnCancel && BookDataSet && BookDataSet->isOpen())
        BookDataSet->revertRecord();
    QDialog::done(result);
}

void ShowRefusedChange(const corv::db::DatabaseError &error)
{
    // The shared error window is used only while it is not already showing, as it cannot be run
    // modally a second time; otherwise the message box takes over.
    if (frmErrorDB && !frmErrorDB->isVisible()) {
        frmErrorDB->Message2(error.message());
        frmErrorDB->exec();
        return;
    }
    MsgBox(error.message(), corv::ui::MB::Ok | corv::ui::MB::IconError);
}
