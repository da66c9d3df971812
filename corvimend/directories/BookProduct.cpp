#include "BookProduct.h"

#include "DirectoryRules.h"
#include "NewGroup.h"
#include "NewProduct.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookProduct *frmBookProduct = nullptr;

TfrmBookProduct::TfrmBookProduct(QWidget *parent) : TfrmBookTT(parent)
{
    setObjectName(QStringLiteral("frmBookProduct"));
    SetBookTitle(QStringLiteral("Изделия"));
    cdsBook->setSql(SqlLines(
        {"SELECT *", "FROM PRODUCT", "WHERE", "    (GR_ID=:PAR_GR OR -1=:PAR_GR)", "ORDER BY ID"}));
    cdsBook->setUpdateTable(QStringLiteral("PRODUCT"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer)
        .setLabel(QStringLiteral("Код"))
        .setDisplayWidth(10);
    cdsBook->addDataField(QStringLiteral("GR_ID"), FieldType::Integer).setVisible(false);
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("Наименование"))
        .setDisplayWidth(50);
    cdsBookGroup->setSql(
        SqlLines({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI,",
                  "    KINDDOC_ID", "FROM", "    PRODUCTGR", "ORDER BY", "    LEVELI, NAME"}));
    SetGroupTable(QStringLiteral("PRODUCTGR"));
    cdsExportR->setSql(QStringLiteral("SELECT * FROM PRODUCT ORDER BY ID"));
    GroupIdProcedure = QStringLiteral("GET_PRODUCTGR_ID");
    MaxItemIdProcedure = QStringLiteral("GET_MAX_PRODUCT_ID");
    GroupForm = frmNewGroup;
    ShowKindDoc = true;
    SetItemForm(frmNewProduct, QStringLiteral("Изделие"));
    LookupDataSets[0] = LookupDataSets[1] = DM ? DM->cdsProductLU : nullptr;
    HelpTopic = QStringLiteral("_books_.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по наименованию");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Наименование");
    ExportGroupsFileName = QStringLiteral("СПР_ИЗДЕЛИЙ_ГРУППЫ.csv");
    ExportRecordsFileName = QStringLiteral("СПР_ИЗДЕЛИЙ_ЗАПИСИ.csv");
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("GR_ID"), QStringLiteral("NAME")};
    SetGroupGenerator = true;
    GroupGeneratorName = QStringLiteral("GEN_PRODUCTGR_ID");
}

QString TfrmBookProduct::MoveRefusal(int group)
{
    return cdsBook->connection()
               ? GroupKindRefusal(*cdsBook->connection(), QStringLiteral("PRODUCTGR"), group,
                                  QStringLiteral("Изделие"))
               : QString();
}
