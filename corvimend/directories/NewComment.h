#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QLineEdit;

class TfrmNewComment;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewComment> frmNewComment;

/** The record dialog of the remarks directory. */
class TfrmNewComment : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewComment(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;

private:
    TGlobalPointer<TfrmNewComment> m_global{frmNewComment, this};
};
