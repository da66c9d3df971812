#include "NewComment.h"

constinit TGlobalWindow<TfrmNewComment> frmNewComment;

TfrmNewComment::TfrmNewComment(QWidget *parent) : TfrmNewItem(parent)
{
    setObjectName(QStringLiteral("frmNewComment"));
    edID = AddEdit(QStringLiteral("Код"), QStringLiteral("edID"), QStringLiteral("ID"));
    edName = AddEdit(QStringLiteral("Текст"), QStringLiteral("edName"), QStringLiteral("NAME"));
}

bool TfrmNewComment::ValidateRecord()
{
    return CheckRequired({{QStringLiteral("ID"), QStringLiteral("Код")},
                          {QStringLiteral("NAME"), QStringLiteral("Текст")}});
}
