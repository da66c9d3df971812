/*
 * Edits a service together with the goods it consumes, which live in a second list, UslTovDataSet,
 * set from outside. Showing the dialog loads that list for the service's code; the buttons then
 * change rows in memory, through the consumed-good dialog for adding and editing. Saving hands
 * both lists to StoreUsluga, and closing without OK drops the pending goods changes. Without the
 * second list the dialog still works for the service alone.
 */
#include "NewUsluga.h"

#include "NewUslTov.h"
#include "UslugaRules.h"
#include "bindings/GridBinding.h"
#include "data/CachedList.h"
#include "ui/Guarded.h"
#include "ui/Scale.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using corv::data::CachedList;

constinit TGlobalWindow<TfrmNewUsluga> frmNewUsluga;

// UslTovForm takes the pointer that frmNewUslTov yields at this moment. While it is null, adding
// and editing goods return at once.
TfrmNewUsluga::TfrmNewUsluga(QWidget *parent) : TfrmNewItem(parent), UslTovForm(frmNewUslTov)
{
    setObjectName(QStringLiteral("frmNewUsluga"));

    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName =
        AddEdit(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("NAME"));
    std::tie(edEan13, edNumpr) = AddEditPair(
        QStringLiteral("Штрих-код"), QStringLiteral("edEan13"), QStringLiteral("EAN13"),
        QStringLiteral("№ по прейск."), QStringLiteral("edNumpr"), QStringLiteral("NUMPR"));
    edSumma =
        AddEdit(QStringLiteral("Стоимость"), QStringLiteral("edSumma"), QStringLiteral("SUMMA"));
    cbGroup = AddGroupCombo();

    // The record's edits become the first page; the consumed goods the second.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // replaceWidget hands back the layout item that held PanelMain, and the caller owns it, hence
    // the delete. PanelMain itself survives and becomes the first tab.
    delete layout()->replaceWidget(PanelMain, PageControl1);
    tsUsluga = PanelMain;
    PageControl1->addTab(tsUsluga, QStringLiteral("Услуга"));

    tsUslTov = new QWidget(PageControl1);
    tsUslTov->setObjectName(QStringLiteral("tsUslTov"));
    DBGUslTov = new QTableView(tsUslTov);
    DBGUslTov->setObjectName(QStringLiteral("DBGUslTov"));
    DBGUslTov->setAccessibleName(QStringLiteral("Сопутствующие товары"));
    DBGUslTov->setWordWrap(false);
    btnAdd = new QPushButton(QStringLiteral("Добавить"), tsUslTov);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), tsUslTov);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnEdit = new QPushButton(QStringLiteral("Редактировать"), tsUslTov);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of these instead of OK.
    for (QPushButton *b : {btnAdd, btnDelete, btnEdit})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnEdit);
    buttons->addStretch();
    auto *page = new QVBoxLayout(tsUslTov);
    page->addWidget(DBGUslTov, 1);
    page->addLayout(buttons);
    PageControl1->addTab(tsUslTov, QStringLiteral("Сопутствующие товары"));

    connect(btnAdd, &QPushButton::clicked, this, corv::ui::guarded([this] { btnAddClick(); }));
    connect(btnDelete, &QPushButton::clicked, this,
            corv::ui::guarded([this] { btnDeleteClick(); }));
    connect(btnEdit, &QPushButton::clicked, this, corv::ui::guarded([this] { btnEditClick(); }));
    // The double click presses the button, so it takes the same guarded path as a click on it.
    connect(DBGUslTov, &QTableView::doubleClicked, btnEdit, &QPushButton::click);
    resize(corv::ui::scaled(460, 360));
}

bool TfrmNewUsluga::ValidateRecord()
{
    if (!CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                        {QStringLiteral("NAME"), QStringLiteral("Наименование")},
                        {QStringLiteral("SUMMA"), QStringLiteral("Стоимость")}}))
        return false;
    return CheckGroupKind(QStringLiteral("USLUGAGR"), QStringLiteral("Услуга"));
}

void TfrmNewUsluga::AfterShow()
{
    // A dialog shown again would otherwise open on the page where it was left.
    PageControl1->setCurrentWidget(tsUsluga);
    edID->setFocus();
    if (!UslTovDataSet)
        return;
    // The goods of the service being edited; a new service's code has none yet.
    UslTovDataSet->close();
    // The query selects by :USLUGA_ID, so the parameter has to be set between close and open; rows
    // of the service shown before must not remain.
    UslTovDataSet->setParam(QStringLiteral("USLUGA_ID"),
                            BookDataSet->fieldByName(QStringLiteral("ID")).value());
    UslTovDataSet->open();
    corv::data::bindGrid(DBGUslTov, UslTovDataSet);
    // The goods item's name takes the width the numbers leave.
    DBGUslTov->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void TfrmNewUsluga::ShowUslTov(const QString &caption)
{
    // The row must already be in insert or edit when this runs. Posting and cancelling touch only
    // the list: a cancelled append leaves no row, and an accepted one waits for StoreRecord to
    // reach the database.
    UslTovForm->BookDataSet = UslTovDataSet;
    UslTovForm->setWindowTitle(caption);
    if (UslTovForm->exec() == QDialog::Accepted)
        UslTovDataSet->post();
    else
        UslTovDataSet->cancel();
}

void TfrmNewUsluga::btnAddClick()
{
    if (!UslTovDataSet || !UslTovForm || !UslTovDataSet->isOpen())
        return;
    UslTovDataSet->append();
    // Saving puts every row under the code the service is stored with; until then the code
    // typed so far (none yet: 0) keeps the row complete.
    const QVariant code = BookDataSet->fieldByName(QStringLiteral("ID")).value();
    // With 15 typed as the code the row gets 15, with nothing typed it gets 0; StoreUsluga later
    // rewrites whichever differs from the final code.
    UslTovDataSet->fieldByName(QStringLiteral("USLUGA_ID")).setValue(code.isValid() ? code : 0);
    ShowUslTov(QStringLiteral("Новый сопутствующий товар"));
}

void TfrmNewUsluga::btnEditClick()
{
    if (!UslTovDataSet || !UslTovForm || !UslTovDataSet->isOpen() || UslTovDataSet->isEmpty())
        return;
    UslTovDataSet->edit();
    ShowUslTov(QStringLiteral("Редактирование сопутствующего товара"));
}

void TfrmNewUsluga::btnDeleteClick()
{
    if (!UslTovDataSet || !UslTovDataSet->isOpen() || UslTovDataSet->isEmpty())
        return;
    // The row leaves the list only; the deletion reaches the database with StoreUsluga, or is
    // dropped by cancelUpdates in done().
    UslTovDataSet->deleteRecord();
}

std::optional<corv::data::ApplyError> TfrmNewUsluga::StoreRecord()
{
    // With no goods list there is just the one record, which the base class stores by itself.
    if (!UslTovDataSet)
        return TfrmNewItem::StoreRecord();
    return StoreUsluga(*BookDataSet, *UslTovDataSet);
}

void TfrmNewUsluga::done(int result)
{
    // Unsaved consumed goods go with the unsaved service; nothing of them was stored.
    if (UslTovDataSet) {
        // accept() and reject() both end in done(), so OK, Cancel and Esc all pass here. After OK
        // the changes were already settled by StoreRecord, and the list only needs closing.
        if (result != QDialog::Accepted)
            UslTovDataSet->cancelUpdates();
        UslTovDataSet->close();
    }
    TfrmNewItem::done(result);
}
