#pragma once

#include "BookTT.h"

/** The products directory (PRODUCT, groups PRODUCTGR). */
class TfrmBookProduct : public TfrmBookTT
{
    Q_OBJECT
public:
    explicit TfrmBookProduct(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookProduct *frmBookProduct;
