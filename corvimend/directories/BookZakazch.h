#pragma once

#include "BookSimple.h"
#include "common/GlobalPointer.h"

class TfrmBookZakazch;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookZakazch> frmBookZakazch;

/** The customers directory (ZAKAZCH). */
class TfrmBookZakazch : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookZakazch(QWidget *parent = nullptr);

private:
    TGlobalPointer<TfrmBookZakazch> m_global{frmBookZakazch, this};
};
