#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QComboBox;
class QLineEdit;

class TfrmNewTovar;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewTovar> frmNewTovar;

/** The record dialog of the goods directory. */
class TfrmNewTovar : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewTovar(QWidget *parent = nullptr);
    /** Article, name, group and unit; the code is not asked for here. */
    bool ValidateRecord() override;

    QLineEdit *edId;
    QLineEdit *edArtikul;
    QLineEdit *edEan13;
    QLineEdit *edName;
    QLineEdit *edEdizm;
    QLineEdit *edCena;
    QLineEdit *edCenaProd;
    QComboBox *cbGroup;

private:
    TGlobalPointer<TfrmNewTovar> m_global{frmNewTovar, this};
};
