#pragma once

#include "BookSimple.h"
#include "common/GlobalPointer.h"

class TfrmBookOperator;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookOperator> frmBookOperator;

/** The operators directory (PRIEMSCHIK). */
class TfrmBookOperator : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookOperator(QWidget *parent = nullptr);

private:
    TGlobalPointer<TfrmBookOperator> m_global{frmBookOperator, this};
};
