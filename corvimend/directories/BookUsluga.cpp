#include "BookUsluga.h"

#include "DirectoryRules.h"
#include "NewGroup.h"
#include "NewUsluga.h"
#include "UslugaRules.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::CachedList;
using corv::data::Field;
using corv::data::FieldType;

TfrmBookUsluga *frmBookUsluga = nullptr;

TfrmBookUsluga::TfrmBookUsluga(QWidget *parent) : TfrmBookTT(parent)
{
    setObjectName(QStringLiteral("frmBookUsluga"));
    SetBookTitle(QStringLiteral("Услуги"));
    cdsBook->setSql(SqlLines(
        {"SELECT *", "FROM USLUGA", "WHERE", "    (GR_ID=:PAR_GR OR -1=:PAR_GR)", "ORDER BY ID"}));
    cdsBook->setUpdateTable(QStringLiteral("USLUGA"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer)
        .setLabel(QStringLiteral("Код"))
        .setDisplayWidth(8);
    cdsBook->addDataField(QStringLiteral("GR_ID"), FieldType::Integer).setVisible(false);
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("Наименование"))
        .setDisplayWidth(40);
    cdsBook->addDataField(QStringLiteral("EAN13"), FieldType::String)
        .setLabel(QStringLiteral("Штрих-код"));
    cdsBook->addDataField(QStringLiteral("NUMPR"), FieldType::Integer)
        .setLabel(QStringLiteral("№ по прейск."))
        .setDisplayWidth(8);
    cdsBook->addDataField(QStringLiteral("SUMMA"), FieldType::Decimal)
        .setScale(corv::MoneyScale)
        .setLabel(QStringLiteral("Сумма"))
        .setDisplayWidth(12)
        .setOnGetText([](const Field &f, int row) {
            const QVariant v = f.valueAt(row);
            return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
        });
    cdsBookGroup->setSql(SqlLines({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,",
                                   "    LEVELI,", "    KINDDOC_ID", "FROM", "    USLUGAGR", "WHERE",
                                   "    (KINDDOC_ID=:KINDDOC_ID) OR (0=:KINDDOC_ID) OR (LEVELI=0)",
                                   "ORDER BY", "    LEVELI, NAME"}));
    SetGroupTable(QStringLiteral("USLUGAGR"));
    cdsExportR->setSql(QStringLiteral("SELECT * FROM USLUGA ORDER BY ID"));
    GroupIdProcedure = QStringLiteral("GET_USLUGAGR_ID");
    MaxItemIdProcedure = QStringLiteral("GET_MAX_USLUGA_ID");
    GroupForm = frmNewGroup;
    ShowKindDoc = true;
    SetItemForm(frmNewUsluga, QStringLiteral("Услуга"));
    LookupDataSets[0] = LookupDataSets[1] = DM ? DM->cdsUslugaLU : nullptr;
    HelpTopic = QStringLiteral("_books_.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по наименованию");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Наименование");
    ExportGroupsFileName = QStringLiteral("СПР_УСЛУГ_ГРУППЫ.csv");
    ExportRecordsFileName = QStringLiteral("СПР_УСЛУГ_ЗАПИСИ.csv");
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("GR_ID"), QStringLiteral("NAME"),
                             QStringLiteral("SUMMA")};
    SetGroupGenerator = true;
    GroupGeneratorName = QStringLiteral("GEN_USLUGAGR_ID");

    // The goods each service consumes travel with the services as a third file.
    cdsExportU = new CachedList(this);
    cdsExportU->setObjectName(QStringLiteral("cdsExportU"));
    cdsExportU->setSql(QStringLiteral(
        "SELECT USLUGA_ID, TOVAR_ID, KOLVO, CENA FROM USLTOV ORDER BY USLUGA_ID, TOVAR_ID"));
    cdsExportU->setUpdateTable(QStringLiteral("USLTOV"));
    cdsExportU->setKeyFieldName(QStringLiteral("USLUGA_ID"));
    ExportUslTovFileName = QStringLiteral("СПР_УСЛУГ_СОПУТСТВУЮЩИЕ.csv");

    cdsBookUsltov = new CachedList(this);
    cdsBookUsltov->setObjectName(QStringLiteral("cdsBookUsltov"));
    if (DM) {
        cdsExportU->setConnection(&DM->xConnection);
        cdsBookUsltov->setConnection(&DM->xConnection);
        SetupUslTovList(*cdsBookUsltov, *DM);
    }
    if (frmNewUsluga)
        frmNewUsluga->UslTovDataSet = cdsBookUsltov;
}

void TfrmBookUsluga::BeforeShow()
{
    cdsBookGroup->setParam(QStringLiteral("KINDDOC_ID"), KindDocFilter);
    if (KindDocFilter == 0) {
        cdsBook->setFilter(nullptr);
        return;
    }
    // Restricted to one kind of order, the plain list too offers only that kind's services:
    // a service of another kind would not even show in the order's service box.
    const int kind = KindDocFilter;
    CachedList *groups = cdsBookGroup;
    cdsBook->setFilter([kind, groups](const CachedList &list, int row) {
        if (!groups->isOpen())
            return false;
        const int group =
            groups->findRow(QStringLiteral("ID"), list.valueAt(row, QStringLiteral("GR_ID")));
        return group >= 0 && groups->valueAt(group, QStringLiteral("KINDDOC_ID")).toInt() == kind;
    });
}

QString TfrmBookUsluga::DeleteRefusal()
{
    return cdsBook->connection()
               ? ServiceDeleteRefusal(*cdsBook->connection(),
                                      cdsBook->fieldByName(QStringLiteral("ID")).asInt())
               : QString();
}

QString TfrmBookUsluga::MoveRefusal(int group)
{
    return cdsBook->connection()
               ? GroupKindRefusal(*cdsBook->connection(), QStringLiteral("USLUGAGR"), group,
                                  QStringLiteral("Услуга"))
               : QString();
}
