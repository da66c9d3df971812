/*
 * Lets the user pick one goods item from a grid beside the tree of groups. cdsGroups stands behind
 * the tree and cdsTovar behind the grid; DBTVChange queries the goods again when the tree reports
 * a change. showEvent opens the groups at StartGroupId and looks for SelectedTovarId among the
 * goods of that group, and done writes the row's id back and closes both lists. StartGroupId is
 * read but not updated here, so a caller sets it before showing.
 */
#include "SelTovar.h"

#include "PickerTree.h"
#include "bindings/DBTreeView.h"
#include "bindings/GridBinding.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "session/FieldTable.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItem>
#include <QTableView>
#include <QVBoxLayout>

using corv::data::CachedList;
using corv::data::TDBTreeView;

constinit TGlobalWindow<TfrmSelTovar> frmSelTovar;

namespace {

using namespace FieldTable;

// The same five names, in the same order, as in the SELECT of the constructor; keep the two in
// step.
const FieldDef GoodsFields[] = {
    {"ID", D, Int, 0, false, nullptr, 0, false},
    {"ARTIKUL", D, Str, 0, false, "Артикул", 10, true},
    {"EAN13", D, Str, 0, false, nullptr, 0, false},
    {"NAME", D, Str, 0, false, "Наименование", 50, true},
    {"GR_ID", D, Int, 0, false, nullptr, 0, false},
};

} // namespace

TfrmSelTovar::TfrmSelTovar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelTovar"));
    setWindowTitle(QStringLiteral("Выбор товара"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(corv::ui::scaled(760, 440));

    cdsGroups = makeGoodsGroupList(this);
    cdsTovar = new CachedList(this);
    cdsTovar->setObjectName(QStringLiteral("cdsTovar"));
    // PAR_GR is filled in by DBTVChange before it opens the list, so one statement serves every
    // group.
    cdsTovar->setSql(QStringLiteral("SELECT ID, ARTIKUL, EAN13, NAME, GR_ID FROM TOVAR "
                                    "WHERE GR_ID=:PAR_GR ORDER BY ARTIKUL"));
    cdsTovar->setReadOnly(true);
    DeclareFields(*cdsTovar, GoodsFields);
    if (DM)
        cdsTovar->setConnection(&DM->xConnection);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    DBTV = makeGoodsGroupTree(cdsGroups, splitter);
    DBGrid = new QTableView(splitter);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setAccessibleName(QStringLiteral("Товары группы"));
    corv::data::bindGrid(DBGrid, cdsTovar);
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    splitter->addWidget(DBTV);
    splitter->addWidget(DBGrid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({corv::ui::scaled(260), corv::ui::scaled(500)});

    btnOk = new QPushButton(QStringLiteral("Выбрать"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBTV, &TDBTreeView::OnChange, this, corv::ui::guarded([this] { DBTVChange(); }));
    connect(DBGrid, &QTableView::doubleClicked, this, &QDialog::accept);
}

TfrmSelTovar::~TfrmSelTovar() = default;

void TfrmSelTovar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    corv::ui::runGuarded([this] {
        cdsGroups->open();
        cdsGroups->locate(QStringLiteral("ID"), StartGroupId);
        DBTV->SyncSelection();
        // Called directly because syncing may report no change when the tree already stands on the
        // group; the locate below needs the goods loaded.
        DBTVChange();
        cdsTovar->locate(QStringLiteral("ID"), SelectedTovarId);
        DBGrid->setFocus();
    });
}

void TfrmSelTovar::DBTVChange()
{
    // -1 stands for no current group; the query still runs, with GR_ID=-1.
    const int group = cdsGroups->isOpen() && !cdsGroups->isEmpty()
                          ? cdsGroups->fieldByName(QStringLiteral("ID")).asInt()
                          : -1;
    // The parameter changes between close and open, so the query runs with the new group.
    cdsTovar->close();
    cdsTovar->setParam(QStringLiteral("PAR_GR"), group);
    cdsTovar->open();
}

// An empty group gives 0 even when the dialog is accepted, so a caller has to look at the id as
// well as the result.
void TfrmSelTovar::done(int result)
{
    // Whatever the answer, the goods row under the cursor is the one reported back.
    SelectedTovarId = cdsTovar->isOpen() && !cdsTovar->isEmpty()
                          ? cdsTovar->fieldByName(QStringLiteral("ID")).asInt()
                          : 0;
    // Closed only after the id has been read; the next showing opens both lists again.
    cdsTovar->close();
    cdsGroups->close();
    QDialog::done(result);
}
