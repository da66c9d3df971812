#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QLineEdit;

class TfrmNewMaterial;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewMaterial> frmNewMaterial;

/** The record dialog of the materials directory. */
class TfrmNewMaterial : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewMaterial(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;

private:
    TGlobalPointer<TfrmNewMaterial> m_global{frmNewMaterial, this};
};
