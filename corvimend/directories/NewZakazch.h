#pragma once

#include "NewItem.h"

class QCheckBox;
class QLineEdit;
class QDateEdit;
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
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewZakazch *frmNewZakazch;
