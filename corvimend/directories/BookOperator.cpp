#include "BookOperator.h"

#include "DirectoryRules.h"
#include "NewOperator.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookOperator *frmBookOperator = nullptr;

TfrmBookOperator::TfrmBookOperator(QWidget *parent) : TfrmBookSimple(parent)
{
    setObjectName(QStringLiteral("frmBookOperator"));
    setWindowTitle(QStringLiteral("Справочник: Операторы"));
    cdsBook->setSql(
        QStringLiteral("SELECT ID, FIO, PASSWD, ROLE_ID, ZAK_VIEW, ZAK_INSERT, ZAK_EDIT, "
                       "ZAK_DELETE, SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, DOSTUP_BOOK, "
                       "DOSTUP_BOOKUSER FROM PRIEMSCHIK ORDER BY ID"));
    cdsBook->setUpdateTable(QStringLiteral("PRIEMSCHIK"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer).setLabel(QStringLiteral("Код"));
    cdsBook->addDataField(QStringLiteral("FIO"), FieldType::String, 60)
        .setLabel(QStringLiteral("ФИО"));
    cdsBook->addDataField(QStringLiteral("PASSWD"), FieldType::String).setVisible(false);
    // Required as in the table; the dialog asks for the role before the list would refuse.
    cdsBook->addDataField(QStringLiteral("ROLE_ID"), FieldType::Integer)
        .setLabel(QStringLiteral("Роль"))
        .setVisible(false)
        .setRequired(true);
    for (const QString &right : RightsColumns())
        cdsBook->addDataField(right, FieldType::FixedChar, 1).setVisible(false).setRequired(true);
    MaxItemIdProcedure = QStringLiteral("GET_MAX_PRIEMSCHIK_ID");
    SetItemForm(frmNewOperator, QStringLiteral("Оператор"));
    LookupDataSet = DM ? DM->cdsPriemschikLU : nullptr;
    HelpTopic = QStringLiteral("_books_operator.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по ФИО");
    SortFields[1] = QStringLiteral("FIO");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("ФИО");
    ExportFileName = QStringLiteral("СПР_ОПЕРАТОРОВ.csv");
    // The first administrator comes with every database.
    ImportBuiltInCodes = {1};
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("FIO")};
}
