#include "BookMaterial.h"

#include "NewMaterial.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookMaterial *frmBookMaterial = nullptr;

TfrmBookMaterial::TfrmBookMaterial(QWidget *parent) : TfrmBookSimple(parent)
{
    setObjectName(QStringLiteral("frmBookMaterial"));
    setWindowTitle(QStringLiteral("Справочник: Материалы"));
    cdsBook->setSql(QStringLiteral("SELECT ID, NAME FROM MATERIAL ORDER BY ID"));
    cdsBook->setUpdateTable(QStringLiteral("MATERIAL"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer).setLabel(QStringLiteral("Код"));
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String, 30)
        .setLabel(QStringLiteral("Наименование"));
    MaxItemIdProcedure = QStringLiteral("GET_MAX_MATERIAL_ID");
    SetItemForm(frmNewMaterial, QStringLiteral("Материал"));
    LookupDataSet = DM ? DM->cdsMaterialLU : nullptr;
    HelpTopic = QStringLiteral("_books_material.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по наименованию");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Наименование");
    ExportFileName = QStringLiteral("СПР_МАТЕРИАЛОВ.csv");
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
}
