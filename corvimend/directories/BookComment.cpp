#include "BookComment.h"

#include "NewComment.h"
#include "data/CachedList.h"
#include "session/DataModule.h"

using corv::data::FieldType;

TfrmBookComment *frmBookComment = nullptr;

TfrmBookComment::TfrmBookComment(QWidget *parent) : TfrmBookSimple(parent)
{
    setObjectName(QStringLiteral("frmBookComment"));
    setWindowTitle(QStringLiteral("Справочник: Особые отметки"));
    cdsBook->setSql(QStringLiteral("SELECT ID, NAME FROM COMMENT ORDER BY ID"));
    cdsBook->setUpdateTable(QStringLiteral("COMMENT"));
    cdsBook->addDataField(QStringLiteral("ID"), FieldType::Integer).setLabel(QStringLiteral("Код"));
    cdsBook->addDataField(QStringLiteral("NAME"), FieldType::String)
        .setLabel(QStringLiteral("Текст"))
        .setDisplayWidth(70);
    MaxItemIdProcedure = QStringLiteral("GET_MAX_COMMENT_ID");
    SetItemForm(frmNewComment, QStringLiteral("Особая отметка"));
    LookupDataSet = DM ? DM->cdsCommentLU : nullptr;
    HelpTopic = QStringLiteral("_books_comment.htm");
    SortCaptions[0] = QStringLiteral("сортировать по коду");
    SortFields[0] = QStringLiteral("ID");
    SortCaptions[1] = QStringLiteral("сортировать по тексту");
    SortFields[1] = QStringLiteral("NAME");
    FindCaptions[0] = QStringLiteral("Код");
    FindCaptions[1] = QStringLiteral("Текст");
    ExportFileName = QStringLiteral("СПР_ОТМЕТОК.csv");
    CopyFields = QStringList{QStringLiteral("ID"), QStringLiteral("NAME")};
}
