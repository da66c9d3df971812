#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLineEdit;

class TfrmNewProduct;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewProduct> frmNewProduct;

/** The record dialog of the products directory: code, name and group. */
class TfrmNewProduct : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewProduct(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
    QComboBox *cbGroup;

private:
    TGlobalPointer<TfrmNewProduct> m_global{frmNewProduct, this};
};
