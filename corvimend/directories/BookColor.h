#pragma once

#include "BookSimple.h"
#include "common/GlobalPointer.h"

class TfrmBookColor;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookColor> frmBookColor;

/** The colours directory (COLOR). */
class TfrmBookColor : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookColor(QWidget *parent = nullptr);

private:
    TGlobalPointer<TfrmBookColor> m_global{frmBookColor, this};
};
