/*
 * Edits one row of a service's consumed goods: a combo box picks the goods item, its unit is only
 * shown, and quantity and price are typed. The caller puts the row into insert or edit before
 * showing the dialog and posts or cancels it afterwards, so saving here does nothing but report
 * success. OK passes only when the required fields are filled and no other row has the same goods
 * item.
 */
#include "NewUslTov.h"

#include "UslugaRules.h"
#include "bindings/DataBindings.h"
#include "common/MsgBox.h"
#include "data/CachedList.h"
#include "session/DataModule.h"
#include "ui/Scale.h"
#include "ui/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using corv::data::DataBinding;

constinit TGlobalWindow<TfrmNewUslTov> frmNewUslTov;

TfrmNewUslTov::TfrmNewUslTov(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewUslTov"));
    setWindowTitle(QStringLiteral("Новый сопутствующий товар"));
    // The service dialog posts or cancels the row itself.
    RevertOnCancel = false;
    Label1->hide();
    // The bevel is found by its object name, and a panel without one is accepted.
    if (auto *bevel = PanelMain->findChild<QWidget *>(QStringLiteral("Bevel1")))
        bevel->hide();
    btnOk->setText(corv::ui::OkCaption);

    cbTovar = new QComboBox(PanelMain);
    cbTovar->setObjectName(QStringLiteral("cbTovar"));
    cbTovar->setMaxVisibleItems(20);
    AddWidget(corv::ui::buddyLabel(QStringLiteral("Наименование"), cbTovar, PanelMain));
    AddWidget(cbTovar);
    edEdizm = AddEdit(QStringLiteral("Ед. изм."), QStringLiteral("edEdizm"),
                      QStringLiteral("TOVAR_EDIZM"));
    corv::ui::setGrey(edEdizm, true);
    edEdizm->setMaximumWidth(corv::ui::scaled(120));
    std::tie(edKolvo, edCena) = AddEditPair(QStringLiteral("Количество"), QStringLiteral("edKolvo"),
                                            QStringLiteral("KOLVO"), QStringLiteral("Цена"),
                                            QStringLiteral("edCena"), QStringLiteral("CENA"));
    resize(corv::ui::scaled(380), sizeHint().height());
}

void TfrmNewUslTov::AfterShow()
{
    // The list is known only once the caller has set BookDataSet, so the combo is bound here and
    // not in the constructor. The row stores the item's ID in TOVAR_ID while the operator sees its
    // NAME.
    if (DM)
        DataBinding::bind(cbTovar, BookDataSet, QStringLiteral("TOVAR_ID"), DM->cdsTovarLU,
                          QStringLiteral("ID"), QStringLiteral("NAME"));
    // The unit is looked up through TOVAR_ID and is no column of the row's own, so its binding
    // must not write to it.
    if (auto *binding = edEdizm->findChild<DataBinding *>(QString(), Qt::FindDirectChildrenOnly))
        binding->setReadOnly(true);
    cbTovar->setFocus();
}

bool TfrmNewUslTov::ValidateRecord()
{
    // This goes first because the repeat check below lets a row without a goods item through.
    if (!CheckRequired({{QStringLiteral("TOVAR_ID"), QStringLiteral("Наименование")},
                        {QStringLiteral("KOLVO"), QStringLiteral("Количество")},
                        {QStringLiteral("CENA"), QStringLiteral("Цена")}}))
        return false;
    // The table keeps one row a goods item; the database would refuse the service's save.
    const QString repeated = RepeatedGoodsRefusal(*BookDataSet);
    if (repeated.isEmpty())
        return true;
    MsgBox(repeated, corv::ui::MB::Ok | corv::ui::MB::IconWarning);
    return false;
}
