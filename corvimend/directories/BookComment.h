#pragma once

#include "BookSimple.h"
#include "common/GlobalPointer.h"

class TfrmBookComment;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookComment> frmBookComment;

/** The remarks directory (COMMENT). */
class TfrmBookComment : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookComment(QWidget *parent = nullptr);

private:
    TGlobalPointer<TfrmBookComment> m_global{frmBookComment, this};
};
