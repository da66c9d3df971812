#include "BookColor.h"

#include "NewColor.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookColor *frmBookColor = nullptr;

TfrmBookColor::TfrmBookColor(QWidget *parent) : TfrmBookSimple(parent)
{
    setObjectName(QStringLiteral("frmBookColor"));
    setWindowTitle(QStringLiteral("Справочник: Цвета"));
    cdsBook->setSql(QStringLiteral("SELECT ID, NAME FROM COLOR ORDER BY ID"));
    cdsBook->setUpdateTable(QStringLiteral("COLOR"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer)
        .setLabel(QStringLiteral("Код"))
        .setDisplayWidth(10);
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("Наименование"))
        .setDisplayWidth(30);
    MaxItemIdProcedure = QStringLiteral("GET_MAX_COLOR_ID");
    SetItemForm(frmNewColor, QStringLiteral("Цвет"));
    LookupDataSet = DM ? DM->cdsColorLU : nullptr;
    HelpTopic = QStringLiteral("_books_color.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по наименованию");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Наименование");
    ExportFileName = QStringLiteral("СПР_ЦВЕТОВ.csv");
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
}
