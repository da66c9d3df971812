#pragma once

#include "BookSimple.h"

/** The colours directory (COLOR). */
class TfrmBookColor : public TfrmBookSimple
{
    Q_OBJECT
public:
    explicit TfrmBookColor(QWidget *parent = nullptr);
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookColor *frmBookColor;
