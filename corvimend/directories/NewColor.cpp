#include "NewColor.h"

constinit TGlobalWindow<TfrmNewColor> frmNewColor;

TfrmNewColor::TfrmNewColor(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewColor"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName =
        AddEdit(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("NAME"));
}

bool TfrmNewColor::ValidateRecord()
{
    // The check reads the record's fields, which btnOkClick has filled from the edits beforehand.
    return CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                          {QStringLiteral("NAME"), QStringLiteral("Наименование")}});
}
