#pragma once

#include "BookSimple.h"

/** The operators directory (PRIEMSCHIK). */
class TfrmBookOperator : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookOperator(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookOperator *frmBookOperator;
