#pragma once

#include "NewItem.h"

class QLineEdit;

/** The record dialog of the remarks directory. */
class TfrmNewComment : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewComment(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewComment *frmNewComment;
