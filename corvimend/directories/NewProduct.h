#pragma once

#include "NewItem.h"

class QComboBox;
class QLineEdit;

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
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewProduct *frmNewProduct;
