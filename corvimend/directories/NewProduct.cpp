#include "NewProduct.h"

#include "ui/Scale.h"

constinit TGlobalWindow<TfrmNewProduct> frmNewProduct;

TfrmNewProduct::TfrmNewProduct(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewProduct"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName =
        AddEdit(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("NAME"));
    cbGroup = AddGroupCombo();
    resize(corv::ui::scaled(420), sizeHint().height());
}

bool TfrmNewProduct::ValidateRecord()
{
    if (!CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                        {QStringLiteral("NAME"), QStringLiteral("Наименование")}}))
        return false;
    return CheckGroupKind(QStringLiteral("PRODUCTGR"), QStringLiteral("Изделие"));
}
