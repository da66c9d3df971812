/*
 * Shows the goods groups as a tree and reports the chosen one through SelectedGroupId. showEvent
 * opens the list and puts its cursor on that id; done stores the cursor's id and closes the list,
 * so each showing opens it anew. The id is stored on cancelling too, so the dialog result is what
 * tells the two answers apart.
 */
#include "SelGroup.h"

#include "PickerTree.h"
#include "bindings/DBTreeView.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

constinit TGlobalWindow<TfrmSelGroup> frmSelGroup;

TfrmSelGroup::TfrmSelGroup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelGroup"));
    setWindowTitle(QStringLiteral("Группа товаров"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(corv::ui::scaled(320, 420));

    cdsGroups = makeGoodsGroupList(this);
    DBTV = makeGoodsGroupTree(cdsGroups, this);

    btnOk = new QPushButton(corv::ui::OkCaption);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(corv::ui::CancelCaption);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBTV, 1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a group opens or closes it; choosing is the button's.
}

TfrmSelGroup::~TfrmSelGroup() = default;

void TfrmSelGroup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    corv::ui::runGuarded([this] {
        // locate needs an open list, and the tree is synced only after the cursor has moved.
        cdsGroups->open();
        cdsGroups->locate(QStringLiteral("ID"), SelectedGroupId);
        DBTV->SyncSelection();
        DBTV->setFocus();
    });
}

void TfrmSelGroup::done(int result)
{
    // Read before close(), while the row is still there. An unopened or empty list keeps the
    // previous id: 7 stays 7.
    SelectedGroupId = cdsGroups->isOpen() && !cdsGroups->isEmpty()
                          ? cdsGroups->fieldByName(QStringLiteral("ID")).asInt()
                          : SelectedGroupId;
    cdsGroups->close();
    QDialog::done(result);
}
