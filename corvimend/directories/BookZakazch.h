#pragma once

#include "BookSimple.h"

/** The customers directory (ZAKAZCH). */
class TfrmBookZakazch : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookZakazch(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookZakazch *frmBookZakazch;
