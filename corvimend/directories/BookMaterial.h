#pragma once

#include "BookSimple.h"
#include "common/GlobalPointer.h"

class TfrmBookMaterial;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookMaterial> frmBookMaterial;

/** The materials directory (MATERIAL). */
class TfrmBookMaterial : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookMaterial(QWidget *parent = nullptr);

private:
    TGlobalPointer<TfrmBookMaterial> m_global{frmBookMaterial, this};
};
