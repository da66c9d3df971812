#pragma once

#include "BookSimple.h"

/** The remarks directory (COMMENT). */
class TfrmBookComment : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookComment(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookComment *frmBookComment;
