#include "BookTovar.h"

#include "NewGroup.h"
#include "NewTovar.h"
#include "UslugaRules.h"
#include "common/RoutsFormat.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::Field;
using corv::data::FieldType;

TfrmBookTovar *frmBookTovar = nullptr;

namespace {

QString moneyAt(const Field &field, int row)
{
    const QVariant v = field.valueAt(row);
    return v.isValid() ? FormatMoney(v.value<corv::Decimal>()) : QString();
}

} // namespace

TfrmBookTovar::TfrmBookTovar(QWidget *parent) : TfrmBookTT(parent)
{
    setObjectName(QStringLiteral("frmBookTovar"));
    SetBookTitle(QStringLiteral("Товары"));
    cdsBook->setSql(SqlLines({"SELECT *", "FROM", "    TOVAR", "WHERE",
                              "    (GR_ID=:PAR_GR OR -1=:PAR_GR)", "ORDER BY ID"}));
    cdsBook->setUpdateTable(QStringLiteral("TOVAR"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer)
        .setLabel(QStringLiteral("Код"))
        .setDisplayWidth(10);
    cdsBook->addDataField(QStringLiteral("GR_ID"), FieldType::Integer).setVisible(false);
    cdsBook->addDataField(QStringLiteral("ARTIKUL"), FieldType::String)
        .setLabel(QStringLiteral("Артикул"))
        .setDisplayWidth(10);
    // Wide enough for the thirteen digits of a bar code in the grid's font.
    cdsBook->addDataField(QStringLiteral("EAN13"), FieldType::String)
        .setLabel(QStringLiteral("Штрих-код"))
        .setDisplayWidth(18);
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("Наименование"))
        .setDisplayWidth(40);
    cdsBook->addDataField(QStringLiteral("EDIZM"), FieldType::String)
        .setLabel(QStringLiteral("Ед.изм."));
    cdsBook->addDataField(QStringLiteral("CENA"), FieldType::Decimal)
        .setScale(corv::MoneyScale)
        .setLabel(QStringLiteral("Цена"))
        .setDisplayWidth(12)
        .setOnGetText(moneyAt);
    cdsBook->addDataField(QStringLiteral("CENA_PROD"), FieldType::Decimal)
        .setScale(corv::MoneyScale)
        .setLabel(QStringLiteral("Цена реализ."))
        .setDisplayWidth(12)
        .setOnGetText(moneyAt);
    cdsBookGroup->setSql(SqlLines({"SELECT", "    ID,", "    PARENT_ID,", "    NAME,", "    LEVELI",
                                   "FROM", "    TOVARGR", "ORDER BY", "    LEVELI, NAME"}));
    SetGroupTable(QStringLiteral("TOVARGR"));
    cdsExportR->setSql(QStringLiteral("SELECT * FROM TOVAR ORDER BY ID"));
    GroupIdProcedure = QStringLiteral("GET_TOVARGR_ID");
    MaxItemIdProcedure = QStringLiteral("GET_MAX_TOVAR_ID");
    BookIdProcedure = QStringLiteral("GET_TOVAR_ID");
    GroupForm = frmNewGroup;
    ShowKindDoc = false;
    SetItemForm(frmNewTovar, QStringLiteral("Товар"));
    LookupDataSets[0] = LookupDataSets[1] = DM ? DM->cdsTovarLU : nullptr;
    HelpTopic = QStringLiteral("_books_.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по наименованию");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Наименование");
    ExportGroupsFileName = QStringLiteral("СПР_ТОВАРОВ_ГРУППЫ.csv");
    ExportRecordsFileName = QStringLiteral("СПР_ТОВАРОВ_ЗАПИСИ.csv");
    // Bar code and selling price belong to the one goods item: a copy starts without them.
    CopyFields =
        QStringList{QStringLiteral("ARTIKUL"), QStringLiteral("NAME"), QStringLiteral("GR_ID"),
                    QStringLiteral("EDIZM"), QStringLiteral("CENA")};
    SetGroupGenerator = true;
    GroupGeneratorName = QStringLiteral("GEN_TOVARGR_ID");
    SetRecordGenerator = true;
    RecordGeneratorName = QStringLiteral("GEN_TOVAR_ID");
}

TfrmBookTovar::~TfrmBookTovar() = default;

QString TfrmBookTovar::DeleteRefusal()
{
    return cdsBook->connection()
               ? GoodsDeleteRefusal(*cdsBook->connection(),
                                    cdsBook->fieldByName(QStringLiteral("ID")).asInt())
               : QString();
}
