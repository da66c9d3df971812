#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QCheckBox;
class QLineEdit;
class QDateEdit;
class TfrmNewZakazch;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewZakazch> frmNewZakazch;

/** The record dialog of the customers directory. */
class TfrmNewZakazch : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewZakazch(QWidget *parent = nullptr);
    /** The required fields, then an e-mail that does not look like one. */
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
    QLineEdit *edAdres;
    QLineEdit *edPhone;
    QDateEdit *edDtr;
    QLineEdit *edEmail;
    QCheckBox *chbNotifyOk;

protected:
    /** The e-mail without the spaces around it; an empty one is none. */
    void PrepareRecord() override;

private:
    TGlobalPointer<TfrmNewZakazch> m_global{frmNewZakazch, this};
};
