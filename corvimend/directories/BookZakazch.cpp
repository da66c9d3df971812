#include "BookZakazch.h"

#include "NewZakazch.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookZakazch *frmBookZakazch = nullptr;

TfrmBookZakazch::TfrmBookZakazch(QWidget *parent) : TfrmBookSimple(parent)
{
    setObjectName(QStringLiteral("frmBookZakazch"));
    setWindowTitle(QStringLiteral("Справочник: Заказчики"));
    cdsBook->setSql(QStringLiteral("SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID"));
    cdsBook->setUpdateTable(QStringLiteral("ZAKAZCH"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer).setLabel(QStringLiteral("Код"));
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("ФИО"))
        .setDisplayWidth(34);
    cdsBook->addDataField(QStringLiteral("ADRES"), FieldType::String)
        .setLabel(QStringLiteral("Адрес"))
        .setDisplayWidth(38);
    cdsBook->addDataField(QStringLiteral("PHONE"), FieldType::String)
        .setLabel(QStringLiteral("Телефон"))
        .setDisplayWidth(16);
    cdsBook->addDataField(QStringLiteral("DTR"), FieldType::Date)
        .setLabel(QStringLiteral("Дата рожд."))
        .setDisplayWidth(12);
    MaxItemIdProcedure = QStringLiteral("GET_MAX_ZAKAZCH_ID");
    SetItemForm(frmNewZakazch, QStringLiteral("Заказчик"));
    LookupDataSet = DM ? DM->cdsZakazchLU : nullptr;
    HelpTopic = QStringLiteral("_books_zakazch.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по ФИО");
    SortFields[1] = QStringLiteral("NAME");
    SortCaptions[2] = QStringLiteral("сортировать по телефону");
    SortFields[2] = QStringLiteral("PHONE");
    SortCaptions[3] = QStringLiteral("сортировать по дате рождения");
    SortFields[3] = QStringLiteral("DTR");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("ФИО");
    FindCaptions[2] = QStringLiteral("Телефон");
    FindCaptions[3] = QStringLiteral("Дата рождения");
    ExportFileName = QStringLiteral("СПР_ЗАКАЗЧИКОВ.csv");
    // "Частное лицо" comes with every database.
    ImportBuiltInCodes = {1};
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ADRES"),
                             QStringLiteral("PHONE"), QStringLiteral("DTR")};
}
