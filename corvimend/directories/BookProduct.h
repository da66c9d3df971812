#pragma once

#include "BookTT.h"
#include "common/GlobalPointer.h"

class TfrmBookProduct;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookProduct> frmBookProduct;

/** The products directory (PRODUCT, groups PRODUCTGR). */
class TfrmBookProduct : public TfrmBookTT
{
    Q_OBJECT
public:
    explicit TfrmBookProduct(QWidget *parent = nullptr);

protected:
    QString MoveRefusal(int group) override;

private:
    TGlobalPointer<TfrmBookProduct> m_global{frmBookProduct, this};
};
