/*
 * Lets the user pick the kind of a new document. The caller sets TypeDoc, shows the dialog and,
 * once it is accepted, reads SelectedKind(). Each showing refills the list from the data module's
 * shared list of kinds, so one dialog object can serve both document types in turn.
 */
#include "NewDoc.h"

#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using corv::data::CachedList;

// constinit has the pointer ready before any dynamic initialization, whatever the order of the
// source files.
constinit TGlobalWindow<TfrmNewDoc> frmNewDoc;

TfrmNewDoc::TfrmNewDoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewDoc"));
    setWindowTitle(QStringLiteral("Создать документ"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox->setAccessibleName(QStringLiteral("Вид документа"));
    // A double click chooses as Ok does.
    connect(ListBox, &QListWidget::itemDoubleClicked, this,
            corv::ui::guarded([this] { OkClick(); }));

    Ok = new QPushButton(corv::ui::OkCaption, this);
    Ok->setObjectName(QStringLiteral("Ok"));
    // Enter then goes the same way as a click on Ok, through OkClick() and its check.
    Ok->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(Ok, &QPushButton::clicked, this, corv::ui::guarded([this] { OkClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox, 1);
    layout->addLayout(buttons);

    setFixedSize(corv::ui::scaled(300, 260));
}

TfrmNewDoc::~TfrmNewDoc() = default;

void TfrmNewDoc::showEvent(QShowEvent *event)
{
    // In the middle of the screen, before the window appears there.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Filled before the base class handles the event, with the TypeDoc set by then.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmNewDoc::FormShow()
{
    // Drops the kinds of the previous showing; without a data module the list stays empty.
    ListBox->clear();
    if (DM) {
        CachedList &kinds = *DM->cdsKindDoc;
        const int typeDoc = TypeDoc;
        // The filter sits on the shared list, which the journal also uses to look up kind names,
        // so it must not outlast the filling. It captures a copy of the type, not the dialog.
        kinds.setFilter([typeDoc](const CachedList &list, int row) {
            return list.valueAt(row, QStringLiteral("TYPEDOC")).toInt() == typeDoc;
        });
        try {
            FillListBox(ListBox, kinds, QStringLiteral("NAME"));
        } catch (...) {
            // Takes the filter off on failure too, then passes the error on.
            kinds.setFilter(nullptr);
            throw;
        }
        kinds.setFilter(nullptr);
    }
    if (ListBox->count() > 0)
        ListBox->setCurrentRow(0);
    ListBox->setFocus();
}

// Relies on FillListBox() having put the ID into the entry's UserRole; 0 means nothing is
// selected.
int TfrmNewDoc::SelectedKind() const
{
    const QListWidgetItem *item = ListBox->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TfrmNewDoc::OkClick()
{
    const int index = ListBox->currentRow();
    // With an empty list currentRow() is -1: the message ends in "(-1)", accept() isn't reached
    // and the dialog stays open.
    if (index < 0 || !ListBox->currentItem())
        throw corv::AppError(
            QStringLiteral("Ошибка индекса списка: не выбран ни один элемент (%1)").arg(index));
    accept();
}
