#pragma once

#include "NewItem.h"

class QLineEdit;

/** The record dialog of the colours directory. */
class TfrmNewColor : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewColor(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;
};

/** The one instance of the run (set by its constructor). */
extern TfrmNewColor *frmNewColor;
