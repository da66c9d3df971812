#pragma once

#include "NewItem.h"
#include "common/GlobalPointer.h"

class QLineEdit;

class TfrmNewColor;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmNewColor> frmNewColor;

/** The record dialog of the colours directory. */
class TfrmNewColor : public TfrmNewItem
{
    Q_OBJECT
public:
    explicit TfrmNewColor(QWidget *parent = nullptr);
    bool ValidateRecord() override;

    QLineEdit *edID;
    QLineEdit *edName;

private:
    TGlobalPointer<TfrmNewColor> m_global{frmNewColor, this};
};
