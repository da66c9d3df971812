/*
 * Sets up the COMMENT table as a flat directory through a constant settings record.
 * TfrmBookComment supplies just this data and the dialog frmNewComment; opening, sorting, editing
 * and deleting run in TfrmBookSimple.
 */
#include "BookComment.h"

#include "NewComment.h"
#include "session/DataModule.h"

constinit TGlobalWindow<TfrmBookComment> frmBookComment;

namespace {

using namespace FieldTable;

const FieldDef Fields[] = {
    {"ID", D, Int, 0, false, "Код", 0, true},
    {"NAME", D, Str, 0, false, "Текст", 70, true},
};

const BookSettings Directory{
    .name = "frmBookComment",
    .title = "Особые отметки",
    .heading = "Особая отметка",
    .sql = "SELECT ID, NAME FROM COMMENT ORDER BY ID",
    .table = "COMMENT",
    .fields = Fields,
    .maxIdProcedure = "GET_MAX_COMMENT_ID",
    .lookup = &TDM::cdsCommentLU,
    .helpTopic = "_books_comment.htm",
    .sorts = {{"сортировать по коду", "ID", "Код"}, {"сортировать по тексту", "NAME", "Текст"}},
    .copyFields = {"ID", "NAME"},
    .exportFile = "СПР_ОТМЕТОК.csv",
};

} // namespace

// Without frmNewComment at this moment the window still lists and deletes records, but append and
// edit do nothing.
TfrmBookComment::TfrmBookComment(QWidget *parent) : TfrmBookSimple(Directory, frmNewComment, parent)
{
}
