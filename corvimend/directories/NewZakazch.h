#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QLineEdit;
class QDateEdit;
class TfrmNewZakazch;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TfrmNewZakazch *frmNewZakazch;

/** The record dialog of the customers directory. */
class TfrmNewZakazch : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewZakazch(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
    QLineEdit *edAdres;
    QLineEdit *edPhone;
    QDateEdit *edDtr;

private:
    TGlobalPointer<TfrmNewZakazch> m_global{frmNewZakazch, this};
};
