#pragma once

#include "NewItem.h"

class QLineEdit;

/** The record dialog of the materials directory. */
class TfrmNewMaterial : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewMaterial(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewMaterial *frmNewMaterial;
