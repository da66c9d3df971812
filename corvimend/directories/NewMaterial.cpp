#include "NewMaterial.h"

constinit TGlobalWindow<TfrmNewMaterial> frmNewMaterial;

TfrmNewMaterial::TfrmNewMaterial(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewMaterial"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName =
        AddEdit(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("NAME"));
}

bool TfrmNewMaterial::ValidateRecord()
{
    // Each pair joins a field name with the caption used in the message.
    return CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                          {QStringLiteral("NAME"), QStringLiteral("Наименование")}});
}
