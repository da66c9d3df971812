#pragma once

#include "BookTT.h"
#include "common/GlobalPointer.h"

class TfrmBookTovar;
/** The one instance of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmBookTovar> frmBookTovar;

/** The goods directory: goods in the groups of TOVARGR, prices shown as money. */
class TfrmBookTovar : public TfrmBookTT
{
    Q_OBJECT
public:
    explicit TfrmBookTovar(QWidget *parent = nullptr);
    ~TfrmBookTovar() override;

protected:
    QString DeleteRefusal() override;

private:
    TGlobalPointer<TfrmBookTovar> m_global{frmBookTovar, this};
};
