#pragma once

#include "NewItem.h"

class QLineEdit;
class QDateEdit;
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
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewZakazch *frmNewZakazch;
